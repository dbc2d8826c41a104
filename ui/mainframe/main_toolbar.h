// The main window's standard toolbar ("Korva Toolbar"), a report item that
// shows a text but sorts by a number, and the idle routine the kernel's
// message pump calls, which brings the enabled states and tooltips of the
// menus and the toolbar up to date.
#pragma once
#include <QStandardItem>
#include <QToolBar>

class CMainFrame;
class QAction;
class QMenu;

// A button of the standard layout: its command id, and whether it opens a
// popup (split: the button runs the command, the arrow opens the list).
struct toolbar_button {
    int id;
    int popup;   // 0 none, 1 a split button, 2 a button that only opens the popup
};
// The standard layout in order; id 0 is a separator.
const std::vector<toolbar_button> &main_toolbar_layout();

class CKrToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CKrToolBar(const QString &title, QWidget *parent = nullptr);

    // Finds the button of the id; marks it for manual update, so the idle
    // update leaves it alone, and sets its enabled state.
    void EnableButton(int id, bool enable);
    // Back to the standard layout, without asking.
    void ResetQuietly();
    // Shows the tooltip of the button under the point while a tooltip is
    // up, so that tooltips follow the mouse.
    void RelayToolTipMessage(const QPoint &pos);

    QAction *ButtonAction(int id) const;

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
};

// The graph editor's contextual toolbar: a right click on it does nothing
// (no bar menu of the window), and tooltips follow the mouse as on the
// main toolbar.
class CCSToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CCSToolBar(const QString &title, QWidget *parent = nullptr);
    void RelayToolTipMessage(const QPoint &pos);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
};

// Shows the tooltip of the bar's button under pos while a tooltip is up.
void toolbar_relay_tooltip(QToolBar *bar, const QPoint &pos);

// A report item whose caption is its text and whose order is its number:
// Compare gives 0 for equal numbers, 1 when this one's is larger, -1
// otherwise (also when either is not a number).
class CXTPReportRecordItemNumText : public QStandardItem {
public:
    CXTPReportRecordItemNumText() = default;
    CXTPReportRecordItemNumText(const QString &text, double number);
    double Number() const { return number_; }
    void SetNumber(double v) { number_ = v; }
    int Compare(const CXTPReportRecordItemNumText &other) const;
    bool operator<(const QStandardItem &other) const override;
    QStandardItem *clone() const override;
    int type() const override { return UserType + 1; }

private:
    double number_ = 0;
};

// The idle routine: the application's own idle work, and at the first
// pass (count 0) the update of the commands' states. Non-zero while more
// is to be done.
int gui_app_on_idle(int count);

// Applies the update rules to every menu item and toolbar button of the
// frame (items marked for manual update keep their state).
void main_update_commands(CMainFrame *frame);
// Whether the rules enable the command now; keep is set when the command's
// state is left as it is.
bool main_command_enabled(int id, bool *keep);
// The tooltip key ("ui_core") of a toolbar command, or null.
const char *main_command_tip_key(int id);

// The Break button: on while a command runs, off at the prompt.
void main_toolbar_set_busy(bool busy);

// The kernel's links: app_link.idle.
void main_toolbar_install();
void main_toolbar_remove();
