// The canvas gestures.
#include "kernel/graphics/semcanvas/sem_gestures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/semcanvas/sem_canvas.h"
#include "kernel/graphics/semcanvas/sem_host.h"
#include "kernel/graphics/semcanvas/sem_signal.h"

namespace {

// 107 and 108 draw paths and 115 opens the text dialog, so these three are left out although they
// lie within the range.
bool is_creation_tool(int t) { return (t >= 103 && t <= 106) || (t >= 109 && t <= 114) || t == 116; }
// The pointer, the variable, composite and area tools move the selection.
bool moves_selections(int t) { return t == 100 || is_creation_tool(t); }

void invalidate(gr_device *dev)
{
    if (sem_host.invalidate) sem_host.invalidate(dev);
}

void pump()
{
    if (gr_host.pump_pending) gr_host.pump_pending();
}

// A node that may start or end a path: any kind but the connectors and
// the free-standing ones.
bool may_start_path(int kind) { return kind != 1 && kind != 2 && kind != 5 && kind != 6; }

// A number without an object gives kind 0, which may_start_path accepts, so callers have to test n
// >= 0 themselves.
int kind_of(gr_device *dev, int n) { return sem_object_kind(sem_object(dev, n)); }

void empty_feedback(gr_sem_fields &sm) { sm.feedback[0] = sm.feedback[1] = sm.feedback[2] = sm.feedback[3] = 0; }

void set_feedback(gr_sem_fields &sm, int x1, int y1, int x2, int y2)
{
    sm.feedback[0] = x1;
    sm.feedback[1] = y1;
    sm.feedback[2] = x2;
    sm.feedback[3] = y2;
}

// Tells whether a drag has something to move, as connectors alone do not start one. A number
// without an object counts as a node here, whereas sem_multiple_nodes_selected skips it.
bool any_selected_node(gr_device *dev)
{
    for (int32_t n : dev->sem.selection) {
        const sem_draw_object *o = sem_object(dev, n);
        if (!o || !sem_is_connector(sem_object_kind(o))) return true;
    }
    return false;
}

// The displacement from drag start to (x, y), corrected so that the
// selection rectangle stays on the page, with Shift only its larger part.
void move_displacement(gr_device *dev, int x, int y, bool shift, int *dx, int *dy)
{
    const gr_sem_fields &sm = dev->sem;
    const int32_t *pg = dev->scr_draw_rect;
    // The rectangle's corners may come in either order, so they are sorted before being held
    // against the page.
    int l = std::min(sm.selection_rect[0], sm.selection_rect[2]), r = std::max(sm.selection_rect[0], sm.selection_rect[2]);
    int t = std::min(sm.selection_rect[1], sm.selection_rect[3]), b = std::max(sm.selection_rect[1], sm.selection_rect[3]);
    int ddx = x - sm.drag_start[0], ddy = y - sm.drag_start[1];
    // With the page's right edge at 500 and a selection from 450 to 490, a drag of 30 would end at
    // 520 and is cut to 10. The left edge is tested first, so it decides when a selection is wider
    // than the page.
    if (l + ddx < pg[0]) ddx += pg[0] - (l + ddx);
    else if (r + ddx > pg[2]) ddx -= r + ddx - pg[2];
    if (t + ddy < pg[1]) ddy += pg[1] - (t + ddy);
    else if (b + ddy > pg[3]) ddy -= b + ddy - pg[3];
    // The page correction comes first, so Shift compares what is left of the drag: (30, 12) cut to
    // (10, 12) moves vertically.
    if (shift) {
        if (std::abs(ddx) >= std::abs(ddy)) ddy = 0;
        else ddx = 0;
    }
    *dx = ddx;
    *dy = ddy;
}

void move_feedback(gr_device *dev, int x, int y, bool shift)
{
    gr_sem_fields &sm = dev->sem;
    // Once set, this holds until the release, which then sends a move instead of selecting, even
    // if the pointer returns within the threshold.
    sm.moving = 1;
    int dx, dy;
    move_displacement(dev, x, y, shift, &dx, &dy);
    // drag_cur now holds the corrected point rather than the pointer, so the feedback shows where
    // the selection would land.
    sm.drag_cur[0] = sm.drag_start[0] + dx;
    sm.drag_cur[1] = sm.drag_start[1] + dy;
    invalidate(dev);
}

// "MovedBy" with the corrected displacement in model units.
void send_move(gr_device *dev, int x, int y, bool shift)
{
    int dx, dy;
    // The displacement is worked out again from the release point with the same correction as the
    // feedback, so both agree.
    move_displacement(dev, x, y, shift, &dx, &dy);
    const int32_t *pg = dev->scr_draw_rect;
    const int w = pg[2] - pg[0] - 1;
    if (w < 1) return;
    // Both axes scale by the page width, as in sem_to_model. On a page 1001 pixels wide with an
    // extent of 500, a drag of (20, -10) pixels sends (10, 5).
    const double W = dev->st.x_extent;
    // y grows upwards in the model (and 0 stays 0, not -0).
    sedi_move_selection_signal(dev, static_cast<double>(dx) / w * W, static_cast<double>(-dy) / w * W + 0.0);
}

// A model length in pixels across and down.
int pixels_across(const gr_device *dev, double s)
{
    const int32_t *r = dev->scr_draw_rect;
    // Doubling, adding 1 and halving rounds to the nearest pixel once the cast truncates: 37.6
    // becomes (75.2 + 1) * 0.5 = 38.1 and so 38. The max keeps an extent of 0 from dividing.
    return static_cast<int>(((r[2] - r[0] - 1) * 2 * s / std::max(1, dev->st.x_extent) + 1) * 0.5);
}

int pixels_down(const gr_device *dev, double s)
{
    const int32_t *r = dev->scr_draw_rect;
    return static_cast<int>(((r[3] - r[1] - 1) * 2 * s / std::max(1, dev->st.y_extent) + 1) * 0.5);
}

// Callers use this for a selection that is not empty; an emptied one is reported by a "Selected"
// signal with an empty text.
void send_selection(gr_device *dev)
{
    const std::vector<int32_t> &sel = dev->sem.selection;
    semgui_send_selection(dev, sel.data(), static_cast<int>(sel.size()));
}

// The pointer's release with the Pointer tool: a click or a rubber band.
void select_by_rect(gr_device *dev, int x, int y, bool shift)
{
    gr_sem_fields &sm = dev->sem;
    // A click without movement gives a rectangle of no size, which selects at most the topmost
    // object.
    const int32_t q[4] = {std::min(sm.drag_start[0], x), std::min(sm.drag_start[1], y),
                          std::max(sm.drag_start[0], x), std::max(sm.drag_start[1], y)};
    const std::vector<int32_t> hits = sem_objects_in_rect(dev, q);
    std::vector<int32_t> sel = sm.selection;
    const auto has = [&](int32_t n) { return std::find(sel.begin(), sel.end(), n) != sel.end(); };
    if (!shift) {
        // A single hit on an object already selected keeps the whole selection, so clicking one
        // member of a group does not break it up. It also avoids a second signal for an object
        // that the press has just selected.
        if (!sel.empty() && hits.size() == 1 && has(hits[0])) return;
        if (hits == sel) return;
        sem_set_selection(dev, hits);
        // An emptied selection sends nothing here, because a plain press on empty canvas has
        // already cleared it and sent the signal.
        if (!sm.selection.empty()) send_selection(dev);
        return;
    }
    if (hits.empty()) return;
    // With Shift, a single hit toggles that object, while several hits are only ever added. From
    // {1, 4}, a band over 4 alone leaves {1}, and a band over 2 and 4 gives {1, 2, 4}, as
    // sem_set_selection drops the repeat.
    if (hits.size() == 1) {
        if (has(hits[0])) sel.erase(std::find(sel.begin(), sel.end(), hits[0]));
        else sel.push_back(hits[0]);
    } else {
        sel.insert(sel.end(), hits.begin(), hits.end());
    }
    // Read before the selection is replaced, so that toggling off the last object is reported as
    // empty.
    const bool had = !sm.selection.empty();
    sem_set_selection(dev, sel);
    if (!sm.selection.empty()) send_selection(dev);
    else if (had) semgui_signal(dev->name, "Selected", "", "select objects");
}

void finish_connector(gr_device *dev, int x, int y, bool shift)
{
    double ox, oy;
    // The constrained point is passed on as if the pointer were there, and
    // semgui_finish_handle_drag snaps it again to get the angle or position to send. If no
    // constrained point exists, the real pointer is used.
    if (shift && semgui_snap_endpoint_constrained(dev, x, y, &ox, &oy))
        semgui_finish_handle_drag(dev, static_cast<int>(ox), static_cast<int>(oy));
    else semgui_finish_handle_drag(dev, x, y);
}

void finish_sizing(gr_device *dev, int dx, int dy, bool shift, bool ctrl)
{
    // The resized box is what the frame shows; no signal carries a handle
    // resize to the model.
    int32_t out[4], ax, ay;
    semgui_resize_box(out, ctrl ? 0 : dev->sem.sizing_handle, dev->sem.selection_rect, shift, dx, dy, &ax, &ay);
    empty_feedback(dev->sem);
    invalidate(dev);
}

// Shift makes the line from the drag start horizontal or vertical.
void constrain_line(const gr_sem_fields &sm, int *x, int *y)
{
    // A tie goes to the horizontal. From a start of (100, 100), the pointer (160, 120) becomes
    // (160, 100).
    if (std::abs(*y - sm.drag_start[1]) <= std::abs(*x - sm.drag_start[0])) *y = sm.drag_start[1];
    else *x = sm.drag_start[0];
}

void snap_pointer(gr_device *dev, int x, int y, bool shift)
{
    gr_sem_fields &sm = dev->sem;
    const sem_draw_object *c = sem_selected_object(dev);
    // Snapping needs a connector attached at both ends.
    if (c && sem_is_connector(sem_object_kind(c)) && c->ids[1] >= 0 && c->ids[2] >= 0) {
        double ox, oy, v;
        bool ok = shift && semgui_snap_endpoint_constrained(dev, x, y, &ox, &oy);
        if (!ok) ok = semgui_snap_endpoint(dev, x, y, &ox, &oy, &v) >= 0;
        if (ok) {
            // The snapped point replaces the pointer as the current drag point. When neither snap
            // succeeds, as for a curvature handle without Shift, the pointer set by
            // semgui_mouse_move stays.
            sm.drag_cur[0] = static_cast<int>(ox);
            sm.drag_cur[1] = static_cast<int>(oy);
        }
    }
    invalidate(dev);
    pump();
}

}  // namespace

