// How the engine's loaders show a message to the player: a modal box with an OK button in the
// window, a line that waits for Enter in a terminal. The program's wiring provides it.
#pragma once

#include <functional>
#include <string>

namespace tts {

// `text` is Windows-1252.
using MessageSink = std::function<void(const std::string& text)>;

}  // namespace tts
