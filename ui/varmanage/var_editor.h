// The Variables Manager: a top-level window beside the main window with
// the variable list, the docked properties panel (pane 60005), a filter box
// on its tool bar and a status bar with the state and the variable count.
// There is at most one; `varmanage` opens it or brings it to the front.
// The window changes nothing itself: every edit becomes a command typed
// into the kernel, and the refresh after each command reaches the list.
#pragma once
#include <string>

#include <QMainWindow>
#include <QString>

class CVarPropDlg;
class CVariableEditorView;
class QDockWidget;
class QLabel;
class QLineEdit;
class QTimer;
class QToolBar;

constexpr int VM_PANE_PROPERTIES = 60005;

class CVariableEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit CVariableEditor(QWidget *parent = nullptr);
    ~CVariableEditor() override;

    CVariableEditorView *View() const { return view_; }
    CVarPropDlg *Panel() const { return panel_; }
    QDockWidget *PropertiesPane() const { return pane_; }
    QToolBar *FilterBar() const { return filter_bar_; }
    QLineEdit *FilterEdit() const { return filter_; }
    QLabel *StateText() const { return state_; }
    QLabel *CountText() const { return count_; }
    QTimer *FilterTimer() const { return timer_; }
    bool Busy() const { return busy_; }

    // The busy state while the kernel runs a command: the state text and
    // a disabled panel; the count keeps its last value.
    void SetBusy(bool busy);
    // The variable count in the status bar (not while busy).
    void UpdateCount();
    // The filter box changed: the filter applies once typing pauses for
    // one millisecond per hundred listed variables.
    void OnFilterChanged();
    // The timer fired: the box's text goes to the list when it is new.
    void ApplyFilter();
    // The notes dialog for the variable, or the dataset with "".
    void OpenNotesDialog(const std::string &name);
    void SetPropertiesPaneCaption();
    void ShowPropertiesPane();
    // The list's refresh after a command, and the count.
    void Refresh();
    // Prints the list (all rows, or the selected ones).
    void Print();
    // The print's pages in a preview window.
    void PrintPreview();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    CVariableEditorView *view_ = nullptr;
    CVarPropDlg *panel_ = nullptr;
    QDockWidget *pane_ = nullptr;
    QToolBar *filter_bar_ = nullptr;
    QLineEdit *filter_ = nullptr;
    QLabel *state_ = nullptr, *count_ = nullptr;
    QTimer *timer_ = nullptr;
    QString last_filter_;
    bool busy_ = false;
};

// The open Variables Manager, or null.
CVariableEditor *gui_find_varmgr();
// Opens the window or brings the open one to the front: 0, or 111 when it
// cannot be created (nothing is shown; the command prints the code).
int gui_varmgr_open();
// The window layer's busy timers: 1 a while after a command starts, 0
// when the kernel waits for input again.
void gui_varmgr_set_busy(int busy);
// Puts the window's entries into the kernel's hooks, the refresh and the
// window preference managers.
void varmgr_install();
