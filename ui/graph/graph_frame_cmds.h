// The graph frame's file and edit commands: New, Open, Save As, Copy,
// Print, Preferences, Undo and Redo, and their update handlers (enabled
// state and the captions of bar controls). Most go to the active graph's
// document; Open and Undo/Redo hand command lines to the kernel.
#pragma once
#include <QString>

#include <string>
#include <vector>

class GraphFrame;

// What an update handler decided for one item.
struct graph_cmd_ui {
    bool enabled = true;
    bool checked = false;
    bool has_text = false;   // text is the item's caption (bar controls only)
    QString text;
    QString tooltip;
    bool checkable = false;    // the item carries a check state (checked)
    bool keep_check = false;   // the check state is left as it is
    bool keep_state = false;   // the enabled state is left as it is
    QString menu_text;         // a menu item's new text, empty: unchanged
};

// Runs a file or edit command; true when id is one of them.
bool graph_frame_file_command(GraphFrame *frame, int id);
// The update of a file or edit command (bar_control: the item is a bar's
// control, which takes the caption); false when id is not one of them.
bool graph_frame_file_update(GraphFrame *frame, int id, bool bar_control, graph_cmd_ui *ui);

// The text of the Open dialog: one path, or a folder followed by the file
// names, NUL-separated. The dialog that asks for graph files (several may
// be chosen, each must exist); false when cancelled. The tests put their
// own in place.
extern bool (*graph_prompt_open_fn)(GraphFrame *frame, std::string *text);
// The dialog itself (QFileDialog): title "DLG_TITLE_OPEN", the filter of
// graph files and of all files.
bool graph_prompt_graph_files(GraphFrame *frame, std::string *text);

// The pieces of text between delimiters (the first delimiter is put at
// the end first); empty pieces stay.
std::vector<std::string> graph_split_text(std::string text, const std::string &delims);
// Open's work after the dialog: the remembered folder is made current
// again (when it is neither "." nor ".."), then one `graph use` line per
// chosen file is submitted visibly, its path queued for the graph child
// that the kernel opens. A path that cannot be quoted safely is refused
// with a message and nothing of it is queued. The number of lines sent.
int graph_open_chosen(GraphFrame *frame, const std::string &cwd, const std::string &dialog_text);

// One file to open: its `graph use` line submitted visibly (the path
// between the kernel's compound quotes) and the path queued for the child
// the kernel opens. A path that cannot be quoted safely gets a message and
// nothing is queued or sent; false then.
bool graph_submit_open(GraphFrame *frame, const std::string &path);

// Open's line for one file: "graph use " and the path as one string token
// (compound quotes), or an empty text when the path cannot be put into a
// command safely (a backquote, `$`, a line end, byte 0xFF or another
// control byte).
std::string graph_open_line(const std::string &path);

// Undo (redo false) and redo: "gr_undo" or "gr_redo" and a carriage return
// into the keyboard ring, hidden unless the editor's debug level is 3 or more.
void graph_push_undo_redo(bool redo);
// The text of the Undo (Redo) item: the "menu" text, " - " and the
// description when there is one, a tab and "Ctrl-Z" ("Ctrl-Y").
QString graph_undo_text(bool redo, const std::string &description);
