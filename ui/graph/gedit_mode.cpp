// The graph editor's edit mode and the frame's handlers around it.
// The localised texts first: Qt defines "slots" as a word of its own.
#include "include/korva/host/texts.h"

#include "ui/graph/gedit_mode.h"

#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "include/korva/host/gedi_host.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "include/korva/host/prefs.h"
#include "ui/graph/gedit_browser.h"
#include "ui/graph/gedit_recorder.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_document.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_frame_cmds.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/graph/graph_prefs.h"
#include "ui/graph/gedit_tools_frame.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/services/owned_windows.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// Looks the text up into a fixed buffer of 512 bytes and reads it as UTF-8, so a longer text has
// no room here.
QString text_of(const char *kind, const char *key)
{
    char buf[512];
    host_text(kind, key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// The question box used unless graph_editor_question_fn is pointed elsewhere. An empty detail is
// passed as null, so callers can use an empty string for "no detail".
int default_question(QWidget *owner, const std::string &text, const std::string &detail,
                     const std::vector<std::string> &labels)
{
    return gui_msgbox_run(GUI_MB_QUESTION, owner, text.c_str(), detail.empty() ? nullptr : detail.c_str(), 1, 0, 0,
                          labels);
}

// The time after the last resize at which a move or resize counts as ended.
constexpr int SIZE_MOVE_SETTLE_MS = 250;

// The questions of leaving edit mode for one graph; false on Cancel.
bool ask_before_leaving(GraphFrame *frame, GraphChild *child)
{
    // The document's own view is preferred, and the child's view serves only when there is no
    // document. Without a document or a device there is nothing to ask about, so the child counts
    // as answered and the walk in ask_every_graph goes on.
    GraphDoc *doc = child->document();
    GraphView *view = doc ? doc->GetGraphView() : child->view();
    gr_device *dev = view ? view->GetDevice() : nullptr;
    if (!doc || !dev)
        return true;
    // This comes before the questions because each of them can keep its box open for as long as
    // the user likes.
    host_graph_editor_stop_busy_timer(dev);
    // Discard is label 0. Any other answer, including the -1 of a closed box, counts as Cancel.
    // The recording flag is cleared only after Discard, so a cancelled question leaves the
    // recording as it was.
    if (doc->IsRecordingUnsaved()) {
        const int a = graph_editor_question_fn(frame, gui_msgbox_text("GRAPH_MSGBOX_RECORDING_HAS_NOT_BEEN_SAVED"),
                                               gui_msgbox_text("GRAPH_MSGBOX_CONFIRM_DISCARD_RECORDING"),
                                               {gui_msgbox_text("BTN_DISCARD"), gui_msgbox_text("BTN_CANCEL")});
        if (a != 0)
            return false;
        host_graph_editor_set_recording(dev, 0);
    }
    if (doc->IsModified()) {
        // The name is put in by text replacement, not through a printf call, so a percent sign in
        // a graph's name cannot be taken for a format.
        const QString detail = QString::fromUtf8(gui_msgbox_text("MSGBOX_CONFIRM_SAVE_CHANGES_FMT").c_str())
                                   .replace(QLatin1String("%s"), QString::fromUtf8(host_graph_name(dev)));
        const int a = graph_editor_question_fn(frame, gui_msgbox_text("GRAPH_MSGBOX_CHANGED_BUT_NOT_SAVED"),
                                               detail.toStdString(),
                                               {gui_msgbox_text("BTN_SAVE"), gui_msgbox_text("BTN_DONT_SAVE"),
                                                gui_msgbox_text("BTN_CANCEL")});
        // Save is 0, Don't Save is 1, and Cancel is 2 or -1 for a closed box. A save that fails is
        // treated like Cancel, so the frame stays in edit mode and the changes are still marked as
        // unsaved.
        if (a == 0) {
            if (!doc->SaveGraph())
                return false;
        } else if (a != 1) {
            return false;
        }
        // Save and Don't Save both arrive here. The editor's dirty mark, the title and the
        // document's modified flag are reset together, since IsModified decides whether the
        // question is asked again. After Don't Save the graph therefore counts as unmodified
        // although nothing was written.
        host_graph_editor_clear_dirty(dev);
        gui_graph_window_title(dev, host_graph_name(dev));
        doc->SetModifiedFlag(false);
    }
    return true;
}

// Steps through the graph children from the active one on, in the order
// of the tabs, asking about each; false when one was cancelled.
bool ask_every_graph(GraphFrame *frame, gr_device **last_visited)
{
    // The active graph is asked about first and the order then wraps round: with tabs A, B, C and
    // B active, the visit is B, C, A. When no child is active the list keeps its order.
    std::vector<GraphChild *> kids = frame->children();
    GraphChild *active = frame->activeChild();
    auto start = std::find(kids.begin(), kids.end(), active);
    if (start != kids.end())
        std::rotate(kids.begin(), start, kids.end());
    // Guarded pointers are needed because the questions and saves can let other events run, and a
    // child closed meanwhile reads as null and is skipped.
    std::vector<QPointer<GraphChild>> visit(kids.begin(), kids.end());
    for (const QPointer<GraphChild> &c : visit) {
        if (!c)
            continue;
        // The child is brought to the front before its question, so the user sees which graph is
        // meant. On Cancel the function returns at once and that graph stays active.
        frame->graphArea()->setActiveSubWindow(c);
        // The device is noted before the question, so the caller receives the last graph visited
        // that has one. It stays null when no child has a device.
        if (GraphView *v = c->view())
            if (v->GetDevice())
                *last_visited = v->GetDevice();
        if (!ask_before_leaving(frame, c))
            return false;
    }
    if (active)
        frame->graphArea()->setActiveSubWindow(active);
    return true;
}

// The frame's placement for editing: it keeps its top-left corner and
// takes the size of the stored edit-mode placement (or the default one).
void apply_edit_placement(GraphFrame *frame)
{
    // The corner comes from where the frame is now and the size from the editing placement. With
    // the frame at left 100, top 50 and a stored size of 800 by 600, the result is left 100, top
    // 50, right 900, bottom 650.
    CGraphPrefManager &m = CGraphPrefManager::Instance();
    const gui_placement now = gui_placement_of(frame);
    gui_placement edit = graph_edit_default_placement();
    QByteArray bytes;
    gui_placement stored;
    // A stored value is used only when its length is exactly GUI_PLACEMENT_BYTES and it converts
    // without error. Anything else leaves the default placement in force.
    if (m.GetBinary(CGraphPrefManager::EDIT_PLACEMENT, &bytes) && bytes.size() == GUI_PLACEMENT_BYTES &&
        gui_placement_from_bytes(bytes, &stored) == 0)
        edit = stored;
    gui_fit_placement_to_monitor(&edit);
    // The manager keeps the fitted placement with its own corner. Only the copy p, which is
    // applied to the frame, gets the current corner.
    m.placement = edit;
    gui_placement p = edit;
    p.normal.left = now.normal.left;
    p.normal.top = now.normal.top;
    p.normal.right = now.normal.left + edit.normal.width();
    p.normal.bottom = now.normal.top + edit.normal.height();
    gui_placement_apply(frame, p);

    char buf[5300];
    // Entering edit mode also brings back the last recording from the preferences, for the state
    // that all graph frames share.
    host_pref_get("set_w", "last_recording", "", buf, sizeof buf);
    const std::string name = buf;
    char index[64];
    host_pref_get("set_w", "last_recording_index", "", index, sizeof index);
    char *end = nullptr;
    const long n = std::strtol(index, &end, 10);
    graph_last_recording_t &last = graph_recorder_last();
    // The whole text has to be a number: "5" gives 5, while "5x" and an empty text give 1. The
    // test of the first character is needed because strtol leaves end at the terminator for an
    // empty text, which would otherwise pass as a number.
    last.index = (index[0] && end && *end == '\0') ? (int)n : 1;
    // An empty preference does not wipe a recording name already held in memory, though the index
    // above is replaced either way.
    if (!name.empty())
        last.text = name;
}

void apply_view_placement(GraphFrame *frame)
{
    // The defaults are filled in first because LoadPlacement takes them as its fallback. Unlike
    // editing, viewing takes the corner as well as the size from the loaded placement.
    CGraphPrefManager &m = CGraphPrefManager::Instance();
    gui_placement dflt;
    m.SetDefaults(&dflt);
    gui_placement p;
    m.LoadPlacement(CGraphPrefManager::PLACEMENT, dflt, &p);
    gui_placement_apply(frame, p);
}

}  // namespace

int (*graph_editor_question_fn)(QWidget *owner, const std::string &text, const std::string &detail,
                                const std::vector<std::string> &labels) = default_question;

void (*graph_start_stop_editor_fn)(GraphFrame *frame) = graph_editor_start_stop;

// Toggles edit mode. Every check and question that can stop the change comes before m_bEditing is
// flipped, so an early return leaves the mode alone. Answers already given still hold: with two
// graphs, Save on the first and Cancel on the second leaves the first saved and the frame still
// editing.
void graph_editor_start_stop(GraphFrame *frame)
{
    if (!frame)
        return;
    gr_device *dev = frame->activeDevice();
    // A graph still being drawn ignores the command; so does an empty frame
    // that is not editing (its last graph closed while editing it leaves).
    if (dev && !host_graph_page_done(dev))
        return;
    if (!dev && !frame->m_bEditing)
        return;
    if (frame->m_bEditing) {
        gr_device *last = nullptr;
        if (!ask_every_graph(frame, &last))
            return;
        if (last)
            host_graph_editor_set_recording(last, 0);
    }
    // Read again because the questions may have changed the active graph or closed it. When the
    // frame is not editing no question was asked, and the earlier test has already ruled out a
    // null device.
    dev = frame->activeDevice();
    if (!frame->m_bEditing) {
        // Only a graph with a name can be edited. One without gets a message and the mode does not
        // change.
        if (!host_graph_name(dev)[0]) {
            gui_msgbox(GUI_MB_INFO, GraphView::ofDevice(dev), gui_msgbox_text("GRAPH_MSGBOX_NOT_LIVE_GRAPH_CANNOT_EDIT").c_str(),
                       nullptr, (const char *)nullptr);
            return;
        }
        if (!host_graph_editor_open(dev, host_graph_editor_debug_level() >= 3))
            return;
    } else if (dev && !host_graph_editor_open(dev, host_graph_editor_debug_level() >= 3)) {
        return;
    }
    // Done while the frame still has the size and the flag of the mode being left. After the flip
    // below, a new placement is applied over it.
    gui_graph_save_placement(frame);
    frame->m_bEditing = frame->m_bEditing ? 0 : 1;
    if (frame->m_bEditing)
        apply_edit_placement(frame);
    else
        apply_view_placement(frame);
    // The modal state and the minimise setting follow the new value of m_bEditing, so the same two
    // calls set them on entering and undo them on leaving. At any other debug level neither is
    // touched.
    if (host_graph_editor_debug_level() == 0) {
        gui_modal_windows(frame, frame->m_bEditing, 0);
        // While it is edited the program waits on it: the window manager
        // offers it no minimise, and it never leaves the screen.
        gui_window_offers_no_minimise(frame, frame->m_bEditing != 0);
    }
    frame->SetEditMode(frame->m_bEditing, 1);
}

namespace {

// Null when the device has no view or when the view sits in a frame of another kind. The hooks
// below rely on this to ignore such devices.
GraphFrame *frame_of_device(const gr_device *dev)
{
    GraphView *v = GraphView::ofDevice(dev);
    return v ? dynamic_cast<GraphFrame *>(graph_frame_of(v)) : nullptr;
}

}  // namespace

void graph_editor_install()
{
    // The lambdas capture nothing and find the frame from the device at each call, so no frame
    // pointer is kept here that could outlive its window.
    gedi_window_host &hooks = host_gedi_hooks();
    // The frame of a device's window: its commands (Start/Stop Graph
    // Editor among them, as the graph's starteditor and stopeditor send
    // it), its enabled state (which the busy cursor changes) and edit mode.
    hooks.frame_command = [](gr_device *dev, int id) {
        if (GraphFrame *f = frame_of_device(dev))
            f->onCommand(id);
    };
    hooks.editor_frame = [](gr_device *dev) -> void * { return frame_of_device(dev); };
    // Three answers are possible: 1 enabled, 0 disabled and -1 when the device has no graph frame.
    // frame_editing answers in the same way, so a caller must not treat its result as a plain
    // truth value.
    hooks.frame_enabled = [](gr_device *dev) {
        GraphFrame *f = frame_of_device(dev);
        return f ? (f->isEnabled() ? 1 : 0) : -1;
    };
    hooks.frame_enable = [](gr_device *dev, int enable) {
        if (GraphFrame *f = frame_of_device(dev)) {
            f->setEnabled(enable != 0);
            graph_frame_apply_cursors(f);
        }
    };
    hooks.frame_editing = [](gr_device *dev) {
        GraphFrame *f = frame_of_device(dev);
        return f ? (f->m_bEditing ? 1 : 0) : -1;
    };
    hooks.editing = [] { return graph_frames_editing() ? 1 : 0; };
    // Qt stacks override cursors, and each one set needs its own restore. The flag folds repeated
    // calls into one: wait, wait, release sets one cursor and restores one, and a release without
    // a wait does nothing.
    hooks.set_cursor = [](int wait) {
        static bool waiting = false;
        if (wait && !waiting)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (!wait && waiting)
            QApplication::restoreOverrideCursor();
        waiting = wait != 0;
    };
    graph_browser_install();
}

// Builds the pane once, on first use; later calls return at once. The pane is left hidden, so
// callers show it themselves.
void GraphFrame::ensureBrowserPane()
{
    if (browser_pane_)
        return;
    browser_pane_ = new QDockWidget(this);
    // Qt's saved main window state identifies dock widgets by object name, so this name must stay
    // the same for stored layouts to find the pane.
    browser_pane_->setObjectName(QStringLiteral("pane%1").arg(GEDIT_BROWSER_PANE));
    browser_pane_->setMinimumSize(graph_dpi_x(130), graph_dpi_y(120));
    // With dockable off the pane can neither float nor move elsewhere.
    browser_pane_->setFeatures(m_dockable ? QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                                QDockWidget::DockWidgetFloatable
                                          : QDockWidget::DockWidgetClosable);
    if (!m_dockable)
        browser_pane_->setAllowedAreas(Qt::LeftDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, browser_pane_);
    browser_ = new GraphBrowser(this, browser_pane_);
    browser_pane_->setWidget(browser_);
    // Hidden before the default layout is saved, so that layout records the pane as hidden.
    // SetEditMode has to allow for this when it loads it.
    browser_pane_->hide();
    // The layout as the frame builds it.
    CGraphPrefManager::Instance().SaveDefaultLayout(this);
}

// A pane never built counts as closed. isHidden is used because it reports an explicit hide; a
// pane that is merely off screen because its frame is not shown still counts as open.
bool GraphFrame::browserPaneClosed() const { return !browser_pane_ || browser_pane_->isHidden(); }

// Arranges the panes and bars for the mode given. It does not set m_bEditing, which
// graph_editor_start_stop changes before calling it.
void GraphFrame::SetEditMode(int editing, int saveLayout)
{
    CGraphPrefManager &m = CGraphPrefManager::Instance();
    if (editing) {
        const bool fresh = browser_pane_ == nullptr;
        ensureBrowserPane();
        browser_pane_->show();
        // The first time the pane is built the default layout is taken without trying the stored
        // one. Later entries use the stored layout and fall back to the default when it does not
        // load.
        if (fresh || !m.LoadLayout(this))
            m.LoadDefaultLayout(this);
        // Set again because the features given in ensureBrowserPane date from when the pane was
        // built, and a loaded layout may have left it floating, which is undone below when docking
        // is off.
        browser_pane_->setFeatures(m_dockable ? QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                                    QDockWidget::DockWidgetFloatable
                                              : QDockWidget::DockWidgetClosable);
        if (!m_dockable && browser_pane_->isFloating())
            browser_pane_->setFloating(false);
        // The guides: a pane dragged over the frame shows where it would
        // dock, as the main window's panes do, while "dockingguides" is on.
        QMainWindow::DockOptions o = dockOptions();
        o.setFlag(QMainWindow::AnimatedDocks, host_pref_windows().dockingguides && m_dockable);
        setDockOptions(o);
        // The default layout was saved with the pane hidden, so loading it on the first entry can
        // hide the pane again. On later entries a pane hidden by the layout stays hidden, and the
        // browser is then not synchronised.
        if (browser_pane_->isHidden() && fresh)
            browser_pane_->show();
        if (GraphView *v = GetActiveGraphView())
            if (!browserPaneClosed())
                v->SyncBrowser(1, 1);
    } else {
        // The layout is saved before the pane is closed, so what is stored is the editing
        // arrangement and not the one left behind for viewing.
        if (saveLayout && browser_pane_)
            m.SaveLayout(this);
        if (browser_pane_)
            browser_pane_->close();
    }
    toolModesBar()->setVisible(editing != 0);
    objectBar()->setVisible(editing != 0);
    SetObjectBrowserCaption();
}

void GraphFrame::ShowObjectBrowser(int show)
{
    if (!show) {
        if (browser_pane_)
            browser_pane_->close();
        return;
    }
    // The pane may not exist yet, so it is built before it is shown. The browser is then brought
    // in line with the active view, as nothing here keeps it current while it is closed.
    ensureBrowserPane();
    browser_pane_->show();
    if (GraphView *v = GetActiveGraphView())
        v->SyncBrowser(1, 1);
}

void GraphFrame::browserReset(const QString &graph)
{
    if (browser_)
        browser_->ResetRoot(graph);
}

// Turns a stream of resize steps into one start and one end. Each step restarts the single-shot
// timer, so steps at 0, 100 and 200 ms end once, at about 450 ms.
void GraphFrame::sizeMoveStep(const QSize &before)
{
    if (!size_moving_) {
        size_moving_ = true;
        // The size the frame had before this step: the first resize of a
        // move has already changed size(), and the end compares with it.
        size_at_move_ = before;
        if (GraphView *v = GetActiveGraphView())
            if (graphChildren() > 0)
                v->SetStretch(1);
    }
    if (!size_move_timer_) {
        size_move_timer_ = new QTimer(this);
        size_move_timer_->setSingleShot(true);
        connect(size_move_timer_, &QTimer::timeout, this, &GraphFrame::sizeMoveEnded);
    }
    size_move_timer_->start(SIZE_MOVE_SETTLE_MS);
}

void GraphFrame::sizeMoveEnded()
{
    // Cleared first so that the next step counts as the start of a new move and records a new
    // starting size.
    size_moving_ = false;
    GraphView *v = GetActiveGraphView();
    if (v)
        v->SetStretch(0);
    if (graphChildren() <= 0)
        return;
    if (GraphChild *c = activeChild())
        c->SetSizeNotify(1);
    // Compares the end with the start, not with the steps between. A frame dragged from 800 to 900
    // wide and back before the timer fires needs no new rendering, and neither does one that was
    // only moved.
    if (size() != size_at_move_) {
        if (v)
            v->SetRenderPending(1);
        for (QWidget *w : findChildren<QWidget *>())
            w->update();
        // The preferences are saved from here only while viewing; a resize during editing does not
        // trigger it.
        if (!m_bEditing)
            CGraphPrefManager::Instance().Save();
    }
}

graph_editor_state graph_editor_state_of(const gr_device *dev)
{
    // Without a device the result has all flags false and both texts empty, so callers need no
    // test for null.
    graph_editor_state st;
    if (!dev)
        return st;
    st.recording = host_graph_editor_recording(dev);
    st.undo = host_graph_editor_undo_ok(dev);
    st.redo = host_graph_editor_redo_ok(dev);
    st.undo_text = host_graph_editor_undo_label(dev);
    st.redo_text = host_graph_editor_redo_label(dev);
    return st;
}

// The recorder keeps the last recording; the frame's placement reads and
// writes it through these.
const std::string &graph_last_recording() { return graph_recorder_last().text; }
int graph_last_recording_index() { return graph_recorder_last().index; }
// Name and index are replaced together in the recorder's shared entry, so readers in every frame
// see a matching pair.
void graph_set_last_recording(const std::string &name, int index)
{
    graph_recorder_last() = {name, index};
}

// True means that the id belongs here, not that something was done. The browser command, for
// instance, is taken but ignored while the frame is not editing.
bool graph_edit_mode_command(GraphFrame *frame, int id)
{
    if (id == GRAPH_CMD_START_EDITOR) {
        graph_start_stop_editor_fn(frame);
        return true;
    }
    if (id == GEDIT_CMD_BROWSER) {
        if (frame->m_bEditing)
            frame->ShowObjectBrowser(frame->browserPaneClosed() ? 1 : 0);
        return true;
    }
    if (id == GEDIT_CMD_CUSTOMIZE) {
        frame->customizeBars();
        return true;
    }
    if (id >= GEDIT_CMD_RECORDING_FIRST && id <= GEDIT_CMD_RECORDING_LAST) {
        // The id carries the position in the list: 36003 is entry 3, the fourth recording. The
        // range of ids is wider than the list may be, so an entry past its end is taken without
        // effect.
        const int entry = id - GEDIT_CMD_RECORDING_FIRST;
        gr_device *dev = frame->activeDevice();
        const graph_recordings_list &list = graph_recordings();
        if (!dev || entry >= (int)list.paths.size())
            return true;
        // A path no command line can carry is refused with a message.
        if (!graph_play_recording(frame, dev, list.paths[entry]))
            return true;
        // Remembered only once the playback was accepted, so a refused path does not replace the
        // last recording.
        graph_set_last_recording(list.names[entry], entry);
        return true;
    }
    return false;
}

bool graph_edit_mode_update(GraphFrame *frame, int id, bool bar_control, graph_cmd_ui *ui)
{
    if (id == GRAPH_CMD_START_EDITOR) {
        // The Stop text and the check mark need both edit mode and at least one graph. An editing
        // frame without graphs shows the Start text, disabled.
        const bool has = frame->graphChildren() > 0;
        ui->enabled = has;
        const bool stop = frame->m_bEditing && has;
        ui->checked = stop;
        ui->has_text = true;
        ui->text = ui->tooltip = text_of("menu", stop ? "FILE_STOP_GRAPH_EDITOR" : "FILE_START_GRAPH_EDITOR");
        // The File menu's item reads the same: Stop while editing.
        if (!bar_control)
            ui->menu_text = ui->text;
        return true;
    }
    if (id == GEDIT_CMD_BROWSER) {
        ui->enabled = frame->m_bEditing != 0;
        // The text names what the next choice does while the check mark shows the present state,
        // so both come from this one value and cannot disagree.
        const bool shown = frame->m_bEditing && !frame->browserPaneClosed();
        ui->checked = shown;
        ui->has_text = true;
        ui->text = ui->tooltip =
            text_of("menu", shown ? "GRAPHEDITOR_GRAPH_HIDEOBJECTBROWSER" : "GRAPHEDITOR_GRAPH_SHOWOBJECTBROWSER");
        // The Tools menu's item says what choosing it does.
        if (!bar_control)
            ui->menu_text = ui->text;
        return true;
    }
    return false;
}
