// The graph view: painting the device's back buffer with the overlays, the
// context menu and its extra items, the object browser, the window
// commands and the keys of the graph window.
#include "ui/graph/graph_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPalette>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "include/korva/host/session.h"
#include "include/korva/host/wdlg.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/graph/gedit_command_ids.h"
#include "ui/graph/gedit_state.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_document.h"
#include "ui/graph/graph_print_dialog.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

void (*graph_prefs_dialog_hook)(gr_device *dev, QWidget *owner) = nullptr;

namespace {

// Kept in creation order: the constructor appends and the destructor removes. The pointers don't
// own the views.
std::vector<GraphView *> live_views;
// One flag for the whole program, so a dialog open for one graph also blocks a request from
// another.
bool prefs_open = false;

// The Object menu commands the first ten extra items stand for.
const int object_menu_commands[10] = {GEDIT_CMD_HIDE_SHOW,       GEDIT_CMD_DELETE,
                                      GEDIT_CMD_LOCK_OBJECT,     GEDIT_CMD_UNLOCK_ALL,
                                      GEDIT_CMD_LOCK_POSITION,   GEDIT_CMD_OBJECT_PROPERTIES,
                                      GEDIT_CMD_OBS_PROPERTIES,  GEDIT_CMD_SPECIFIC_PROPERTIES,
                                      GEDIT_CMD_TICK_PROPERTIES, GEDIT_CMD_ADD_TICK};

// Selection kind code to the toolbar resource of its properties.
const int toolbar_of_kind[31] = {212, 208, 216, 209, 223, 222, 232, 210, 204, 211, 217, 246, 228, 233, 227, 229,
                                 224, 226, 231, 230, 240, 241, 242, 243, 244, 248, 245, 247, 225, 213, 214};

// Read from the palette at each call, so a changed palette shows at the next paint.
QColor workspace_colour() { return QApplication::palette().color(QPalette::Dark); }

}  // namespace

GraphFrameLink *graph_frame_of(const QWidget *w)
{
    // The walk starts at the parent, so w itself is never the answer. dynamic_cast is needed
    // because GraphFrameLink is no QObject and qobject_cast can't find it.
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *f = dynamic_cast<GraphFrameLink *>(p))
            return f;
    return nullptr;
}

int graph_object_toolbar_resource(int kind_code)
{
    // Entry 0 and a code outside the table both give 212: kind 3 gives 209, kind 30 gives 214,
    // kind 31 falls back to 212.
    return kind_code >= 1 && kind_code <= 30 ? toolbar_of_kind[kind_code] : 212;
}

int graph_object_menu_command(int index) { return index >= 0 && index < 10 ? object_menu_commands[index] : -1; }

bool graph_prefs_dialog_open() { return prefs_open; }

void graph_show_preferences(gr_device *dev, QWidget *owner)
{
    // The flag is up only while the hook runs, so the hook has to return after the dialog has
    // closed for the guard to cover the dialog's whole life.
    if (!dev || prefs_open || !graph_prefs_dialog_hook)
        return;
    prefs_open = true;
    graph_prefs_dialog_hook(dev, owner);
    prefs_open = false;
}

GraphView::GraphView(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the widget before a paint, so paintGraph has to lay the workspace colour
    // under the picture itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without a focus policy no key event would arrive here, and focusInEvent could not bring the
    // editor to this graph.
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // The hover cursor of the editor follows the pointer without a button.
    setMouseTracking(true);
    live_views.push_back(this);
}

GraphView::~GraphView()
{
    // The view leaves the list first, so ofDevice and liveViews can't return it while the rest of
    // the destructor runs.
    live_views.erase(std::remove(live_views.begin(), live_views.end(), this), live_views.end());
    // The frame's browser name is blanked so that SyncBrowser doesn't take a later graph of the
    // same name for one already shown.
    GraphFrameLink *frame = GetGraphEditor();
    if (frame)
        frame->setBrowserGraph(QString());
    // The view owns its device: it goes with the window.
    if (gr_device *d = dev_) {
        // Both links are cut before the free: dev_ here and the device's pointer to the view. Code
        // run by the free then finds no half-destroyed view through either of them.
        dev_ = nullptr;
        host_graph_set_view(d, nullptr);
        host_graph_free(d);
    }
    // The last graph has gone: the frame leaves edit mode.
    if (frame && frame->graphChildren() == 0 && frame->graphEditing())
        frame->frameCommand(GRAPH_CMD_START_EDITOR);
    items_.clear();
}

