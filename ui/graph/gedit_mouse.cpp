// The graph view's editing gestures: presses, drags, releases, double and
// right clicks, the drag timer, the busy watchdog and the arrow keys.
#include "ui/graph/gedit_mouse.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <cmath>

#include "include/korva/host/gedi_host.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "include/korva/host/session.h"
#include "ui/graph/gedit_state.h"
#include "ui/graph/gedit_tools_frame.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/graph/graph_view.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_windows.h"

// A variable and not a constant, so the program can replace the contact that gedit_busy_tick puts
// into its message.
std::string gedit_support_address = "support@korva.example";

namespace {

// The gestures that need edit mode all ask here. It takes a device, a frame and that frame being
// in edit mode; a view lacking any of them is treated as viewing.
bool editing(GraphView *v)
{
    GraphFrameLink *frame = v->GetGraphEditor();
    return v->GetDevice() && frame && frame->graphEditing();
}

Qt::CursorShape constraint_cursor(int constraint)
{
    switch (constraint) {
    case 2: return Qt::SizeHorCursor;
    case 3: return Qt::SizeVerCursor;
    default: return Qt::SizeAllCursor;
    }
}

// Sets the cursor; true when it changed.
bool set_cursor(GraphView *v, Qt::CursorShape c)
{
    if (v->cursor().shape() == c)
        return false;
    v->setCursor(c);
    return true;
}

// Never less than 1, so the geometry helpers are not handed a zero size by a view that has not
// been laid out yet.
int view_w(GraphView *v) { return std::max(1, v->width()); }
int view_h(GraphView *v) { return std::max(1, v->height()); }

// The pointer clamped into the drawing, then kept so that a moved
// selection stays inside it.
QPoint clamp_point(GraphView *v, QPoint p)
{
    gr_device *dev = v->GetDevice();
    // The right and bottom limits are themselves allowed positions. A pointer at x = -5 becomes 0,
    // and one beyond s.right becomes s.right, before the selection is taken into account.
    const gedit_space s = gedit_space_of(dev, view_w(v), view_h(v));
    p.setX(std::max(0, std::min(p.x(), s.right)));
    p.setY(std::max(0, std::min(p.y(), s.bottom)));
    return gedit_keep_inside(s, gedit_selection_of(dev), v->gesture().corner, v->gesture().down, p);
}

void kill_drag_timer(GraphView *v)
{
    gedit_gesture &g = v->gesture();
    // Zero stands for no timer. Resetting the id lets gedit_left_down start a new one and makes a
    // second call harmless.
    if (g.drag_timer)
        v->killTimer(g.drag_timer);
    g.drag_timer = 0;
}

void left_click(GraphView *v, QPoint p)
{
    gui_graph_left_click(v->GetDevice(), p.x(), p.y());
}

void button_up(GraphView *v, QPoint p, bool now)
{
    gui_graph_button_up(v->GetDevice(), p.x(), p.y(), now ? 1 : 0);
}

}  // namespace

std::string gedit_line_double_click(const char *graph) { return graph_member_line(graph, "DoubleClick"); }

// Opens a gesture. The press leaves its state in the view's gesture record: pressed_inside, the
// press point, captured for a drag that may follow, and click_pending for a click not yet sent.
// gedit_mouse_move and gedit_left_up decide from these what the press turns into.
void gedit_left_down(GraphView *v, QPoint p, bool shift)
{
    if (!editing(v))
        return;
    gr_device *dev = v->GetDevice();
    gedit_gesture &g = v->gesture();
    // Cleared at the start because gedit_left_up itself resets it only on its uncaptured path, and
    // a flag left on would make this press a drag from its first move.
    gedit_set_dragging(dev, 0);
    g.corner = GEDIT_CORNER_NONE;
    const gedit_space s = gedit_space_of(dev, view_w(v), view_h(v));
    if (p.x() < 0 || p.x() > s.right || p.y() < 0 || p.y() > s.bottom) {
        // The matching release looks at this flag first and is dropped, so a press outside the
        // drawing sends nothing at all.
        g.pressed_inside = 0;
        return;
    }
    g.pressed_inside = 1;
    gedit_set_button_down(dev, 1);
    const int tool = gedit_selection_of(dev).tool;
    // Only these two tools react to Shift during a drag, so only they need the timer that notices
    // the key changing while the mouse rests.
    if (tool == 1 || tool == 3) {
        g.shift_held = shift ? 1 : 0;
        if (!g.drag_timer)
            g.drag_timer = v->startTimer(100);
        // One tick at once, as the timer's first.
        gedit_drag_tick(v, p, shift);
    }
    // The press point is stored before any click is sent, since gedit_pick_drag_corner reads it
    // from the gesture.
    g.down = p;
    g.captured = true;
    if (gedit_hit_inside(s, gedit_selection_of(dev), p)) {
        // A press on the selection is held back: it may start a drag.
        g.click_pending = 1;
    } else {
        g.click_pending = 0;
        left_click(v, p);
    }
}

