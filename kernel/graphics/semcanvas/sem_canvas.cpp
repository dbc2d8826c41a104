// The builder canvas's mapping, zoom, handles, box resizing, outlines and
// selection.
#include "kernel/graphics/semcanvas/sem_canvas.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/semcanvas/sem_host.h"
#include "kernel/graphics/semcanvas/sem_signal.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/kavu/geometry/geo_plane.h"

namespace {

// Separators of the "selected" list.
const char SEM_LIST_SEPS[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";

void invalidate(gr_device *dev)
{
    if (sem_host.invalidate) sem_host.invalidate(dev);
}

}  // namespace

int sem_object_count(gr_device *dev)
{
    // A null device, or one without a screen part, counts as having no objects, so sem_object
    // gives null for it whatever the number.
    return dev && dev->scr ? static_cast<int>(dev->scr->objects.size()) : 0;
}

const sem_draw_object *sem_object(gr_device *dev, int n)
{
    if (n < 0 || n >= sem_object_count(dev)) return nullptr;
    return dev->scr->objects[static_cast<size_t>(n)];
}

// Null reads as kind 0, so callers may pass the result of sem_object straight in, but they must
// not take 0 for a found object.
int sem_object_kind(const sem_draw_object *o) { return o ? o->ids[0] : 0; }

void sem_object_point(const sem_draw_object *o, int i, int *x, int *y)
{
    *x = o->first[2 * i];
    *y = o->first[2 * i + 1];
}

bool sem_to_model(const gr_device *dev, int x, int y, double *X, double *Y)
{
    const int32_t *r = dev->scr_draw_rect;
    // Both axes are divided by the page width, which keeps one model unit equally long across and
    // down. With the page at {10, 20, 111, 220} and an extent of 1000, w is 100, and the pixel
    // (60, 170) gives X = 50 / 100 * 1000 = 500 and Y = (220 - 170) / 100 * 1000 = 500.
    const int w = r[2] - r[0] - 1;
    if (w < 1) return false;
    const float dx = static_cast<float>(x) - static_cast<float>(r[0]);
    const float dy = static_cast<float>(r[3]) - static_cast<float>(y);
    const double s = dev->st.x_extent;
    *X = static_cast<double>(dx) / w * s;
    *Y = static_cast<double>(dy) / w * s;
    return true;
}

void sem_clamp_to_page(const gr_device *dev, int *x, int *y)
{
    const int32_t *r = dev->scr_draw_rect;
    *x = std::clamp(*x, std::min(r[0], r[2]), std::max(r[0], r[2]));
    *y = std::clamp(*y, std::min(r[1], r[3]), std::max(r[1], r[3]));
}

bool semgui_set_zoom(gr_device *dev, int code, int client_w, int client_h)
{
    gr_sem_fields &sm = dev->sem;
    // Cleared before anything can return, so an anchor other than 0 belongs to the latest call
    // that really changed the zoom.
    sm.zoom_anchor_x = sm.zoom_anchor_y = 0;
    const int32_t *r = dev->scr_draw_rect;
    const int pw = r[2] - r[0], ph = r[3] - r[1];
    const int cur = sm.zoom;
    int z = cur;
    if (code > 0) {
        z = code;
    } else if (code == -1) {
        // The first step above the current zoom wins; when there is none, z keeps the current
        // value and the call reports no change.
        for (int step : SEM_ZOOM_STEPS)
            if (step > cur) {
                z = step;
                break;
            }
    } else if (code == -2) {
        for (int i = static_cast<int>(std::size(SEM_ZOOM_STEPS)) - 1; i >= 0; --i)
            if (SEM_ZOOM_STEPS[i] < cur) {
                z = SEM_ZOOM_STEPS[i];
                break;
            }
    } else if (code == 0) {
        // A minimised window or an empty page has no ratio to fit.
        if (client_w <= 0 || client_h <= 0 || pw <= 0 || ph <= 0) return true;
        // The tighter dimension sets the factor. A client area of 800 by 400 (ratio 2) and a page
        // of 400 by 800 (ratio 0.5) are limited by height, so f = 400 / 800 = 0.5 and a zoom of
        // 200 becomes 100. The factor applies to the current zoom because the page is measured at
        // that zoom.
        const double client_ratio = static_cast<double>(client_w) / client_h;
        const double page_ratio = static_cast<double>(pw) / ph;
        const double f = client_ratio > page_ratio ? static_cast<double>(client_h) / ph
                                                   : static_cast<double>(client_w) / pw;
        z = static_cast<int>(cur * f);
    }
    z = std::clamp(z, 50, 800);
    // The label is written before the test for a change, so that a request cut back by the clamp
    // still shows the zoom in force: 900 asked for at 800 shows 800%.
    semgui_zoom_label(dev, z);
    if (z == cur) return true;
    sm.zoom = z;
    // The anchor is the centre of the visible part of the page in model units, or of the page
    // itself where that is smaller than the client area. With r[0] = -300, a page 1001 pixels wide
    // and a client width of 400, it is (200 + 300) / 1000 = half the extent. The test on pw keeps
    // the divisor above 0.
    if (pw >= 2) {
        const double W = dev->st.x_extent;
        sm.zoom_anchor_x = (std::min(pw, client_w) * 0.5 - r[0]) / (pw - 1) * W;
        sm.zoom_anchor_y = (r[3] - std::min(ph, client_h) * 0.5) / (pw - 1) * W;
    }
    return false;
}

void semgui_zoom_label(gr_device *dev, int percent)
{
    if (!sem_host.zoom_label) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    sem_host.zoom_label(dev, text);
}

int semgui_object_at(gr_device *dev, int x, int y)
{
    const int32_t q[4] = {x, y, x, y};
    // A rectangle of no size makes this a point query, whose first entry is the topmost object.
    const std::vector<int32_t> hit = sem_objects_in_rect(dev, q);
    return hit.empty() ? -1 : hit.front();
}

// Handles 1 to 3 run along the top, 4 and 5 are the left and right middles, and 6 to 8 run along
// the bottom. The right and bottom squares centre on the last pixel inside the exclusive edge: for
// l = 10 and w = 100 the columns start at 8, 58 and 107, the last one covering 107 to 111 around
// pixel 109. A handle outside 1..8 gets the square of handle 1.
void gui_sem_handle_rect(int32_t out[4], int handle, int l, int t, int w, int h)
{
    // Columns: left edge, middle, right edge; rows likewise.
    const int cx[3] = {l - 2, l + w / 2 - 2, l + w - 3};
    const int cy[3] = {t - 2, t + h / 2 - 2, t + h - 3};
    static const int col[9] = {0, 0, 1, 2, 0, 2, 0, 1, 2};
    static const int row[9] = {0, 0, 0, 0, 1, 1, 2, 2, 2};
    const int c = handle >= 1 && handle <= 8 ? col[handle] : 0, rw = handle >= 1 && handle <= 8 ? row[handle] : 0;
    out[0] = cx[c];
    out[1] = cy[rw];
    out[2] = cx[c] + 5;
    out[3] = cy[rw] + 5;
}

int sem_hit_handle(gr_device *dev, int x, int y)
{
    const int32_t *r = dev->sem.selection_rect;
    if (r[0] >= r[2] || r[1] >= r[3]) return -1;
    // On a small rectangle the squares overlap, and the lowest handle number wins.
    for (int hnd = 1; hnd <= 8; ++hnd) {
        int32_t sq[4];
        gui_sem_handle_rect(sq, hnd, r[0], r[1], r[2] - r[0], r[3] - r[1]);
        if (x >= sq[0] && x < sq[2] && y >= sq[1] && y < sq[3]) return hnd;
    }
    return -1;
}

int gui_sem_hit_connector_handle(gr_device *dev, int x, int y)
{
    const sem_draw_object *o = sem_selected_object(dev);
    if (!o || !o->first_set) return -1;
    const int kind = sem_object_kind(o);
    if (!sem_is_connector(kind)) return -1;
    // A straight connector's ends are P0 and P1.
    const int n = kind == SEM_KIND_LINE ? 2 : 4;
    // The tolerance is 3 pixels each way, and of several points within reach the first in order
    // wins.
    for (int i = 0; i < n; ++i) {
        int px, py;
        sem_object_point(o, i, &px, &py);
        if (std::abs(x - px) <= 3 && std::abs(y - py) <= 3) return kind == SEM_KIND_CURVE && i == 2 ? -1 : i;
    }
    return -1;
}

void semgui_resize_box(int32_t out[4], int handle, const int32_t box[4], bool keep_aspect, int dx, int dy,
                       int32_t *ax, int32_t *ay)
{
    const float l = static_cast<float>(box[0]), t = static_cast<float>(box[1]);
    const float r = static_cast<float>(box[2]), b = static_cast<float>(box[3]);
    const float e = r - l, h = b - t;
    // A flat box has no aspect to keep.
    if (e == 0 || h == 0) keep_aspect = false;
    // A is the change in height that matches dx at the box's aspect, and M the change in width
    // that matches dy. Corners and handles 4 and 5 follow dx through A, so a corner drag that
    // keeps the aspect ignores dy; handles 2 and 7 follow dy through M.
    const int A = keep_aspect ? static_cast<int>(h / e * static_cast<float>(dx)) : 0;
    const int M = keep_aspect ? static_cast<int>(e / h * static_cast<float>(dy)) : 0;
    const float cx = (l + r) / 2, cy = (t + b) / 2;
    float nl = l, nt = t, nw = e, nh = h, fx = cx, fy = cy;
    const float fdx = static_cast<float>(dx);
    float fdy = static_cast<float>(dy);
    switch (handle) {
    case 1:
        if (keep_aspect) fdy = static_cast<float>(A);
        nw = e - fdx; nh = h - fdy; nt = t + fdy; nl = l + fdx; fx = r; fy = b;
        break;
    case 2:
        // The side that is not dragged grows evenly about the middle. For the box {0, 0, 200, 100}
        // and dy = -10, M is -20, so the width becomes 220, the left edge -10 and the result {-10,
        // -10, 210, 100}, with (100, 100) fixed.
        nh = h - fdy; nt = t + fdy; fx = cx; fy = b;
        if (keep_aspect) {
            nw = e - static_cast<float>(M);
            nl = l + static_cast<float>(M) / 2;
        }
        break;
    case 3:
        // At the top right and bottom left corners the box grows when dx and dy have opposite
        // signs, hence -A. The box {0, 0, 200, 100} with dx = 40 has A = 20, so the top moves to
        // -20 and the result is {0, -20, 240, 100}.
        if (keep_aspect) fdy = static_cast<float>(-A);
        nw = e + fdx; nh = h - fdy; nt = t + fdy; fx = l; fy = b;
        break;
    case 4:
        nw = e - fdx; nl = l + fdx; fx = r; fy = cy;
        if (keep_aspect) {
            nh = h - static_cast<float>(A);
            nt = t + static_cast<float>(A) / 2;
        }
        break;
    case 5:
        nw = e + fdx; fx = l; fy = cy;
        if (keep_aspect) {
            nh = h + static_cast<float>(A);
            nt = t - static_cast<float>(A) / 2;
        }
        break;
    case 6:
        if (keep_aspect) fdy = static_cast<float>(-A);
        nw = e - fdx; nh = h + fdy; nl = l + fdx; fx = r; fy = t;
        break;
    case 7:
        nh = h + fdy; fx = cx; fy = t;
        if (keep_aspect) {
            nw = e + static_cast<float>(M);
            nl = l - static_cast<float>(M) / 2;
        }
        break;
    case 8:
        if (keep_aspect) fdy = static_cast<float>(A);
        nw = e + fdx; nh = h + fdy; fx = l; fy = t;
        break;
    case 0:
        // About the centre, each edge moves by half of the change in size, and the fixed point
        // stays the centre set above.
        if (keep_aspect) fdy = static_cast<float>(A);
        nw = e + fdx; nh = h + fdy; nt = t - fdy / 2; nl = l - fdx / 2;
        break;
    default: break;
    }
    // The edges are truncated towards 0 and not put in order, so a drag past the opposite side
    // gives a left greater than the right, or a top greater than the bottom.
    out[0] = static_cast<int32_t>(nl);
    out[1] = static_cast<int32_t>(nt);
    out[2] = static_cast<int32_t>(nl + nw);
    out[3] = static_cast<int32_t>(nt + nh);
    *ax = static_cast<int32_t>(fx);
    *ay = static_cast<int32_t>(fy);
}

bool semgui_segment_intersect(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                              double dy, double *x, double *y)
{
    // D is the cross product of the two directions. It is 0 for parallel segments and for one of
    // no length, so segments that overlap on the same line also report no crossing.
    const double D = (dy - cy) * (bx - ax) - (dx - cx) * (by - ay);
    if (D == 0) return false;
    // u is the position along a-b and v along c-d, both with their ends included. For (0, 0)-(10,
    // 0) and (4, -5)-(4, 5), D is 100, u is 0.4 and v is 0.5, which gives the point (4, 0).
    const double u = ((cx - ax) * (dy - cy) - (cy - ay) * (dx - cx)) / D;
    const double v = ((cx - ax) * (by - ay) - (cy - ay) * (bx - ax)) / D;
    if (u < 0 || u > 1 || v < 0 || v > 1) return false;
    *x = ax + u * (bx - ax);
    *y = ay + u * (by - ay);
    return true;
}

bool semgui_outline_intersect(const sem_draw_object *o, double x1, double y1, double x2, double y2, double *x,
                              double *y)
{
    if (!o || !o->first_set) return false;
    const double p0x = o->first[0], p0y = o->first[1], p1x = o->first[2], p1y = o->first[3];
    switch (sem_object_kind(o)) {
    case SEM_KIND_BOX: {
        const double sides[4][4] = {{p0x, p0y, p1x, p0y}, {p1x, p0y, p1x, p1y}, {p1x, p1y, p0x, p1y},
                                    {p0x, p1y, p0x, p0y}};
        // The sides are tried in the order top, right, bottom, left of a box whose first point is
        // its top left. A segment that crosses two sides yields the first in this order, not the
        // one nearest its start.
        for (const auto &sd : sides)
            if (semgui_segment_intersect(sd[0], sd[1], sd[2], sd[3], x1, y1, x2, y2, x, y)) return true;
        return false;
    }
    case SEM_KIND_ELLIPSE: {
        double xb, yb;
        // The second crossing is computed but dropped.
        return geo_ellipse_line_intersect2(p0x, p0y, p1x, p1y, x1, y1, x2, y2, x, y, &xb, &yb) > 0;
    }
    case SEM_KIND_LINE: return semgui_segment_intersect(p0x, p0y, p1x, p1y, x1, y1, x2, y2, x, y);
    // Other kinds, a free box among them, have no outline here, so a Shift drag onto one falls
    // back to the free snap.
    default: return false;
    }
}

namespace {

// The object the dragged end attaches to, -1 none.
int attached_object(gr_device *dev, const sem_draw_object *c)
{
    const int kind = sem_object_kind(c), h = dev->sem.connector_handle;
    int n = -1;
    // ids[1] is the object at the first end and ids[2] the one at the last. A curve's last end is
    // handle 3 and a line's is handle 1; the curvature handles in between attach to nothing.
    if (kind == SEM_KIND_CURVE) n = h == 0 ? c->ids[1] : h == 3 ? c->ids[2] : -1;
    else if (kind == SEM_KIND_LINE) n = h == 0 ? c->ids[1] : h == 1 ? c->ids[2] : -1;
    return sem_object(dev, n) ? n : -1;
}

}  // namespace

int semgui_snap_endpoint(gr_device *dev, int x, int y, double *ox, double *oy, double *pos_or_angle)
{
    const sem_draw_object *c = sem_selected_object(dev);
    if (!c) return -1;
    const int n = attached_object(dev, c);
    const sem_draw_object *a = sem_object(dev, n);
    if (!a || !a->first_set) return -1;
    const double x1 = a->first[0], y1 = a->first[1], x2 = a->first[2], y2 = a->first[3];
    switch (sem_object_kind(a)) {
    case SEM_KIND_LINE: {
        // The ends are taken from the stored coordinates when t is exactly 0 or 1, so that no
        // rounding shifts the point off them.
        const double t = geo_lineprop_nearpt(x, y, x1, y1, x2, y2);
        *ox = t == 0 ? x1 : t == 1 ? x2 : x1 + t * (x2 - x1);
        *oy = t == 0 ? y1 : t == 1 ? y2 : y1 + t * (y2 - y1);
        *pos_or_angle = t;
        return n;
    }
    case SEM_KIND_BOX:
    case SEM_KIND_FREE_BOX: geo_box_line_intersect(x1, y1, x2, y2, x, y, ox, oy, pos_or_angle); return n;
    case SEM_KIND_ELLIPSE: geo_ellipse_line_intersect(x1, y1, x2, y2, x, y, ox, oy, pos_or_angle); return n;
    default: return -1;
    }
}

bool semgui_snap_endpoint_constrained(gr_device *dev, int x, int y, double *ox, double *oy)
{
    const sem_draw_object *c = sem_selected_object(dev);
    if (!c || !c->first_set) return false;
    const int kind = sem_object_kind(c), h = dev->sem.connector_handle;
    if (kind == SEM_KIND_CURVE && h != 0 && h != 3) {
        const int sx = dev->sem.drag_start[0], sy = dev->sem.drag_start[1];
        // The larger displacement from the drag start decides the axis, and a tie goes to the
        // horizontal.
        if (std::abs(sx - x) >= std::abs(sy - y)) {
            *ox = x;
            *oy = sy;
        } else {
            *ox = sx;
            *oy = y;
        }
        return true;
    }
    const sem_draw_object *a = sem_object(dev, attached_object(dev, c));
    if (!a || !a->first_set) return false;
    int fx, fy;
    // The fixed end is the one opposite the dragged handle. For an end handle the pointer's own
    // position plays no part: the result depends on the fixed end and the attached object alone.
    if (kind == SEM_KIND_CURVE) sem_object_point(c, h == 3 ? 0 : 3, &fx, &fy);
    else sem_object_point(c, h == 1 ? 0 : 1, &fx, &fy);
    const int cx = (a->first[0] + a->first[2]) / 2, cy = (a->first[1] + a->first[3]) / 2;
    // The line runs along the axis on which the fixed end is farther from the centre. From (100,
    // 50) to a box {60, 180, 160, 220} with its centre at (110, 200), the distances are 10 and
    // 150, so the vertical segment to (100, 200) is tested and meets the top side at (100, 180).
    if (std::abs(fx - cx) < std::abs(fy - cy)) return semgui_outline_intersect(a, fx, fy, fx, cy, ox, oy);
    return semgui_outline_intersect(a, fx, fy, cx, fy, ox, oy);
}

void semgui_finish_handle_drag(gr_device *dev, int x, int y)
{
    int number = -1;
    const sem_draw_object *c = sem_selected_object(dev, &number);
    if (!c) return;
    const int kind = sem_object_kind(c), h = dev->sem.connector_handle;
    double ox = 0, oy = 0, v = 0;
    if (kind == SEM_KIND_CURVE && (h == 1 || h == 2)) {
        sedi_curvature_signal(dev, h, number, x, y);
    } else if (kind == SEM_KIND_CURVE && (h == 0 || h == 3)) {
        // A curve's end handles 0 and 3 are mapped to the end numbers 0 and 1, which a line's
        // handles already are.
        if (semgui_snap_endpoint(dev, x, y, &ox, &oy, &v) >= 0) sedi_move_attachment(dev, h == 0 ? 0 : 1, v);
    } else if (kind == SEM_KIND_LINE) {
        const int n = semgui_snap_endpoint(dev, x, y, &ox, &oy, &v);
        if (n < 0) return;
        // The snapped value is a position along the connector when the attached object is a line,
        // and an angle otherwise, so each needs its own signal.
        if (sem_object_kind(sem_object(dev, n)) == SEM_KIND_LINE) sedi_move_endpoint_signal(dev, v);
        else sedi_move_attachment(dev, h, v);
    }
}

// No signal is sent here; callers that must tell the model do so themselves. Numbers are not
// checked against the object count, so readers of the selection have to allow for a null object.
void sem_set_selection(gr_device *dev, std::vector<int32_t> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    dev->sem.selection = std::move(numbers);
    invalidate(dev);
}

void gui_sem_clear_selection(gr_device *dev, bool notify)
{
    // Read before the clear, since afterwards nothing tells whether there was a selection to
    // report.
    const bool had = !dev->sem.selection.empty();
    dev->sem.selection.clear();
    invalidate(dev);
    if (notify && had) semgui_signal(dev->name, "Selected", "", "select objects");
}

const sem_draw_object *sem_selected_object(gr_device *dev, int *number)
{
    if (dev->sem.selection.size() != 1) return nullptr;
    const int n = dev->sem.selection.front();
    // The number is written even when no object has it, and left untouched when the selection does
    // not hold exactly one entry.
    if (number) *number = n;
    return sem_object(dev, n);
}

bool sem_multiple_nodes_selected(gr_device *dev)
{
    int nodes = 0;
    for (int32_t n : dev->sem.selection) {
        // Numbers out of range have to be skipped before the kind test, because their null object
        // would read as kind 0.
        if (n < 0 || n >= sem_object_count(dev)) continue;
        const sem_draw_object *o = sem_object(dev, n);
        if (!sem_is_connector(sem_object_kind(o)) && ++nodes > 1) return true;
    }
    return false;
}

int semgui_parse_objects(parse_ctx *pc, gr_device *dev)
{
    const int count = sem_object_count(dev);
    std::vector<int32_t> numbers;
    for (;;) {
        const char *t = tok_next(pc, SEM_LIST_SEPS);
        if (*t == '\0') break;
        if (*t == '"') ++t;
        // A token that is no integer literal names no object.
        long long v = -1;
        if (int_text_check(t) == 0) {
            // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would otherwise reject a good number. An overflowing literal becomes -1 and is
            // refused like any number that names no object.
            errno = 0;
            v = std::strtoll(t, nullptr, 10);
            if (errno == ERANGE) v = -1;
        }
        if (v < 0 || v >= count) {
            // One bad token discards the whole list, including the good numbers before it.
            sem_set_selection(dev, {});
            return err_report(125);
        }
        numbers.push_back(static_cast<int32_t>(v));
    }
    // An empty list gets here too: it clears the selection and returns 0. With three objects, the
    // list 2 0 2 selects {0, 2}.
    sem_set_selection(dev, std::move(numbers));
    return 0;
}