void semgui_mouse_down(gr_device *dev, int x, int y, bool shift)
{
    gr_sem_fields &sm = dev->sem;
    if (dev->scr) dev->scr->highlight_mode = 0;
    // All gesture state is reset before the hit tests, because the move and release handlers
    // choose their action from these fields and would otherwise follow the previous drag.
    sm.sizing_handle = sm.connector_handle = -1;
    invalidate(dev);
    empty_feedback(sm);
    sm.moving = 0;
    sm.path_start = sm.path_target = sm.hover = -1;
    sm.last_shift = sm.last_ctrl = 0;
    // The timer runs until semgui_mouse_up kills it, so each press needs its release.
    if (sem_host.timer_start) sm.scroll_timer = sem_host.timer_start(dev, 100);
    int cx = x, cy = y;
    sem_clamp_to_page(dev, &cx, &cy);
    const int tool = sm.tool;
    if (tool == 100) {
        // Sizing handles come before connector handles, and both before objects, since handles lie
        // over the objects they belong to. A hit only records the handle; the empty branches keep
        // the selection as it is.
        if (sm.resize && (sm.sizing_handle = sem_hit_handle(dev, x, y)) >= 0) {
        } else if ((sm.connector_handle = gui_sem_hit_connector_handle(dev, x, y)) >= 0) {
        } else {
            const int n = semgui_object_at(dev, x, y);
            const bool selected = std::find(sm.selection.begin(), sm.selection.end(), n) != sm.selection.end();
            if (shift) {
                // With Shift the press does not change the selection. On a selected object it arms
                // a move; anywhere else the release extends the selection through select_by_rect.
                if (n >= 0 && selected) sm.moving = 1;
            } else if (n < 0) {
                gui_sem_clear_selection(dev, true);
            } else if (!selected) {
                // An unselected object is selected on the press rather than the release, so the
                // same drag can already move it.
                sem_set_selection(dev, {n});
                char text[16];
                std::snprintf(text, sizeof text, "%d", n);
                semgui_signal(dev->name, "Selected", text, "select objects");
            }
        }
    } else if (tool == 107 || tool == 108) {
        // An existing connector's handle takes precedence over starting a new path from the node
        // beneath it.
        if ((sm.connector_handle = gui_sem_hit_connector_handle(dev, cx, cy)) < 0) {
            const int n = semgui_object_at(dev, cx, cy);
            if (n >= 0 && may_start_path(kind_of(dev, n))) {
                // Without a suitable node path_start stays -1, and the release then adds no path.
                sm.path_start = n;
                invalidate(dev);
            }
        }
    } else if (is_creation_tool(tool)) {
        if (sm.resize && (sm.sizing_handle = sem_hit_handle(dev, cx, cy)) >= 0) {
        } else {
            const int n = semgui_object_at(dev, cx, cy);
            const bool selected = std::find(sm.selection.begin(), sm.selection.end(), n) != sm.selection.end();
            // The selection survives only a press on one of its own objects, which may then be
            // dragged. Any other press clears it, so that the drag draws something new.
            if (n < 0 || (!sm.selection.empty() && !selected)) gui_sem_clear_selection(dev, true);
        }
    } else if (tool != 101 && tool != 102) {
        gui_sem_clear_selection(dev, true);
    }
    // The start is the clamped point, so displacements are measured between points on the page
    // even when the press fell outside it.
    sm.drag_start[0] = sm.drag_cur[0] = cx;
    sm.drag_start[1] = sm.drag_cur[1] = cy;
}

