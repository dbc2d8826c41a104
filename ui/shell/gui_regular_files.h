// The files the desktop opens itself by a name a user gave (chosen in a
// dialog, typed, dropped, kept in a recent list or by a window), under the
// kernel's rule for such names: nothing is opened in a way that waits, and
// a name that is there and is no regular file (a FIFO, a device, a socket,
// a folder; symbolic links followed) is refused at once with an error box
// in the kernel's words, "file NAME is not a regular file", and nothing is
// done. Otherwise a FIFO holds the window in its open until a writer or a
// reader comes, a device is read without end, and a file written beside a
// target and renamed over it replaces the FIFO's or the device's node.
#pragma once
#include <QString>

class QDialog;
class QFile;
class QPrinter;
class QWidget;

// True, after the error box over parent, when path is there and is no
// regular file; nothing is opened. Asked of every target before the
// desktop writes it.
bool gui_refuse_irregular(QWidget *parent, const QString &path);

// What gui_open_regular did.
enum : int {
    GUI_OPEN_DONE = 0,      // f is open for reading
    GUI_OPEN_FAILED = 1,    // it cannot be opened (the caller says so its own way)
    GUI_OPEN_REFUSED = 2,   // no regular file: the error box was shown
};
// Opens path for reading into f (a QFile not yet open) without waiting.
int gui_open_regular(QWidget *parent, const QString &path, QFile *f);

// Whether path opens for reading, asked without waiting (a FIFO without a
// writer counts as opening): the probe of the dialogs that ask before they
// replace, append to or remember a file.
bool gui_file_opens(const QString &path);

// True, after the error box, when the printer prints to a file (a PDF)
// that is there and is no regular file; before a print's painter begins.
bool gui_print_file_refused(QWidget *parent, const QPrinter *printer);

// A print dialog, or a print preview dialog (whose Print opens one of its
// own), whose Print button holds the file it prints to to the rule before
// the dialog's own check, which opens the file to append to it and so
// waits on a FIFO. Called once the dialog is made, before it is shown.
void gui_print_dialog_guard(QDialog *dialog);