// A replaced device is only unlinked, not freed; whoever replaces it has to see to it. The
// destructor frees just the device held last. Giving the same device again merely renews its link.
void GraphView::SetDevice(gr_device *dev)
{
    if (dev_ && dev_ != dev)
        host_graph_set_view(dev_, nullptr);
    dev_ = dev;
    if (dev)
        host_graph_set_view(dev, this);
}

// With dev_ null the destructor has nothing to free, which leaves the device to the caller. The
// update brings a paint that fills the view with the workspace colour.
void GraphView::DetachDevice()
{
    if (dev_)
        host_graph_set_view(dev_, nullptr);
    dev_ = nullptr;
    update();
}

GraphFrameLink *GraphView::GetGraphEditor()
{
    // Looked up afresh at each call, so the answer stays right after the view has moved to another
    // parent.
    frame_ = graph_frame_of(this);
    return frame_;
}

int GraphView::GetDeviceToolMode() const { return dev_ ? host_graph_editor_mode(dev_) : 0; }

void GraphView::SetDeviceToolMode(int mode)
{
    if (dev_)
        host_graph_editor_set_mode(dev_, mode);
}

QString GraphView::GetGraphName() const { return dev_ ? QString::fromUtf8(host_graph_name(dev_)) : QString(); }

std::vector<GraphView *> GraphView::liveViews()
{
    std::vector<GraphView *> v = live_views;
    // A view without a device counts as 0 and sinks to the end: sequences 5, none, 9 come out as
    // 9, 5, none. Equal numbers keep their creation order.
    std::stable_sort(v.begin(), v.end(), [](GraphView *a, GraphView *b) {
        const uint64_t sa = a->dev_ ? host_graph_shown_seq(a->dev_) : 0;
        const uint64_t sb = b->dev_ ? host_graph_shown_seq(b->dev_) : 0;
        return sa > sb;
    });
    return v;
}

GraphView *GraphView::ofDevice(const gr_device *dev)
{
    // The test of dev matters because a detached view holds null too, and a null argument would
    // otherwise match it.
    for (GraphView *v : live_views)
        if (dev && v->dev_ == dev)
            return v;
    return nullptr;
}

// The image borrows the device's pixels, so it is good only until the back buffer is remade or
// freed. Fetch it again after a render and don't keep it.
QImage GraphView::backBufferImage() const
{
    unsigned char *data = nullptr;
    int w = 0, h = 0, stride = 0;
    if (!dev_ || !host_graph_backbuffer_pixels(dev_, &data, &w, &h, &stride))
        return QImage();
    // Cairo's ARGB32 is premultiplied in native order, as Qt's is.
    return QImage(data, w, h, stride, QImage::Format_ARGB32_Premultiplied);
}

bool GraphView::activeOrSelected() const
{
    if (dev_ && host_graph_active(1) == dev_)
        return true;
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
            // currentSubWindow still names the chosen child while the frame itself is inactive,
            // when activeSubWindow may be null.
            QMdiArea *area = sub->mdiArea();
            return area && area->currentSubWindow() == sub;
        }
    return isVisible();
}

// Brings the back buffer to the view's size, replays the drawing into it, then clears both
// requests for a render. The device may be gone on return, so a caller has to test dev_ again.
void GraphView::RenderNow()
{
    if (!dev_)
        return;
    // A view of no width or height still asks for a buffer of at least 1 by 1.
    const int w = std::max(1, width()), h = std::max(1, height());
    gr_device *dev = dev_;
    // On failure both render requests stay set, so a later paint tries again.
    if (!host_graph_backbuffer(dev, w, h))
        return;
    host_graph_set_rendered(dev);
    ++render_count_;
    host_graph_render(dev);
    render_pending_ = 0;
    host_graph_set_must_rerender(dev, 0);
    // A close asked while the graph was drawn runs now (the device may be
    // freed, and the view detached from it).
    host_graph_close_pending(dev);
}

