// Reading an X window dump (the XWD format that Xvfb keeps its screen in with -fbdir) into a
// picture of red, green and blue bytes.
#pragma once

#include <string>

#include "platform/sdl/sdl_window.h"

namespace platform::sdl::testing {

// False (and `picture` untouched) when the file is missing, short or of a layout this reader
// does not know (only true-colour pictures of 24 or 32 bits a pixel are read).
bool ReadXwdPicture(const std::string& path, Picture& picture);

}  // namespace platform::sdl::testing
