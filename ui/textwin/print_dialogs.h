// The windows of a text-window print: Output Settings before an
// interactive print (header, name and project texts; line numbers, header
// and logo block on or off), Printer Preferences reached from it (margins,
// printer colour scheme, style colours with bold and underline, printer
// font) and the modeless progress box while the document is sent. They
// work on the current print job and keep their values in its section.
#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct print_job;

// Output Settings: 0 for OK (texts and flags saved), -1 for Cancel (the
// job's texts and flags as they were).
int print_settings_run(print_job *job, QWidget *owner);
// Printer Preferences on the job: 0 for OK (font, scheme and margins
// saved), -1 for Cancel (scheme, margins and custom pens put back).
int textwin_printer_prefs(print_job *job, QWidget *owner);

// The progress box: opened before the document, its status switched when
// the document starts (true) and ends (false); Cancel marks the job
// cancelled.
void print_progress_open(print_job *job);
void print_progress_status(print_job *job, bool starting);
void print_progress_close(print_job *job);

class PrintSettingsDialog : public QDialog {
    Q_OBJECT
public:
    PrintSettingsDialog(print_job *job, QWidget *owner);
    QLineEdit *header = nullptr, *name = nullptr, *project = nullptr;
    QCheckBox *lines = nullptr, *do_header = nullptr, *logo = nullptr;
    QPushButton *prefs = nullptr;
    void accept() override;

private:
    void enable_edits();
    print_job *job_;
};

class PrinterPrefsDialog : public QDialog {
    Q_OBJECT
public:
    PrinterPrefsDialog(print_job *job, QWidget *owner);
    QLineEdit *margin[4] = {};   // left, right, top, bottom
    QComboBox *scheme = nullptr;
    QPushButton *font = nullptr;
    QPushButton *color[8] = {};  // by slot; slots 1, 2 and 4 to 7 have one
    QLabel *swatch[8] = {};
    QCheckBox *bold[8] = {};
    QCheckBox *underline[8] = {};  // slots 6 and 7
    void accept() override;
    // The controls of the current scheme: its flags into the check boxes,
    // the colour controls enabled only for the custom schemes.
    void refresh();
    // The colour chooser of a slot (what the colour button runs).
    void choose_color(int slot);

private:
    print_job *job_;
};

class PrintProgressBox : public QDialog {
    Q_OBJECT
public:
    explicit PrintProgressBox(print_job *job, QWidget *owner);
    QLabel *status = nullptr, *hint = nullptr;
    QPushButton *cancel = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    print_job *job_;
};