// The order of the tests decides what is shown: a plain copy, an empty workspace, a stretched
// picture, or the finished graph, rendered first if need be and then covered by the editing
// feedback.
void GraphView::paintGraph(QPainter &p, const QRect &update_rect, int overlay)
{
    if (!dev_ || host_graph_paint_suspended(dev_))
        return;
    // An empty rectangle stands for the whole view.
    const QRect r = update_rect.isEmpty() ? rect() : update_rect;
    // An update this thin draws nothing.
    if (r.width() < 3 || r.height() < 3)
        return;
    const QColor brush = workspace_colour();
    // Tested before the page-done check, since a copy has to show a half-drawn page, and before
    // the render tests, since it must not start one.
    if (blitting_) {
        // The picture as the drawing has left it so far.
        const QImage now = backBufferImage();
        p.fillRect(r, brush);
        if (!now.isNull()) p.drawImage(r.topLeft(), now, r);
        return;
    }
    // An ordinary paint of an unfinished page shows only the workspace; the partial picture
    // appears through blitNow.
    if (!host_graph_page_done(dev_) && !host_graph_replaying(dev_)) {
        p.fillRect(r, brush);
        return;
    }
    QImage img = backBufferImage();
    if (stretch_ && !img.isNull()) {
        // While the frame is moved or sized the picture is stretched, not
        // rendered again.
        p.drawImage(rect(), img);
        return;
    }
    const bool wrong_size = img.isNull() || img.width() != width() || img.height() != height();
    // A missing picture or the device's flag forces a render in any view, while a pending request
    // or a wrong size counts only for the active one. With a 640 by 480 buffer in an 800 by 600
    // view, an active view renders again; an inactive one shows the old picture unscaled with a
    // margin. During a replay the size alone starts no second render.
    if (img.isNull() || host_graph_must_rerender(dev_) || (render_pending_ && activeOrSelected()) ||
        (wrong_size && activeOrSelected() && !host_graph_replaying(dev_))) {
        RenderNow();
        // The render may have run a pending close and so detached the device.
        if (!dev_)
            return;
        // The earlier image wraps the pixels of the buffer before the render, so it has to be
        // fetched anew.
        img = backBufferImage();
    }
    // Filled first because a picture smaller than the view leaves part of the rectangle bare.
    p.fillRect(r, brush);
    if (!img.isNull())
        p.drawImage(r.topLeft(), img, r);
    // In edit mode the selection's feedback and the gesture's overlay go
    // over the graph.
    GraphFrameLink *frame = GetGraphEditor();
    if (!frame || !frame->graphEditing())
        return;
    const gedit_space s = gedit_space_of(dev_, std::max(1, width()), std::max(1, height()));
    const gedit_selection sel = gedit_selection_of(dev_);
    // The selection goes before the overlay: this call loads grid_, which the overlay is then
    // given.
    feedback_ = gedit_draw_selection(p, s, sel, gedit_dragging(dev_), gedit_plot_of(dev_), grid_);
    if (overlay) {
        gedit_pointer ptr;
        ptr.down = gesture_.down;
        ptr.last_move = gesture_.last_move;
        ptr.corner = gesture_.corner;
        ptr.shift = gesture_.shift_held != 0;
        const gedit_feedback_stats o = gedit_draw_overlay(p, overlay, s, sel, ptr, grid_);
        // Only these three values come from the overlay; the others in feedback_ stay as the
        // selection's drawing set them.
        feedback_.line_from = o.line_from;
        feedback_.line_to = o.line_to;
        feedback_.cell_edge = o.cell_edge;
    }
}

void GraphView::paintOverlayNow(int kind)
{
    // repaint() paints before it returns, so paintEvent sees the kind set here. With it back at 0,
    // the next ordinary paint draws the graph without the overlay and so wipes it.
    gesture_.overlay = kind;
    repaint();
    gesture_.overlay = 0;
}

void GraphView::blitNow()
{
    // A copy asked while the view paints (its own render replays the
    // drawing's updates) is the paint's to show.
    if (!dev_ || in_paint_)
        return;
    // A finished drawing made at the view's size needs no render of its own.
    const QImage img = backBufferImage();
    // An unfinished page or one of another size keeps its pending render, which a later ordinary
    // paint carries out.
    if (host_graph_page_done(dev_) && !host_graph_replaying(dev_) && !img.isNull() && img.size() == size())
        render_pending_ = 0;
    // The flag holds just for this one synchronous paint; left set, it would keep paintGraph from
    // ever rendering.
    blitting_ = true;
    repaint();
    blitting_ = false;
}

void GraphView::paintEvent(QPaintEvent *e)
{
    if (!dev_) {
        QPainter p(this);
        p.fillRect(e->rect(), workspace_colour());
        return;
    }
    {
        // While this is set blitNow returns at once, so updates replayed by the render can't start
        // a paint inside this one.
        in_paint_ = true;
        QPainter p(this);
        paintGraph(p, e->rect(), gesture_.overlay);
        in_paint_ = false;
    }
    // Called after the painter's block has ended, because it may send a command to the kernel,
    // which should not run with a painter open on the view.
    SyncBrowser(0, 0);
}

