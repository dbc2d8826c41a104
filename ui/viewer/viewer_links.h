// The link executor of the Viewer windows: one link text and kind, from a
// click, a menu, the command or search field or view, decide the Viewer
// that shows it (a named one, a new one, the active one), then open a
// lookup dialog, a page, a command, a dialog, a manual or a web address.
// Links are not reentrant: while one runs, further ones are refused.
#pragma once
#include <string>

#include "ui/viewer/viewer_record.h"

class QWidget;

// The marker part of a link text: the text before the last "##", the
// marker (up to a blank, comma or "|") and the Viewer name after "|".
struct viewer_link_parts {
    std::string text, marker, name;
};
viewer_link_parts viewer_link_split(const std::string &text);

// Follows a link in the window, which may be replaced by another Viewer
// (*w is updated); true when a page was shown.
bool viewer_follow_link(viewer_tw **w, const char *text, int kind);
// Follows a link; on success (no reload) the entries after the current
// one are dropped; on failure a record made for this link alone is freed.
bool viewer_open_topic(viewer_tw *w, const char *text, int kind);
// A file's path as the text of a view link (kind 19) from any window that
// shows a file in the Viewer: one string token of the quoting rule with
// the path inside as it is (the page reads it without macro expansion).
// False, after the box that says why (over owner), for a path no token
// carries whole.
bool viewer_file_token(const std::string &path, std::string *token, QWidget *owner);
// The status-bar text of a link (pane 0): the verb and text, or the text,
// by kind; empty for kind -1.
std::string viewer_link_description(const char *text, int kind);
// Shows a status-bar text: in pane 0 the description of a link of that
// kind (nothing for kind -1), in panes 1 and 2 the text unchanged. A
// Viewer's goes to pane 0 of its frame's status bar, and only when it
// differs from the text shown there (the first 254 bytes compared); with
// no record it is the Results window's, for the main window's status bar
// (pane 0) or the Results status panes (1 and 2).
void viewer_history_command(viewer_tw *w, const char *text, int kind, int pane);
// The topics of the Help and File menus by command id (the help pages, the
// lookup dialogs, the news and update pages, the PDF manuals): each but
// the manuals in a new Viewer. True when the id names one (while a link is
// being followed it is only taken, nothing happens); false for any other.
bool viewer_special_topic(int id);
// The message box of a link refused while the kernel is busy.
void viewer_busy_box(viewer_tw *w);
// True when the kernel waits for a line at the interactive Kavu prompt.
bool viewer_at_kavu_prompt();