void semgui_mouse_move(gr_device *dev, int x, int y, bool shift, bool ctrl, bool button)
{
    gr_sem_fields &sm = dev->sem;
    semgui_update_cursor(dev, x, y, button);
    int cx = x, cy = y;
    sem_clamp_to_page(dev, &cx, &cy);
    // Shift and Ctrl alter the feedback without any movement of the pointer, so a change in either
    // gets past the test for an unchanged position.
    const bool keys = shift != (sm.last_shift != 0) || ctrl != (sm.last_ctrl != 0);
    if (!sm.pointer_left && !keys && cx == sm.drag_cur[0] && cy == sm.drag_cur[1]) return;
    sm.pointer_left = 0;
    sm.last_shift = shift;
    sm.last_ctrl = ctrl;
    sm.drag_cur[0] = cx;
    sm.drag_cur[1] = cy;
    const int tool = sm.tool;
    const bool past = std::abs(cx - sm.drag_start[0]) > SEM_DRAG_THRESHOLD ||
                      std::abs(cy - sm.drag_start[1]) > SEM_DRAG_THRESHOLD;
    if (tool == 100 && button) {
        // The band first collapses to a point, which removes an earlier one; only the branch that
        // draws a band gives it a size again.
        set_feedback(sm, sm.drag_start[0], sm.drag_start[1], sm.drag_start[0], sm.drag_start[1]);
        invalidate(dev);
        if (sm.sizing_handle >= 0) {
            sm.moving = 1;
        } else if (sm.connector_handle >= 0) {
            snap_pointer(dev, cx, cy, shift);
        } else if (sm.selection.empty() || (shift && !sm.moving)) {
            set_feedback(sm, sm.drag_start[0], sm.drag_start[1], cx, cy);
        } else if ((sm.moving || past) && any_selected_node(dev)) {
            move_feedback(dev, cx, cy, shift);
        }
    } else if (is_creation_tool(tool)) {
        const bool composite = tool >= 109 && tool <= 114;
        if (!button) {
            if (!composite) invalidate(dev);
        } else {
            set_feedback(sm, sm.drag_start[0], sm.drag_start[1], sm.drag_start[0], sm.drag_start[1]);
            invalidate(dev);
            if (sm.sizing_handle >= 0) {
                sm.moving = 1;
            } else if (sm.selection.empty() || (!sm.moving && !past)) {
                // A selection still present here means that the press landed on a selected object,
                // so beyond the threshold the drag moves it instead of drawing.
                set_feedback(sm, sm.drag_start[0], sm.drag_start[1], cx, cy);
                pump();
            } else {
                move_feedback(dev, cx, cy, shift);
                pump();
            }
        }
    } else if (tool == 107 || tool == 108) {
        if (!button) {
            // The raw coordinates are tested because the clamped point could still hit an object
            // while the pointer is off the window.
            const int n = x < 0 || y < 0 ? -1 : semgui_object_at(dev, cx, cy);
            const int hover = n >= 0 && may_start_path(kind_of(dev, n)) ? n : -1;
            if (sm.cursor != SEM_CURSOR_CONNECTOR) sm.cursor = hover >= 0 ? SEM_CURSOR_CROSS : SEM_CURSOR_ARROW;
            if (hover != sm.hover) {
                sm.hover = hover;
                invalidate(dev);
            }
        } else if (sm.connector_handle >= 0) {
            snap_pointer(dev, cx, cy, shift);
        } else {
            int ex = cx, ey = cy;
            if (shift) constrain_line(sm, &ex, &ey);
            // The object is looked up at the constrained point, not under the pointer, so with
            // Shift the target is what the drawn line really reaches.
            const int n = semgui_object_at(dev, ex, ey);
            const int k = kind_of(dev, n);
            // An end may lie on an object of kind 1, which may_start_path refuses as a start.
            sm.path_target = n >= 0 && k != 2 && k != 5 && k != 6 ? n : -1;
            sm.cursor = sm.path_target >= 0 ? SEM_CURSOR_CROSS : SEM_CURSOR_ARROW;
            set_feedback(sm, sm.drag_start[0], sm.drag_start[1], ex, ey);
            invalidate(dev);
            pump();
        }
    }
    // While a button is held outside the client area the view scrolls, and drag_start is shifted
    // by what scroll_line returns so that it keeps its place on the page. The value is subtracted
    // in both directions, so it has to be signed.
    if (button && sem_host.scroll_line) {
        int cw = 0, ch = 0;
        if (sem_host.client_size && sem_host.client_size(dev, &cw, &ch)) {
            if (x > cw) sm.drag_start[0] -= sem_host.scroll_line(dev, 1, 1);
            else if (x < 0) sm.drag_start[0] -= sem_host.scroll_line(dev, 1, 0);
            if (y > ch) sm.drag_start[1] -= sem_host.scroll_line(dev, 0, 1);
            else if (y < 0) sm.drag_start[1] -= sem_host.scroll_line(dev, 0, 0);
        }
    }
}