// Returns false for an id that is neither listed nor in the range of the extra menu items, so the
// caller can tell that nothing was done.
bool GraphView::OnCommand(int id)
{
    if (!dev_)
        return false;
    gr_device *dev = dev_;
    switch (id) {
    case GRAPH_CMD_SAVE:
        win_export_dialog(dev, false, window());
        return true;
    case GRAPH_CMD_SAVE_AS:
        win_export_dialog(dev, true, window());
        return true;
    case GRAPH_CMD_COPY:
        host_graph_copy(dev);
        return true;
    case GRAPH_CMD_PRINT:
        graph_print_with_dialog(dev, window());
        return true;
    case GRAPH_CMD_SYS_PREFERENCES:
        graph_show_preferences(dev, this);
        return true;
    case GRAPH_CMD_REDRAW_BROWSER:
        RedrawAndSyncBrowser();
        return true;
    case GRAPH_CMD_OBJECT_TOOLBAR:
        LoadObjectToolbar();
        return true;
    case GRAPH_CMD_PICK_CORNER:
        PickDragCorner();
        return true;
    default:
        if (id >= GRAPH_CMD_MENU_FIRST && id <= GRAPH_CMD_MENU_LAST) {
            RunMenuItem(id);
            return true;
        }
        return false;
    }
}

void GraphView::RedrawAndSyncBrowser()
{
    // The flag makes the paint below render even when this view is not the active one.
    if (dev_)
        host_graph_set_must_rerender(dev_, 1);
    repaint();
    // The paint normally does this already, and the call then finds nothing pending. A hidden view
    // gets no paint, so it is asked again here.
    SyncBrowser(0, 0);
}

void GraphView::LoadObjectToolbar()
{
    GraphFrameLink *frame = GetGraphEditor();
    if (!dev_ || !frame)
        return;
    // The selection's kind, as the editor bridge stored it.
    const int kind = host_graph_editor_toolbar_kind(dev_);
    frame->loadObjectToolbar(graph_object_toolbar_resource(kind), kind);
}

void GraphView::PickDragCorner() { gedit_pick_drag_corner(this); }

QMenu *GraphView::buildBaseMenu()
{
    auto *menu = new QMenu(this);
    auto add = [menu](const char *key, int id) {
        // Each action carries its command id as data, which the callers read back after exec().
        QAction *a = menu->addAction(gui_text_menu(key));
        a->setData(id);
    };
    GraphFrameLink *frame = GetGraphEditor();
    if (frame && frame->graphEditing()) {
        // In edit mode this is the sole entry.
        add("FILE_START_GRAPH_EDITOR", GRAPH_CMD_START_EDITOR);
        return menu;
    }
    add("FILE_SAVEAS", GRAPH_CMD_FILE_SAVE_AS);
    add("EDIT_COPY", GRAPH_CMD_COPY);
    menu->addSeparator();
    add("FILE_START_GRAPH_EDITOR", GRAPH_CMD_START_EDITOR);
    menu->addSeparator();
    add("EDIT_PREFERENCES", GRAPH_CMD_SYS_PREFERENCES);
    menu->addSeparator();
    add("FILE_PRINT", GRAPH_CMD_PRINT);
    return menu;
}

namespace {

// A command of the graph's menu: to the frame, which routes the view's
// own commands back to it; without a frame the view runs them itself.
void menu_command(GraphView *v, int id)
{
    if (GraphFrameLink *frame = v->GetGraphEditor()) {
        frame->frameCommand(id);
        return;
    }
    // OnCommand has no case for the frame's Save As id, so it is turned into the view's own.
    v->OnCommand(id == GRAPH_CMD_FILE_SAVE_AS ? GRAPH_CMD_SAVE_AS : id);
}

}  // namespace

void GraphView::contextMenuEvent(QContextMenuEvent *e)
{
    GraphFrameLink *frame = GetGraphEditor();
    if (!dev_ || (frame && frame->graphEditing())) {
        // In edit mode a right click is the graph object's to answer.
        e->accept();
        return;
    }
    QPointer<GraphView> self(this);
    QMenu *menu = buildBaseMenu();
    QAction *chosen = menu->exec(e->globalPos());
    // A menu closed without a choice gives 0, and no command is sent.
    const int id = chosen ? chosen->data().toInt() : 0;
    delete menu;
    if (!self)
        return;
    // (-1, -1) means no point, so ShowContextMenu does nothing until a new one is set.
    context_point_ = QPoint(-1, -1);
    if (id)
        menu_command(this, id);
}

