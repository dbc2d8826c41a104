// The main window's status bar and the current-directory query as the
// display primitives use them. Without a main frame (the terminal host)
// there is no status bar: status texts go nowhere (they reach the Results
// only while debugging, which the primitives decide).
#pragma once
#include <string>

// True while the application's main frame exists (app_link.main_frame is
// set; never on the terminal).
bool main_frame_exists();
// Shows a text in the main frame's status bar.
void gui_status_set_text(const char *text);
// Builds a wide string from UTF-8 text; invalid bytes are replaced first
// when the conversion yields nothing.
void gui_cstring_from_utf8(std::u16string *out, const char *text, int flag);
// The current directory as UTF-8 in buffer (5,286 bytes), or null.
char *win_getcwd(char *buffer);