// Has two separate jobs. While captured it turns the move into a drag and draws the overlay;
// otherwise it only chooses the cursor for what lies under the pointer.
void gedit_mouse_move(GraphView *v, QPoint p, bool shift, int flags)
{
    gr_device *dev = v->GetDevice();
    if (!dev)
        return;
    gedit_gesture &g = v->gesture();
    if (g.captured) {
        p = clamp_point(v, p);
        // The drag begins at a distance of 7 pixels from the press. A move by (5, 5) is about 7.07
        // and starts it; (6, 3) is about 6.7 and does not, so a slightly shaky click stays a
        // click.
        if (!gedit_dragging(dev) && std::hypot(double(p.x() - g.down.x()), double(p.y() - g.down.y())) >= 7.0) {
            gedit_set_dragging(dev, 1);
            if (g.click_pending) {
                g.click_pending = 0;
                // The click held back by the press is sent now, at the press point and not at the
                // pointer, so that the drag starts from where the button went down. Drawing waits
                // for the next move.
                left_click(v, g.down);
                return;
            }
        }
        const gedit_selection sel = gedit_selection_of(dev);
        int overlay = 0;
        switch (sel.tool) {
        case 1:
            // Without a constraint value there is nothing to drag with this tool: the arrow is
            // shown, the view is repainted whole and no overlay is drawn.
            if (sel.constraint == 0) {
                v->setCursor(Qt::ArrowCursor);
                v->repaint();
                return;
            }
            if (set_cursor(v, constraint_cursor(sel.constraint)))
                v->repaint();
            // Shift bends the point only once the drag has begun. Before that the overlay is drawn
            // at the clamped pointer.
            if (gedit_dragging(dev)) {
                if (shift) {
                    g.shift_held = 1;
                    p = gedit_shift_constrain(g.down, p, false);
                } else {
                    g.shift_held = 0;
                }
                g.last_flags = flags;
            }
            overlay = 2;
            break;
        case 2:
            set_cursor(v, Qt::SizeAllCursor);
            overlay = 1;
            break;
        case 3:
            if (shift) {
                g.shift_held = 1;
                p = gedit_shift_constrain(g.down, p, true);
            } else {
                g.shift_held = 0;
            }
            overlay = 3;
            break;
        default:
            return;
        }
        // Stored after clamping and the Shift adjustment, and before painting, so the overlay has
        // the adjusted point at hand.
        g.last_move = p;
        v->paintOverlayNow(overlay);
        return;
    }
    // Each move without a button held starts from the frame's cursor.
    graph_view_frame_cursor(v);
    if (!editing(v))
        return;
    const gedit_selection sel = gedit_selection_of(dev);
    if (sel.tool != 1 || sel.constraint == 0)
        return;
    const gedit_space s = gedit_space_of(dev, view_w(v), view_h(v));
    // Both corners are worked out from the current view size, so the hit tests below hold after a
    // resize.
    const QPoint c1 = gedit_corner1(s, sel), c2 = gedit_corner2(s, sel);
    switch (sel.type) {
    case GEDIT_LINE:
    case GEDIT_ARROW:
        if (gedit_hit_segment(c1, c2, p))
            set_cursor(v, Qt::SizeAllCursor);
        break;
    case GEDIT_TEXTBOX:
        if (gedit_hit_inside(s, sel, p))
            set_cursor(v, Qt::SizeAllCursor);
        break;
    case GEDIT_REFLINE:
        // A reference line whose constraint is 1 gets no move cursor; the frame's cursor set above
        // stays.
        if (sel.constraint != 1 && gedit_hit_segment(c1, c2, p))
            set_cursor(v, constraint_cursor(sel.constraint));
        break;
    default:
        set_cursor(v, Qt::ArrowCursor);
        break;
    }
}