void GraphView::ClearMenuItems() { items_.clear(); }

void GraphView::AddMenuItem(int index, const char *key, const char *kind, const char *command)
{
    graph_menu_item it;
    it.index = index;
    // Ids follow the order of adding, not index: the third item gets GRAPH_CMD_MENU_FIRST + 2.
    // ClearMenuItems starts the count again.
    it.menu_id = GRAPH_CMD_MENU_FIRST + static_cast<int>(items_.size());
    it.text = gui_text_menu(key ? key : "");
    it.kind = QString::fromUtf8(kind ? kind : "");
    it.command = QString::fromUtf8(command ? command : "");
    it.object_command = graph_object_menu_command(index);
    items_.push_back(it);
}

void GraphView::RunMenuItem(int menu_id)
{
    // The items are dropped before the commands go: a command may add new
    // items of its own.
    std::vector<graph_menu_item> items;
    // The list is emptied even when no item matches. An item whose kind is not CMD sends nothing.
    items.swap(items_);
    for (const graph_menu_item &it : items)
        if (it.menu_id == menu_id && it.kind == QLatin1String("CMD"))
            graph_send_hidden(it.command.toStdString());
}

// Needs a point set beforehand, in the view's own coordinates, and uses it up. Unlike the
// right-click menu it also offers the items added through AddMenuItem.
void GraphView::ShowContextMenu()
{
    if (!dev_ || !HasContextPoint())
        return;
    QPointer<GraphView> self(this);
    QMenu *menu = buildBaseMenu();
    if (!items_.empty()) {
        menu->addSeparator();
        for (const graph_menu_item &it : items_)
            menu->addAction(it.text)->setData(it.menu_id);
    }
    QAction *chosen = menu->exec(mapToGlobal(context_point_));
    const int id = chosen ? chosen->data().toInt() : 0;
    delete menu;
    if (!self)
        return;
    context_point_ = QPoint(-1, -1);
    // Extra items run here directly; the other commands take the way through the frame, if there
    // is one.
    if (id >= GRAPH_CMD_MENU_FIRST && id <= GRAPH_CMD_MENU_LAST)
        RunMenuItem(id);
    else if (id)
        menu_command(this, id);
}

void GraphView::SyncBrowser(int force_rebuild, int force)
{
    GraphFrameLink *frame = GetGraphEditor();
    // A request waits in browser_refresh_pending_ until a paint or a forced call finds the
    // conditions met. force passes over both the missing request and the edit-mode test below.
    if (!(browser_refresh_pending_ || force) || !dev_ || !frame)
        return;
    if (!frame->graphEditing() && !force)
        return;
    QMdiArea *area = frame->graphArea();
    QMdiSubWindow *mine = nullptr;
    for (QWidget *p = parentWidget(); p && !mine; p = p->parentWidget())
        mine = qobject_cast<QMdiSubWindow *>(p);
    // Only the active child may fill the browser, or a background graph's paint would take it
    // over.
    if (!area || !mine || area->activeSubWindow() != mine)
        return;
    const QString name = GetGraphName();
    // If the browser already shows this graph the request stays pending, and only force_rebuild
    // fills it again.
    if (!force_rebuild && name == frame->browserGraph())
        return;
    // The browser is emptied before the command that fills it goes out, and the name is recorded
    // last.
    frame->browserReset(name);
    graph_send_hidden(graph_member_line(host_graph_name(dev_), "BrowserOpen"));
    frame->setBrowserGraph(name);
    browser_refresh_pending_ = 0;
}

void GraphView::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    GraphFrameLink *frame = GetGraphEditor();
    if (!frame || !frame->graphEditing())
        return;
    // Only noted here; the next paint or SyncBrowser call does the work.
    browser_refresh_pending_ = 1;
    QMdiArea *area = frame->graphArea();
    // The editor follows the area's active child, which need not be the view that got the focus.
    auto *child = area ? qobject_cast<GraphChild *>(area->activeSubWindow()) : nullptr;
    GraphView *v = child ? child->view() : nullptr;
    if (!v || !v->dev_)
        return;
    // Without this test each return of the focus would open the editor again on the same graph.
    if (graph_edit_graph() == host_graph_name(v->dev_))
        return;
    graph_send_hidden(graph_member_line(host_graph_name(v->dev_), "OpenEditor"));
}

