// The notes dialog: the notes of one variable or of the dataset ("_dta"),
// read straight from the kernel's characteristics (note0 the count, note1,
// note2, ... the texts), changed only through notes commands handed to the
// kernel like typed lines (echoed and recorded in the Review). The list
// reloads when the refresh after a command reports changed notes.
//
// The dialog is modeless, but while it is open the program's other
// top-level windows are disabled, so it acts as a modal one while the
// kernel runs the commands it submits. Each opener (the Variables Manager,
// a Properties pane, the main frame) has at most one dialog open.
#pragma once
#include <string>

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CVarNoteDlg : public QDialog {
    Q_OBJECT
public:
    // owner: a variable name, or blank/empty for the dataset; focused_row:
    // the list row to focus, -1 to start by adding a new note.
    CVarNoteDlg(const std::string &owner, QWidget *opener, int focused_row);
    ~CVarNoteDlg() override;

    // Trims the name ("" becomes "_dta"), sets the title, reloads.
    void SetOwner(const std::string &name);
    // Reloads the list from the kernel and updates the controls.
    void Refresh();

    const std::string &Owner() const { return owner_; }
    QWidget *Opener() const { return opener_; }
    QTreeWidget *List() const { return list_; }
    QPlainTextEdit *TextBox() const { return text_; }
    QPushButton *AddButton() const { return add_; }
    QPushButton *DeleteButton() const { return delete_; }
    QPushButton *RenumberButton() const { return renumber_; }
    QPushButton *SubmitButton() const { return submit_; }
    QLabel *EmptyText() const { return empty_; }

    // The buttons' commands.
    void OnAdd();
    void OnDelete();
    void OnRenumber();
    void OnSubmit();
    // Close: the other windows are enabled again and the dialog goes.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void FillList();
    void UpdateControls();
    void OnTextChanged();
    void OnSelectionChanged();
    void ShowEmptyText();
    QTreeWidgetItem *AddRecord(int number, int data, const QString &text);
    void FocusRow(int row);
    void Submit(const std::string &command);

    std::string owner_;
    QWidget *opener_ = nullptr;
    int focused_row_ = 0;
    bool new_note_submitted_ = false;
    bool others_disabled_ = false;
    QString note_text_;   // the stored text of the selected note, or empty
    QTreeWidget *list_ = nullptr;
    QLabel *empty_ = nullptr;
    QPushButton *add_ = nullptr, *delete_ = nullptr, *renumber_ = nullptr;
    QPushButton *submit_ = nullptr, *close_ = nullptr;
    QPlainTextEdit *text_ = nullptr;
    QPlainTextEdit *hint_ = nullptr;
};

// The notes dialog of the opener: shown again when it has one (its owner
// unchanged), else created over the opener, centred and shown. Null
// without a running application.
CVarNoteDlg *gui_open_notes_dialog(QWidget *opener, const std::string &owner, int focused_row);
// The opener's open dialog, or null.
CVarNoteDlg *gui_notes_dialog_of(QWidget *opener);
// Every open notes dialog reloads.
void gui_notes_refresh_all();
// Lets the kernel's notes_dlg and the refresh after a command reach the
// main frame's dialog (app_link.notes_dialog, gui_refresh_views.notes_dialog).
void gui_notes_install();