void gedit_left_up(GraphView *v, QPoint p, bool shift)
{
    gr_device *dev = v->GetDevice();
    if (!dev)
        return;
    gedit_gesture &g = v->gesture();
    if (!g.pressed_inside) {
        g.captured = false;
        return;
    }
    // A release with no press on record, or one already handled, is ignored here.
    if (!gedit_button_down(dev))
        return;
    gedit_set_button_down(dev, 0);
    kill_drag_timer(v);
    // The button is down but no drag is being followed, so the release is passed on at the
    // pointer's own position, without clamping.
    if (!g.captured) {
        g.corner = GEDIT_CORNER_NONE;
        button_up(v, p, false);
        gedit_set_dragging(dev, 0);
        return;
    }
    p = clamp_point(v, p);
    g.current = p;
    g.captured = false;
    const int tool = gedit_selection_of(dev).tool;
    // The last argument is true only for tool 3 with no corner picked. It is read from the corner,
    // so the corner may be cleared only after this line.
    if (shift)
        g.current = gedit_shift_constrain(g.down, g.current, !(g.corner != GEDIT_CORNER_NONE || tool != 3));
    g.corner = GEDIT_CORNER_NONE;
    // A drag ends at the adjusted pointer. A press on the selection that never became a drag sends
    // its held-back click now. In the remaining case the click went out on the press, so the
    // release is sent at the press point and small movements have no effect.
    if (gedit_dragging(dev))
        button_up(v, g.current, false);
    else if (g.click_pending)
        left_click(v, g.down);
    else
        button_up(v, g.down, false);
    v->update();
}

void gedit_double_click(GraphView *v)
{
    gr_device *dev = v->GetDevice();
    if (!editing(v))
        return;
    // The press that belongs to the double click may have started the timer, which must not go on
    // ticking into whatever the command opens.
    kill_drag_timer(v);
    if (gedit_selection_of(dev).tool == 1)
        graph_send_hidden(gedit_line_double_click(host_graph_name(dev)));
}

void gedit_right_down(GraphView *v, QPoint p)
{
    gr_device *dev = v->GetDevice();
    // While a context point is set, further right presses are ignored, so a second request cannot
    // replace the position of the first.
    if (!editing(v) || v->HasContextPoint())
        return;
    v->SetContextPoint(p);
    // The view's size goes along with the position, since the pixel coordinates mean little
    // without it.
    graph_send_hidden(graph_line_right_click(host_graph_name(dev), p.x(), p.y(), view_w(v), view_h(v)));
}

// Repeats the last move when Shift was pressed or let go while the mouse stood still, so the
// overlay follows the key. If Shift is unchanged it returns at once, which keeps the regular ticks
// cheap.
void gedit_drag_tick(GraphView *v, QPoint cursor, bool shift)
{
    gedit_gesture &g = v->gesture();
    if ((shift ? 1 : 0) == g.shift_held)
        return;
    g.shift_held = shift ? 1 : 0;
    gedit_mouse_move(v, cursor, shift, shift ? 5 : 1);
}

void gedit_busy_tick(GraphView *v, bool kernel_running)
{
    gr_device *dev = v->GetDevice();
    if (!dev)
        return;
    // The count covers only ticks in a row on which the graph is busy while nothing is running.
    // One tick with either condition gone starts it again from zero.
    if (kernel_running || !gedit_busy(dev)) {
        gedit_set_busy_ticks(dev, 0);
        return;
    }
    const int ticks = gedit_busy_ticks(dev) + 1;
    gedit_set_busy_ticks(dev, ticks);
    // Ticks one to three only count; the fourth clears the busy state and reports the error.
    // Clearing comes before the message, so ticks that arrive while the box is open find the graph
    // idle and do not report it again.
    if (ticks > 3) {
        gedit_clear_busy(dev);
        gui_msgbox(3, v, gedit_busy_message(gedit_support_address).c_str(), nullptr, nullptr);
    }
}

std::string gedit_busy_message(const std::string &support)
{
    return "An internal error has occurred (error #w1210).Please contact " + support + " with this error code.";
}

