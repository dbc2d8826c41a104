// The desktop's programmed dialogs (wdlg) and the file boxes of window
// fopen and fsave. A programmed dialog is a QDialog over the main window,
// built from the kernel's control list (wdlg_dialog.h), with its own event
// loop that runs until it closes; the kernel's polls do not pump meanwhile.
// Layout units come from the dialog font's average character size.
#pragma once
#include <QDialog>
#include <QPointer>
#include <vector>

class QWidget;

class ProgDialog : public QDialog {
    Q_OBJECT
public:
    ProgDialog(QWidget *parent, const QString &title);
    // Creates the control windows of the kernel's control list, set from its views.
    void build();
    // Sets every control window from the list's views.
    void apply_views();
    // The control window of a list index (null for none).
    QWidget *control(int index) const;
    // Runs the dialog's loop until it is closed.
    void run_loop();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void reject() override;

private:
    void click_role(int index);
    std::vector<QWidget *> controls_;
    bool closing_ = false;
};

// The dialog on screen, or null.
ProgDialog *prog_dialog_current();

// Installs the kernel's hooks (wdlg_host, win_file_box).
void prog_dialog_install();
