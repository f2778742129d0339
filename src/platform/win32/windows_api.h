// <windows.h> for the program's own sources. Windows names many functions by macros (CreateFont
// is CreateFontA or CreateFontW); the program's classes have methods of those names, so the
// macros are taken back here and Windows code calls the ANSI functions by their full names.
#pragma once

#include <windows.h>

#undef CreateFont
#undef DrawText
#undef PostMessage
#undef SetCurrentDirectory
#undef GetCurrentDirectory
#undef MessageBeep
#undef LoadLibrary
#undef GetObject
#undef FindWindow
#undef SendMessage
