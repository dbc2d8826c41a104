// The one message box of the desktop program: questions and messages of
// the kernel and the interface with UTF-8 texts and a list of button
// labels, the Yes/No question whose "do not show again" check box lives in
// a preference manager, the information box whose check box lives in the
// kernel's window settings, the two fixed questions about data in memory,
// and a plain box over a dialog. Every box is titled "Korva".
//
// Without a display to show a box on (the offscreen platform, batch mode,
// no application object) nothing is shown and the default answer is given
// at once, so that nothing ever waits for a click nobody can make.
#pragma once
#include <string>
#include <vector>

class QAbstractButton;
class QMessageBox;
class QWidget;

// Message kinds: the box's icon.
enum : int {
    GUI_MB_INFO = 0,
    GUI_MB_QUESTION = 1,
    GUI_MB_WARNING = 2,
    GUI_MB_ERROR = 3,   // any other kind: no icon
};

// Button identifiers of the box: the standard answers, and 1000 + i for the
// i-th label that is none of them.
enum : int {
    GUI_MB_ID_OK = 1,
    GUI_MB_ID_CANCEL = 2,
    GUI_MB_ID_YES = 6,
    GUI_MB_ID_NO = 7,
    GUI_MB_ID_LABEL = 1000,
};

// The box as built, before it is shown: the dialog, the identifier of each
// button (in label order) and the answer each identifier stands for.
struct gui_msgbox_built {
    QMessageBox *box = nullptr;
    std::vector<QAbstractButton *> buttons;   // in label order
    std::vector<int> ids;           // identifier of button i
    std::vector<int> answers;       // answer of button i
    int default_answer = 0;         // the answer of the default button
    int escape_answer = -1;         // answer when closed without a button
};

// The window a question, chooser or dialog belongs to and stands over:
// the one given; else the window the user works in (the box that is up,
// else the active window; a menu, a tip or a pane floating from a window
// stands for the window it comes from); else, when no window of the
// program is active, the main window.
QWidget *gui_asking_window(QWidget *given);
// The dialog placed over the window it belongs to, its middle over that
// window's middle and the whole of it on that window's screen.
void gui_place_over(QWidget *dialog, QWidget *owner);

// The whole message-box body: kind, parent (null: the window that asks, as
// gui_asking_window finds it), text,
// detail (null or empty: none), whether the program's other windows are
// disabled around it, whether the texts may carry hyperlinks, the label
// that is the default button, and the labels. Returns the 0-based index
// of the label whose button was pressed; with no labels, kind 1 asks Yes
// (0) or No (1) and every other kind shows OK (0). A box closed without a
// button that stands for a label, or one that cannot be shown, gives -1.
int gui_msgbox_run(int kind, QWidget *parent, const char *text, const char *detail, int disable_others,
                   int links, int default_index, const std::vector<std::string> &labels);

// The family as the kernel and the interface call it: labels are UTF-8
// texts ended by a null pointer.
// gui_msgbox disables the other windows; default label 0.
int gui_msgbox(int kind, QWidget *parent, const char *text, const char *detail, ...);
// gui_msgbox_plain: the same without disabling the other windows.
int gui_msgbox_plain(int kind, QWidget *parent, const char *text, const char *detail, ...);
// gui_msgbox_ex: without disabling other windows; links lets the texts
// carry hyperlinks; the label at default_index is the default button (with
// no labels and kind 1: 0 makes Yes, 1 makes No the default).
int gui_msgbox_ex(int kind, QWidget *parent, const char *text, const char *detail, int links, int default_index,
                  ...);

// Builds the box (owned by the caller, to be deleted) without showing it.
gui_msgbox_built gui_msgbox_build(int kind, QWidget *parent, const char *text, const char *detail, int links,
                                  int default_index, const std::vector<std::string> &labels);
// The answer of a built box after it was closed (its clicked button).
int gui_msgbox_answer(const gui_msgbox_built &b);

// The main instruction and content that the texts become: with a non-empty
// detail the text with its line feeds made blanks, and the detail; else
// the text up to its first line feed and the rest after the run of line
// feeds that follows it.
void gui_msgbox_split(const char *text, const char *detail, std::string *instruction, std::string *content);

// True when boxes can be shown (a display, not batch mode).
bool gui_msgbox_can_show();

// Shows a built dialog and lets the user answer. Tests set run to answer
// in its place (click a button, press Escape, or leave it); null: the
// dialog's own modal loop.
struct gui_msgbox_hooks_t {
    void (*run)(QMessageBox *box) = nullptr;
};
extern gui_msgbox_hooks_t gui_msgbox_hooks;

// An information box with a "do not show again" check box kept in the
// kernel's window settings under section and name (written as "1"/"0" at
// each click). Returns 6 without showing anything when the setting holds a
// non-zero integer, else the result: 1 for OK, 2 when closed otherwise.
int gui_msgbox_once(QWidget *parent, const char *instruction, const char *content, const char *unused,
                    const char *section, const char *name);

// The two fixed warnings about the data in memory; true for Yes.
bool gui_confirm_lose_changed_data(QWidget *dialog);
bool gui_confirm_replace_data(QWidget *dialog);

// A plain box over a dialog with the given caption; type as the standard
// message box takes it: buttons in the low four bits (0 OK, 1 OK/Cancel,
// 3 Yes/No/Cancel, 4 Yes/No), icon in the next four (0x10 error, 0x20
// question, 0x30 warning, 0x40 information). Returns 1 OK, 2 Cancel, 6 Yes,
// 7 No.
int gui_dialog_message_box(QWidget *dialog, const char *text, const char *caption, int type);

// Shows a box built elsewhere (the questions with a check box) the way the
// family shows its own: the test hook, the modal loop, or, without a
// display, not at all (false: nobody answered).
bool gui_msgbox_exec(QMessageBox *box);

// The localised "ui_ex" text of a key (the key itself when it has none).
std::string gui_msgbox_text(const char *key);

// Fills the kernel's message-box hook (app_link) so that message_box and
// window stopbox ask through these boxes.
void gui_msgbox_install();
