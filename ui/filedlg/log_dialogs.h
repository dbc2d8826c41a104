// The Log button and the File menu's log and translate items: they ask
// through small dialogs and then submit log using, log close, log off,
// log on or translate as if typed, or show the log file in a Viewer.
#pragma once

class QDialog;

// One action: 'O' the Log button, '\\' begin a log, ']' close, '^' suspend,
// '_' resume, 'a' translate. 0, or the answer of the message box shown.
int log_menu_action(char action);

// The Save dialog of a new log; with an existing file the question
// whether to view, append to or overwrite it.
void log_begin_dialog();

// The translate dialog: a KMCL file into a text log at the kept width.
void translate_dialog();

// The width the translate dialog shows and submits: 79 at start, then the
// last one accepted.
extern int translate_line_width;
constexpr int TRANSLATE_WIDTH_MIN = 40;
constexpr int TRANSLATE_WIDTH_MAX = 255;

// The choice dialogs by name ("Logup1" a log that is on, "Logup2" a
// suspended log, "Logapnd" a file that exists): 1, 2 or 4 for the first,
// second or third choice, 8 for resume, -1 for Cancel.
int log_choice_dialog(const char *name);

// Runs a dialog built here: tests set run to answer in its place (pick a
// radio button, fill the boxes, press a button); null: the dialog's own
// modal loop. Controls are named by their numbers ("1103", "1001", "1").
struct log_dialog_hooks_t {
    void (*run)(QDialog *dialog) = nullptr;
};
extern log_dialog_hooks_t log_dialog_hooks;
