// What the panes of the main window share: the link to the Command window
// (which the main frame fills while its Command window exists), the
// insertion target that receives variable names, the filter boxes' typing
// delay, and the look of the report lists.
//
// Every link answers as absent while unset: text for the Command window is
// then dropped (or queued where the pane says so) and nothing is focused.
#pragma once
#include <string>

#include <QPointer>
#include <QString>
#include <QWidget>

class QTreeView;

// The Command window as the panes use it. Positions are byte offsets of
// the UTF-8 text.
struct gui_cmdwin_link_t {
    QWidget *window = nullptr;                                // the editor, null: none
    void (*set_text)(const std::string &text, bool keep_undo) = nullptr;   // caret at the end
    std::string (*get_text)() = nullptr;
    void (*send_char)(int ch) = nullptr;                      // as if typed
    void (*replace_selection)(const std::string &text) = nullptr;
    void (*selection)(int *start, int *end) = nullptr;
    int (*char_at)(int pos) = nullptr;                        // 0 at and past the end
    void (*empty_clear_undo)() = nullptr;                     // empty, undo history cleared
};
extern gui_cmdwin_link_t gui_cmdwin_link;

// True when a Command window is there.
bool gui_cmdwin_exists();
// The Command window's text replaced (keep_undo: the change can be undone);
// nothing without a Command window.
void gui_cmdwin_set_text(const std::string &text, bool keep_undo);
// Its text, empty without one.
std::string gui_cmdwin_get_text();

// The do-file editor as the Review pane uses it: a new editor window and
// an insertion of text at a byte position of its active view. Unset (no
// do-file editor yet) nothing opens and nothing is inserted.
struct gui_doedit_link_t {
    QWidget *(*open_new)() = nullptr;
    bool (*insert_text)(QWidget *frame, int pos, const std::string &text) = nullptr;
};
extern gui_doedit_link_t gui_doedit_link;

// The input window that last had the keyboard focus among the Command
// window and the dialogs' input controls: its name, its insert routine
// (the text in UTF-8 and the window) and its window, null once that window
// is gone.
struct insert_target {
    char name[328] = {};
    void (*insert)(const char *utf8, QWidget *window) = nullptr;
    QPointer<QWidget> window;
};
extern insert_target gui_insert_target;

// Calls the target's insert routine with the text; nothing without one.
void insert_target_send(const QString &text);
// The target is a field of a dialog that is open, in a window other than
// the Command window's: the field the user clicked into last while the
// dialog is up, where names picked in a Variables pane go.
bool insert_target_in_open_dialog();
// The target is the Command window.
bool insert_target_is_command_window();

// The delay of a filter box's typing timer: the dataset's variables (less
// the hidden estimation-sample variable when it exists) divided by 100.
int gui_filter_delay_ms();

// The report look of the program's lists: rows of one height, no tree
// decoration, whole-row selection of several rows.
void gui_report_apply_theme(QTreeView *report);

// The first bytes of text up to max_bytes, never cutting a character.
std::string gui_utf8_prefix(const std::string &text, size_t max_bytes);
