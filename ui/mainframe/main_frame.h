// The main window: a QMainWindow with the menu bar, the standard toolbar,
// the status bar, a tabbed MDI area holding the Results child, and four
// docking panes (QDockWidgets named "pane<id>": Command 60001, Variables
// 60002, Review 60003, Properties 60042). It keeps the named docking
// layouts and bar states in the settings file ("DockingPaneLayouts\<name>"
// and "<name>-Bar<i>", "<name>-Summary"), follows the docking switches of
// the window settings, disables the program's other windows around modal
// ones, and is reached through app_link.main_frame (null before it exists).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPointer>

class CCmdEdit;
class CChildFrame;
class CResultsView;
class QDockWidget;
class QLabel;
class QWindow;
class QMdiArea;
class QToolBar;

constexpr int GUI_PANE_PROPERTIES = 60042;

// The four panes in creation order.
constexpr int MAIN_PANE_IDS[4] = {60001, 60002, 60003, 60042};

// The reserved layout names.
constexpr const char *LAYOUT_NORMAL = "NormalLayout";
constexpr const char *LAYOUT_DEFAULT = "DefaultLayout";
constexpr const char *LAYOUT_COMPACT = "CompactLayout";

// The large-screen flag: set when the screen is at least 1152 pixels wide
// and more than 800 high (both at 96 DPI, scaled by dpi_scale); once set it
// stays set; a smaller screen leaves it as it was.
// Whether a close request on the window is refused: an open question
// blocks it (it is neither the question's window nor one above it), or it
// is the window whose own close (closing, when given) still asks.
bool main_close_refused(QWindow *window, QWindow *closing);
// Brings the window the program waits on (an open question, a modal
// dialog, a window that disables the others) to the front with the windows
// it belongs to; false when it waits on none.
bool main_raise_open_question();
bool main_large_screen_update(int width, int height, double dpi_scale);
bool main_large_screen();
void main_large_screen_reset();   // for tests: back to clear

// Layout and bar states in the settings file.
bool main_layout_stored(const char *name);
// The panes a stored layout holds (their object names), empty when none.
std::vector<std::string> main_layout_panes(const char *name);

// What fills a pane: the Command window for 60001, the other panes' widgets
// for 60002, 60003 and 60042 (null: an empty placeholder).
QWidget *main_pane_content(int id, QWidget *parent);

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // The window's creation steps (status bar, bars, panes and the
    // "NormalLayout"); false when a step fails.
    bool Create();

    void ApplyLayout(const std::string &name);
    void ApplyDockingSettings();
    void SetDockingGuides(bool on);
    void SetPinnable(bool on);
    // Locked, the separators between the docked panes keep their place: a
    // press on one starts no resize.
    void SetLockSplitters(bool on);
    bool SplittersLocked() const { return splitters_locked_; }
    void FocusNextPane(bool forward);
    void SaveWindowState();
    void SetFloatResults(bool on);
    // Repaints the whole Results window while it floats in its own frame.
    void InvalidateResults();
    void RefloatPanes();
    void ClosePaneOfView(QWidget *w);
    void SetResultsStatusText(const QString &text, int index);
    void SetWindowTitleText(const QString &text);
    void UpdateTitle();
    // Brings the menu bar's menus up to date after they changed (the User
    // submenus' placeholders, the items' categories) and builds the Data
    // Editor's bar.
    void UpdateUserMenus();
    void ApplyResultsMaximize();
    // Sizes and centres the frame when no placement was saved.
    void PlaceDefault();
    // The first-run placement PlaceDefault gives (invalid without a screen).
    QRect DefaultPlacement() const;
    QWidget *FocusedPaneWindow() const;
    // The widget the frame's menu and toolbar commands act on: the one with
    // the keyboard focus, or, while the menu bar or one of its menus holds
    // it (Alt and a menu's letter), the one that had it before.
    static QWidget *CommandFocusWidget();

    // The panes: the dock of an id (null when it does not exist), created
    // on demand when make is set.
    QDockWidget *Pane(int id, bool make = false);
    // Docks a pane: area, and optionally below (vertical) or beside another.
    void DockPane(int id, Qt::DockWidgetArea area);
    void DockPaneBelow(int id, int neighbour);
    void TabPaneWith(int id, int neighbour);
    // Auto-hidden panes are closed until shown again.
    void HidePane(int id);
    void RemovePanes();

    CCmdEdit *GetCommandWindow() const { return cmd_; }
    CResultsView *GetResultsView() const;
    CChildFrame *ResultsChild() const { return results_; }
    QMdiArea *MdiArea() const { return mdi_; }
    QToolBar *StandardToolBar() const { return toolbar_; }
    QLabel *StatusPane() const { return status_extra_; }
    bool closing() const { return closing_; }
    // The window has been on screen: a frame never shown (the hidden
    // automation server's) holds no placement or layout of the user's.
    bool ShownOnce() const { return shown_once_; }
    // Shows the window as a start shows it: at its saved placement (or the
    // first-run one), maximised when it was, with the Results child
    // maximised in the document area.
    void ShowAtPlacement();

    // Bar state under a layout name ("<name>-Bar<i>" and "-Summary").
    void SaveBars(const std::string &name);
    bool LoadBars(const std::string &name);
    // Saves the current docking layout under a name.
    void SaveLayoutAs(const std::string &name);
    bool RestoreLayout(const std::string &name);

    // The last floating rectangle of the Results (empty when never floated).
    QRect last_float_rect;

protected:
    // The bars' and panes' menu (a right click on the toolbar) ends with the
    // customisation of the bars.
    QMenu *createPopupMenu() override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    bool event(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    // Dropped files (main_drops.cpp).
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void BuildDefaultArrangement();
    void BuildCompactArrangement();
    void SetPaneTitles();
    void ApplyPaneFeatures();

    CCmdEdit *cmd_ = nullptr;
    QMdiArea *mdi_ = nullptr;
    CChildFrame *results_ = nullptr;
    QPointer<QWidget> float_frame_;     // the floating Results frame, or null
    QToolBar *toolbar_ = nullptr;
    QLabel *status_extra_ = nullptr;
    QString title_text_;
    bool closing_ = false;
    bool shown_once_ = false;
    bool app_active_ = false;
    bool pinnable_ = true;
    bool splitters_locked_ = false;
};

// The one main frame, or null.
CMainFrame *main_frame();
// The Results window's repaint when it floats outside the main window
// (CMainFrame::InvalidateResults); nothing without a main frame.
void main_frame_repaint_results();

// The main frame's services to the windows below it (the second part of
// gui_frame_ops): the frame, the command routing, opening files by kind and
// recent datasets, the Results' repaint and status panes, the Command
// window, the Data Editor's menu bar and the toolbar of the Customize
// sheet. Put in by the application's set-up and by main_frame_create; they
// stay (each answers as without a frame while none exists).
void main_frame_services_install();

// Creates the main frame and makes it the kernel's (app_link.main_frame and
// its start-up hooks, the frame operations of gui_frame_ops); null when its
// creation failed.
CMainFrame *main_frame_create();
// Takes the frame out of the kernel's links and deletes it.
void main_frame_destroy();