void semgui_mouse_up(gr_device *dev, int x, int y, bool shift, bool ctrl)
{
    gr_sem_fields &sm = dev->sem;
    if (sm.scroll_timer && sem_host.timer_kill) sem_host.timer_kill(dev, sm.scroll_timer);
    sm.scroll_timer = 0;
    int cx = x, cy = y;
    sem_clamp_to_page(dev, &cx, &cy);
    const int dx = cx - sm.drag_start[0], dy = cy - sm.drag_start[1];
    const int tool = sm.tool;
    const int32_t *pg = dev->scr_draw_rect;
    if (tool == 100) {
        // The tests follow the order of the press: a handle, then a move, and only then a click or
        // band.
        if (sm.sizing_handle >= 0) finish_sizing(dev, dx, dy, shift, ctrl);
        else if (sm.connector_handle >= 0) finish_connector(dev, cx, cy, shift);
        else if (sm.moving) send_move(dev, cx, cy, shift);
        else select_by_rect(dev, cx, cy, shift);
    } else if (tool >= 103 && tool <= 106) {
        if (sm.sizing_handle >= 0) {
            finish_sizing(dev, dx, dy, shift, ctrl);
        } else if (sm.moving) {
            send_move(dev, cx, cy, shift);
        } else if (std::abs(dx) >= SEM_DRAG_THRESHOLD && std::abs(dy) >= SEM_DRAG_THRESHOLD) {
            sedi_add_object_signal(dev, cx, cy, sm.drag_start[0], sm.drag_start[1], 0, 0);
        } else {
            int32_t box[4];
            // A click sends the same point for both corners, the lower left one after
            // semgui_default_box has shifted it to keep a box of default size on the page. The
            // result needs no test, as the tool is known to be in 103..106.
            semgui_default_box(dev, sm.drag_start[0], sm.drag_start[1], box);
            sedi_add_object_signal(dev, box[0], box[3], box[0], box[3], 0, 0);
        }
    } else if (tool == 107 || tool == 108) {
        if (sm.connector_handle >= 0) {
            // A path needs two different nodes, so a drag that ends on empty canvas or back on its
            // start only repaints.
            finish_connector(dev, cx, cy, shift);
        } else if (sm.path_start < 0 || sm.path_target < 0 || sm.path_start == sm.path_target) {
            invalidate(dev);
        } else {
            double sx = sm.drag_start[0], sy = sm.drag_start[1];
            int ex = cx, ey = cy;
            if (shift) {
                constrain_line(sm, &ex, &ey);
                double ox, oy;
                // The line is stretched a thousandfold so that it leaves the start object even
                // when the drag was short: from 100 to 110 it reaches 10100. Its crossing with the
                // outline becomes the path's start.
                const double far_x = sx + (ex - sx) * 1000.0, far_y = sy + (ey - sy) * 1000.0;
                if (semgui_outline_intersect(sem_object(dev, sm.path_start), sx, sy, far_x, far_y, &ox, &oy)) {
                    sx = ox;
                    sy = oy;
                }
                // This runs from the new start to the release point inside the target, which puts
                // the path's end on the target's outline. Where there is no crossing, the
                // unsnapped point is kept.
                if (semgui_outline_intersect(sem_object(dev, sm.path_target), sx, sy, ex, ey, &ox, &oy)) {
                    ex = static_cast<int>(ox);
                    ey = static_cast<int>(oy);
                }
            }
            sedi_add_object_signal(dev, ex, ey, static_cast<int>(sx), static_cast<int>(sy), sm.path_start,
                                   sm.path_target);
        }
    } else if (tool >= 109 && tool <= 114) {
        if (sm.sizing_handle >= 0) finish_sizing(dev, dx, dy, shift, ctrl);
        else if (sm.moving) send_move(dev, cx, cy, shift);
        else sedi_add_composite_signal(dev, cx, cy);
    } else if (tool == 115) {
        double X, Y;
        // No dialog opens on a page too narrow for the mapping. The model coordinates are
        // truncated to whole units.
        if (sem_to_model(dev, cx, cy, &X, &Y) && sem_host.text_dialog)
            sem_host.text_dialog(dev, 0, static_cast<int>(X), static_cast<int>(Y));
    } else if (tool == 116) {
        if (sm.sizing_handle >= 0) {
            finish_sizing(dev, dx, dy, shift, ctrl);
        } else if (sm.moving) {
            send_move(dev, cx, cy, shift);
        } else if ((dx == 0) != (dy == 0)) {
            // Along one axis only: no area.
        } else if (dx == 0 || std::abs(dx) < SEM_DRAG_THRESHOLD || std::abs(dy) < SEM_DRAG_THRESHOLD) {
            // A click places an area without size, kept 7 pixels inside the right and top edges:
            // with the right edge at 500, a click at 498 moves to 493. The inner max and min keep
            // the lower bound from exceeding the upper on a tiny page, which std::clamp requires.
            const int px = std::clamp(sm.drag_start[0], pg[0], std::max(pg[0], pg[2] - 7));
            const int py = std::clamp(sm.drag_start[1], std::min(pg[1] + 7, pg[3]), pg[3]);
            sedi_add_area_signal(dev, px, py, px, py);
        } else {
            sedi_add_area_signal(dev, cx, cy, sm.drag_start[0], sm.drag_start[1]);
        }
    }
    // Cleared only now, because the branches above and the functions they call still read these
    // fields.
    sm.moving = 0;
    sm.connector_handle = sm.path_target = sm.hover = sm.path_start = -1;
    sm.last_shift = sm.last_ctrl = 0;
    // Passing no button makes the cursor follow what lies under the pointer again after the drag.
    semgui_update_cursor(dev, cx, cy, false);
}

