#pragma once
// The standard menu texts and menu-bar shortcuts of the application object.
// App derives from AppTexts, so they read App::QUIT(), App::QUIT_KEY() and so on.
// "Cmd" in a shortcut text is the command modifier (Ctrl on Linux); an empty
// shortcut text means the item has no shortcut.

#include "base/localize.h"

struct AppTexts {
  static FENNICK_TEXT("App", QUIT, "&Quit")
  static FENNICK_TEXT("App", QUIT_KEY, "Cmd+Q")
  static FENNICK_TEXT("App", OPEN_KEY, "Cmd+O")
  static FENNICK_TEXT("App", PASTE_KEY, "Cmd+V")
  static FENNICK_TEXT("App", UNDO, "&Undo")
  static FENNICK_TEXT("App", UNDO_KEY, "Cmd+Z")
  static FENNICK_TEXT("App", CUT, "Cu&t")
  static FENNICK_TEXT("App", CUT_KEY, "Cmd+X")
  static FENNICK_TEXT("App", COPY, "&Copy")
  static FENNICK_TEXT("App", COPY_KEY, "Cmd+C")
  static FENNICK_TEXT("App", PASTE, "&Paste")
  static FENNICK_TEXT("App", CLEAR, "&Delete")
  static FENNICK_TEXT("App", SELECTALL, "Select &All")
  static FENNICK_TEXT("App", SELECTALL_KEY, "Cmd+A")
  static FENNICK_TEXT("App", CLOSE_WINDOW, "Close &Window")
  static FENNICK_TEXT("App", CLOSE_WINDOW_KEY, "Cmd+W")
};