void GraphView::mousePressEvent(QMouseEvent *e)
{
    if (!dev_)
        return;
    // A press brings the window to the top and gives it the focus.
    update();
    if (GraphFrameLink *frame = GetGraphEditor())
        if (QMdiArea *area = frame->graphArea())
            for (QWidget *p = parentWidget(); p; p = p->parentWidget())
                if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
                    // The child is activated before the focus and the gesture, because
                    // focusInEvent opens the editor for whichever child is active.
                    area->setActiveSubWindow(sub);
                    break;
                }
    setFocus(Qt::MouseFocusReason);
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    if (e->button() == Qt::LeftButton)
        gedit_left_down(this, e->position().toPoint(), shift);
    else if (e->button() == Qt::RightButton)
        gedit_right_down(this, e->position().toPoint());
    QWidget::mousePressEvent(e);
}

void GraphView::mouseMoveEvent(QMouseEvent *e)
{
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    // The left button counts 1 and Shift 4, so a drag with Shift held gives 5 and a plain hover 0.
    const int flags = ((e->buttons() & Qt::LeftButton) ? 1 : 0) | (shift ? 4 : 0);
    gedit_mouse_move(this, e->position().toPoint(), shift, flags);
}

void GraphView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        gedit_left_up(this, e->position().toPoint(), (e->modifiers() & Qt::ShiftModifier) != 0);
}

void GraphView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        gedit_double_click(this);
}

void GraphView::keyReleaseEvent(QKeyEvent *e)
{
    // Releases made by auto-repeat are kept from the editor, so a held key ends once, when it is
    // really let go.
    if (dev_ && !e->isAutoRepeat() && gedit_key_up(this, e))
        return;
    QWidget::keyReleaseEvent(e);
}

void GraphView::timerEvent(QTimerEvent *e)
{
    // A timer field of 0 means no timer runs; the second test keeps it from matching.
    if (e->timerId() == gesture_.drag_timer && gesture_.drag_timer) {
        // A tick carries no mouse event, so the pointer and the Shift key are read as they are
        // now.
        gedit_drag_tick(this, mapFromGlobal(QCursor::pos()),
                        (QApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0);
        return;
    }
    if (e->timerId() == gesture_.busy_timer && gesture_.busy_timer) {
        gedit_busy_tick(this, host_session_busy());
        return;
    }
    QWidget::timerEvent(e);
}

bool GraphView::shortcutKey(QKeyEvent *e)
{
    // Without Ctrl no key is a shortcut here, and it goes on to the editor.
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    if (!ctrl)
        return false;
    GraphFrameLink *frame = GetGraphEditor();
    QMdiArea *area = frame ? frame->graphArea() : nullptr;
    // In edit mode these keys are not taken, so keyPressEvent offers them to the editor.
    if ((e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) && area && !frame->graphEditing()) {
        if (e->key() == Qt::Key_PageUp)
            area->activatePreviousSubWindow();
        else
            area->activateNextSubWindow();
        // The focus moves to the newly active graph, so that the next such key press arrives
        // there.
        if (auto *child = qobject_cast<GraphChild *>(area->activeSubWindow()))
            if (child->view())
                child->view()->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (e->key() == Qt::Key_F4) {
        GraphChild *child = nullptr;
        if (area)
            child = qobject_cast<GraphChild *>(area->activeSubWindow());
        // Without an active child in the area, the one holding this view is closed instead.
        for (QWidget *p = parentWidget(); p && !child; p = p->parentWidget())
            child = qobject_cast<GraphChild *>(p);
        if (child)
            child->close();
        // The key counts as handled even when no child was found, so it never reaches the editor
        // or the Command window.
        return true;
    }
    return false;
}

void GraphView::keyPressEvent(QKeyEvent *e)
{
    if (!dev_) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Shortcuts come first, then the editor; only a key that both refuse is passed on as typing.
    if (shortcutKey(e))
        return;
    if (gedit_key_down(this, e))
        return;
    // Typed characters go to the Command window, with their repeat count,
    // unless a programmed dialog is on the screen.
    if (e->text().isEmpty() || host_wdlg_state().on_screen)
        return;
    // The edit control itself: the focus moves to it only once its window
    // has been activated, which the window system does later.
    gui_focus_command_window();
    QWidget *target = gui_command_window_edit();
    // Sending the key to this view would bring it straight back into this handler.
    if (!target || target == this)
        return;
    QKeyEvent copy(QEvent::KeyPress, e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
    QApplication::sendEvent(target, &copy);
}
