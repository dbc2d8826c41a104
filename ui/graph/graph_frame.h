// The graph frame: the top-level window that holds the graph windows as
// tabs of a tabbed area (one graph child per graph), with the menu bar, the
// Standard, Tool Modes and Object properties bars, the status bar and the
// keyboard shortcuts. It has a viewing and an editing state (gedit_mode.h;
// editing shows the object browser's pane and the editor's bars). It opens the graphs
// the kernel shows (the opener below), asks about unsaved graphs before it
// closes, and keeps its placement and bars in the graph preferences.
#pragma once
#include <QMainWindow>
#include <QPointer>

#include <map>
#include <vector>

#include "ui/graph/graph_command_ids.h"
#include "ui/graph/graph_view.h"

class GraphBrowser;
class GraphChild;
class GraphDoc;
class QDockWidget;
class QTimer;
class QAction;
class QMdiArea;
class QMenu;
class QToolBar;

class GraphFrame : public QMainWindow, public GraphFrameLink {
    Q_OBJECT
public:
    explicit GraphFrame(QWidget *parent = nullptr);
    ~GraphFrame() override;

    // The open graph frames, the one last activated first.
    static std::vector<GraphFrame *> frames();

    // GraphFrameLink.
    QMdiArea *graphArea() const override { return area_; }
    bool graphEditing() const override { return m_bEditing != 0; }
    void frameCommand(int id) override { onCommand(id); }
    void frameSysCommand(int id) override;
    QWidget *frameWidget() override { return this; }
    bool saveRecording(gr_device *dev) override;
    // Rebuilds the Object properties bar for the active selection.
    bool loadObjectToolbar(int resource, int kind) override;

    // Runs a command of the frame's menus, bars, keys or context menus;
    // true when the frame handled it.
    Q_INVOKABLE bool onCommand(int id);
    // Runs the update handler of every menu item and bar control.
    void updateControls();
    // The frame's item of command id in its menus (menu) or on its bars.
    QAction *menuAction(int id) const;
    QAction *barAction(int id) const;

    // The active graph child, its document, view and device (null when
    // one of them is missing).
    GraphChild *activeChild() const;
    GraphDoc *activeDocument() const;
    GraphView *GetActiveGraphView() const;
    gr_device *activeDevice() const;
    // The graph children in the order they were opened.
    std::vector<GraphChild *> children() const;

    // Close (Ctrl+W): the active document is asked about its unsaved edits
    // and, when that agrees, closed; true when it closed.
    bool closeActiveDocument();
    // The close of the frame: refused while any graph is still drawn or
    // when a question is cancelled; else the placement and bars are saved,
    // every child is closed and the frame goes. true when it closed.
    bool tryClose();

    // Lays the frame out for viewing or editing: the object browser's
    // pane, the Tool Modes and Object properties bars, the docking layout.
    void SetEditMode(int editing, int saveLayout);
    // Shows (1) or closes (0) the object browser's pane; shown, the active
    // view rebuilds the browser.
    void ShowObjectBrowser(int show);
    // The object browser and its pane (null until first shown); the pane
    // is closed (or does not exist).
    GraphBrowser *browser() const { return browser_; }
    QDockWidget *browserPane() const { return browser_pane_; }
    bool browserPaneClosed() const;
    void browserReset(const QString &graph) override;
    // Command 35001: the customise sheet over the menus, then the menus
    // again.
    void customizeBars();
    // The object browser's caption ("LBL_WINDOW_OBJECT_BROWSER"); nothing
    // while the browser's pane does not exist.
    void SetObjectBrowserCaption();
    // Writes the bars' state into the graph preferences.
    void SaveCommandBars();

    QToolBar *standardBar() const { return standard_; }
    QToolBar *toolModesBar() const { return tool_modes_; }
    QToolBar *objectBar() const { return object_bar_; }
    // The icon side the bar's buttons get (96-DPI pixels scaled; the
    // Standard bar's 1.5 times with the main window's large icons).
    static int barIconSide(bool tool_modes, bool large_icons);

    int m_bEditing = 0;
    int m_dockable = 1;
    // The entry each list of the Object properties bar last stood on, by
    // command id (-1 none); a pick of the same entry sends nothing.
    std::map<int, int> m_listSelections;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void ensureBrowserPane();
    // A move or resize of the frame under way (before: the frame's size
    // ahead of this step), and its end (when the resizes have settled).
    void sizeMoveStep(const QSize &before);
    void sizeMoveEnded();
    void buildMenus();
    void buildBars();
    QToolBar *makeBar(const char *name, const int *ids, int count, Qt::ToolBarArea area);
    void SetToolbarIcons(QToolBar *bar);
    QAction *addMenuItem(QMenu *menu, int id, const char *key, const char *suffix);
    QAction *addRecordingsMenu(QMenu *menu, const char *key);
    void fillWithRecordings(QMenu *list);
    void updateAction(QAction *a, bool bar_control);
    void dropChild(GraphChild *c);

    QMdiArea *area_ = nullptr;
    QToolBar *standard_ = nullptr, *tool_modes_ = nullptr, *object_bar_ = nullptr;
    std::vector<QAction *> menu_actions_, bar_actions_;
    bool closing_ = false;
    GraphBrowser *browser_ = nullptr;
    QDockWidget *browser_pane_ = nullptr;
    bool size_moving_ = false;
    QSize size_at_move_;
    QTimer *size_move_timer_ = nullptr;
};

// Opens (or finds) the graph frame in which the kernel's next graph window
// goes and returns its tabbed area: the frame on top, or a new one when
// there is none or new_frame is set (placed from the graph preferences,
// cascaded from the frame on top, a minimised state restored); hidden for
// an automation server.
QMdiArea *graph_frame_area_for_open(gr_device *dev, int new_frame);
// The frame's placement into the graph preferences: "EditModeWin" while
// editing, else "WinPlacement" (never for an automation server); the last
// recording and its index into the window settings when there is one.
void gui_graph_save_placement(GraphFrame *frame);
// Connects the frames to the program: the opener, the frame test of the
// window services and the graph preferences among the window preferences.
void graph_frame_install();
// True while a graph frame is in edit mode.
bool graph_frames_editing();
