// The value-label manager: every value-label set of the dataset as a tree
// (a row per set, under it a row per value with its text), and the buttons
// that create, edit and drop a set and add, edit and remove one value. The
// manager changes no set itself: it opens the set editor or the value
// editor, or submits a label command that the kernel echoes and runs; the
// tree shows the kernel's sets again at the refresh after the command.
//
// It is modeless but disables the program's other windows while it is up.
// Each window that opens one (the Variables Manager, the main window, a
// Properties pane) owns at most one; a second request shows it again.
#pragma once
#include <string>

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The buttons, by their control numbers.
enum : int {
    VLM_CREATE_LABEL = 1095,
    VLM_EDIT_LABEL = 1111,
    VLM_DROP_LABEL = 1099,
    VLM_ADD_VALUE = 1098,
    VLM_EDIT_VALUE = 1096,
    VLM_REMOVE_VALUE = 1097,
};

class CVLabelManageDlg : public QDialog {
    Q_OBJECT
public:
    explicit CVLabelManageDlg(QWidget *owner);
    ~CVLabelManageDlg() override;

    QWidget *Owner() const { return owner_; }
    bool Closing() const { return closing_; }
    QTreeWidget *List() const { return list_; }
    QPushButton *Button(int id) const;

    // Rebuilds the tree from the kernel's sets, keeping the expanded sets
    // (by name) and the selected row's position among the visible rows.
    void RefreshList();
    // The caption of the selected set row.
    bool GetSelectedLabel(std::string *name) const;
    // The selected value row's set, value text and label text, read again
    // from the kernel; false when the set or the entry is gone.
    bool GetSelectedValue(std::string *name, std::string *value, std::string *text) const;

    void OnCreateLabel();
    void OnEditLabel();
    void OnEditValue();
    void OnAddValue();
    // Drop Label and Remove Value: asks, then drops the selected set or
    // removes the selected value.
    void OnDropOrRemove();
    void ExpandAll(bool expand);
    // The buttons' states for the selected row.
    void UpdateButtons();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FillList();
    QTreeWidgetItem *SelectedRow() const;
    void OnContextMenu(const QPoint &pos);

    QWidget *owner_ = nullptr;
    QTreeWidget *list_ = nullptr;
    QPushButton *buttons_[6] = {};
    QPushButton *close_ = nullptr;
    bool bracketed_ = false;
    bool closing_ = false;
};

// Opens the owner's manager, or shows the one it has, centred over the
// owner the first time; the manager, or null without an owner.
CVLabelManageDlg *gui_vlabel_manager_open(QWidget *owner);
// The owner's open manager, or null.
CVLabelManageDlg *gui_vlabel_manager_of(QWidget *owner);
// Reloads the owner's manager when it has one.
void gui_vlabel_manager_refresh(QWidget *owner);
// Reloads every open manager.
void gui_vlabel_managers_refresh();

// Puts the manager into the kernel's dialog opener (the main window's own)
// and into the refresh after each command.
void vlabel_install();