bool semgui_default_box(gr_device *dev, int x, int y, int32_t out[4])
{
    const gr_sem_fields &sm = dev->sem;
    if (sm.tool < 103 || sm.tool > 106) return false;
    // Tools 103 and 104 take the observed size, 105 and 106 the latent one.
    const bool observed = sm.tool <= 104;
    const int w = pixels_across(dev, observed ? sm.observed_w : sm.latent_w);
    const int h = pixels_down(dev, observed ? sm.observed_h : sm.latent_h);
    const int32_t *pg = dev->scr_draw_rect;
    // The point is the box's lower left corner, kept so that the box stays
    // on the page.
    const int px = std::clamp(x, pg[0], std::max(pg[0], pg[2] - w));
    // On a page {0, 0, 500, 400}, a box of 60 by 40 asked for at (480, 10) has its corner moved to
    // (440, 40) and becomes {440, 0, 500, 40}. A box larger than the page starts at the page's
    // lower left corner.
    const int py = std::clamp(y, std::min(pg[1] + h, pg[3]), pg[3]);
    out[0] = px;
    out[1] = py - h;
    out[2] = px + w;
    out[3] = py;
    return true;
}

// A nudge is played as a finished drag: the start and the moving flag are set, then
// semgui_mouse_up does the page correction and sends the signal.
bool semgui_keydown(gr_device *dev, int direction, bool shift, bool ctrl)
{
    gr_sem_fields &sm = dev->sem;
    const int32_t *r = sm.selection_rect;
    // False tells the caller that the key was not used; true means that it was, even where nothing
    // moved.
    if (sm.selection.empty() || r[2] == r[0] || r[3] == r[1]) return false;
    // Only the tools that move selections nudge them; with the others the
    // key changes nothing (a release with the text tool would open its
    // dialog).
    if (!moves_selections(sm.tool)) return true;
    sm.moving = 1;
    // Starting from the centre keeps the release point on the page, so the clamp in
    // semgui_mouse_up does not shorten the step. For a selection {100, 100, 140, 120} the start is
    // (120, 110), and Shift with direction 1 releases at (130, 110).
    sm.drag_start[0] = (r[0] + r[2]) / 2;
    sm.drag_start[1] = (r[1] + r[3]) / 2;
    const int step = shift ? 10 : 1;
    const int dx[4] = {-step, step, 0, 0}, dy[4] = {0, 0, -step, step};
    // Directions are left, right, up and down as 0 to 3; other values go to the nearest of these.
    const int d = std::clamp(direction, 0, 3);
    semgui_mouse_up(dev, sm.drag_start[0] + dx[d], sm.drag_start[1] + dy[d], shift, ctrl);
    return true;
}