// Moves the selection by arrow keys as if it were dragged: the first key press sets the anchor,
// each further one moves the end point, and gedit_key_up completes the move. False leaves the key
// to the caller.
bool gedit_key_down(GraphView *v, QKeyEvent *e)
{
    gr_device *dev = v->GetDevice();
    if (!dev)
        return false;
    const gedit_selection sel = gedit_selection_of(dev);
    if (sel.constraint == 0)
        return false;
    const int key = e->key();
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        gui_focus_command_window();
        // The key is passed on as a new event for the other widget. The test against v keeps the
        // view from sending the key to itself and landing here again.
        if (QWidget *target = gui_command_window_edit(); target && target != v) {
            QKeyEvent copy(QEvent::KeyPress, key, e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
            QApplication::sendEvent(target, &copy);
        }
        return true;
    }
    int dx = 0, dy = 0;
    const int step = (e->modifiers() & Qt::ShiftModifier) ? 10 : 2;
    switch (key) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    default: return false;
    }
    gedit_gesture &g = v->gesture();
    const gedit_space s = gedit_space_of(dev, view_w(v), view_h(v));
    // The first press anchors at the middle of the selection: a box from 100 to 200 across and 40
    // to 80 down gives (150, 60). Pressing Right twice then moves the end point to 154 while the
    // anchor stays at 150.
    if (!gedit_dragging(dev)) {
        const gedit_box r = gedit_sel_box(s, sel);
        g.down = g.current = QPoint((r.l + r.r) / 2, (r.t + r.b) / 2);
    } else {
        g.last_move = g.current;
        v->paintOverlayNow(2);
    }
    g.current += QPoint(dx, dy);
    g.current = gedit_keep_inside(s, sel, g.corner, g.down, g.current);
    // The view might be gone when the click returns, so it is used afterwards only through the
    // guarded pointer.
    QPointer<GraphView> self(v);
    left_click(v, g.down);
    if (self && self->GetDevice())
        gedit_set_dragging(self->GetDevice(), 1);
    return true;
}

// Ends the move begun by gedit_key_down. It accepts the same arrow keys under the same constraint
// test, and sends the collected end point with the last argument set, which mouse releases never
// do.
bool gedit_key_up(GraphView *v, QKeyEvent *e)
{
    gr_device *dev = v->GetDevice();
    if (!dev || gedit_selection_of(dev).constraint == 0)
        return false;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: break;
    default: return false;
    }
    QPointer<GraphView> self(v);
    button_up(v, v->gesture().current, true);
    if (self && self->GetDevice())
        gedit_set_dragging(self->GetDevice(), 0);
    return true;
}

void gedit_pick_drag_corner(GraphView *v)
{
    gr_device *dev = v->GetDevice();
    if (!dev)
        return;
    v->gesture().corner =
        gedit_pick_corner(gedit_space_of(dev, view_w(v), view_h(v)), gedit_selection_of(dev), v->gesture().down);
}

void gedit_install_hooks()
{
    gedi_window_host &hooks = host_gedi_hooks();
    hooks.start_timer = [](gr_device *dev, int id, int ms) -> int32_t {
        auto *v = dev ? static_cast<GraphView *>(host_graph_view(dev)) : nullptr;
        // Only the busy timer is provided. Any other id, or a device without a view, gets 0, the
        // value that kill_timer below ignores.
        if (!v || id != HOST_GRAPH_EDITOR_BUSY_TIMER)
            return 0;
        gedit_gesture &g = v->gesture();
        // A timer still running is stopped first, so a view never has two busy timers and the
        // stored id is that of the live one.
        if (g.busy_timer)
            v->killTimer(g.busy_timer);
        g.busy_timer = v->startTimer(ms);
        g.busy_ticks = 0;
        return g.busy_timer;
    };
    hooks.kill_timer = [](gr_device *dev, int32_t timer) {
        auto *v = dev ? static_cast<GraphView *>(host_graph_view(dev)) : nullptr;
        if (!v || !timer)
            return;
        v->killTimer(timer);
        // The stored id is forgotten only if it is the one being stopped; a late request for an
        // older timer leaves the present one on record.
        if (v->gesture().busy_timer == timer)
            v->gesture().busy_timer = 0;
    };
    hooks.timer_tick = [](gr_device *dev) {
        if (auto *v = dev ? static_cast<GraphView *>(host_graph_view(dev)) : nullptr)
            gedit_busy_tick(v, host_session_busy());
    };
    // A new selection box is drawn at the next paint of the whole view.
    hooks.invalidate = [](gr_device *dev) {
        if (auto *v = dev ? static_cast<GraphView *>(host_graph_view(dev)) : nullptr)
            v->update();
    };
}