void semgui_update_cursor(gr_device *dev, int x, int y, bool button)
{
    gr_sem_fields &sm = dev->sem;
    // During a drag the cursor keeps the shape it had, unless the drag code itself sets another.
    if (button) return;
    const int tool = sm.tool;
    if (x < 0 || y < 0 || tool < 100 || tool > 116 || tool == 101 || tool == 102) {
        sm.cursor = SEM_CURSOR_ARROW;
        return;
    }
    // The path tools choose their cursor in semgui_mouse_move, by whether a usable node lies under
    // the pointer.
    if (tool == 107 || tool == 108) return;
    if (tool == 115) {
        sm.cursor = SEM_CURSOR_IBEAM;
        return;
    }
    if (sm.resize) {
        static const int BY_HANDLE[9] = {0, SEM_CURSOR_SIZENWSE, SEM_CURSOR_SIZENS, SEM_CURSOR_SIZENESW,
                                         SEM_CURSOR_SIZEWE, SEM_CURSOR_SIZEWE, SEM_CURSOR_SIZENESW,
                                         SEM_CURSOR_SIZENS, SEM_CURSOR_SIZENWSE};
        // The tests run in the order of semgui_mouse_down, so the cursor announces what a press
        // would grab.
        const int h = sem_hit_handle(dev, x, y);
        if (h >= 1) {
            sm.cursor = BY_HANDLE[h];
            return;
        }
    }
    if (gui_sem_hit_connector_handle(dev, x, y) >= 0) {
        sm.cursor = SEM_CURSOR_CONNECTOR;
        return;
    }
    // With nothing selected the object test is skipped, so a drawing tool shows its cross even
    // over an object.
    const int n = sm.selection.empty() ? -1 : semgui_object_at(dev, x, y);
    if (n >= 0) {
        const bool selected = std::find(sm.selection.begin(), sm.selection.end(), n) != sm.selection.end();
        // The move cursor needs a node in the selection, since a drag of connectors alone moves
        // nothing.
        sm.cursor = selected && any_selected_node(dev) ? SEM_CURSOR_SIZEALL : SEM_CURSOR_ARROW;
        return;
    }
    sm.cursor = tool == 100 ? SEM_CURSOR_ARROW : SEM_CURSOR_CROSS;
}
