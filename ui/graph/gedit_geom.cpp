// Graph editing geometry: the mapping, the clamps, the constraints and the
// hit tests.
#include "ui/graph/gedit_geom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Maps graph units to view pixels and applies the gestures' rules to points in pixels. The
// functions keep no state: the corners come from gedit_px and gedit_py, the selection box from the
// corners, and the inside test and the clamp from the box. An extent that is not above 0 counts as
// 1, so the mapping does not divide by zero.
float safe_extent(double e) { return e > 0 ? static_cast<float>(e) : 1.0f; }

}  // namespace

int gedit_plen_x(const gedit_space &s, double g)
{
    const float w1 = static_cast<float>(s.width() - 1);
    // Doubling, adding 1 and halving adds half a pixel, so the cut rounds a positive length to the
    // nearest pixel. With a width of 101 and xmax 50, a length of 3.3 gives 6.6 + 0.5 = 7.1, thus
    // 7.
    return static_cast<int>((2.0f * static_cast<float>(g) * w1 / safe_extent(s.xmax) + 1.0f) / 2.0f);
}

int gedit_plen_y(const gedit_space &s, double g)
{
    const float h1 = static_cast<float>(s.height() - 1);
    return static_cast<int>((2.0f * static_cast<float>(g) * h1 / safe_extent(s.ymax) + 1.0f) / 2.0f);
}

int gedit_px(const gedit_space &s, double gx)
{
    const float w1 = static_cast<float>(s.width() - 1);
    // The scale uses the width less one so that xmax falls on the last column inside: left 10,
    // right 111 and xmax 50 put 0 at 10 and 50 at 110.
    return static_cast<int>(static_cast<float>(s.left) +
                            (2.0f * static_cast<float>(gx) * w1 / safe_extent(s.xmax) + 1.0f) / 2.0f);
}

int gedit_py(const gedit_space &s, double gy)
{
    const float h1 = static_cast<float>(s.height() - 1);
    // Subtracting from the bottom turns the upward axis over. With top 0 and bottom 101, gy = 0
    // gives 100 and gy = ymax gives 0.
    return static_cast<int>(static_cast<float>(s.bottom) -
                            (2.0f * static_cast<float>(gy) * h1 / safe_extent(s.ymax) + 1.0f) / 2.0f);
}

QPoint gedit_corner1(const gedit_space &s, const gedit_selection &sel)
{
    return QPoint(gedit_px(s, sel.x1), gedit_py(s, sel.y1));
}

QPoint gedit_corner2(const gedit_space &s, const gedit_selection &sel)
{
    return QPoint(gedit_px(s, sel.x2), gedit_py(s, sel.y2));
}

gedit_box gedit_sel_box(const gedit_space &s, const gedit_selection &sel)
{
    const QPoint a = gedit_corner1(s, sel), b = gedit_corner2(s, sel);
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

bool gedit_hit_inside(const gedit_space &s, const gedit_selection &sel, QPoint p)
{
    if (!sel.valid)
        return false;
    const gedit_box r = gedit_sel_box(s, sel);
    return p.x() >= r.l && p.x() <= r.r && p.y() >= r.t && p.y() <= r.b;
}

bool gedit_hit_segment(QPoint p1, QPoint p2, QPoint p)
{
    if (p.x() < std::min(p1.x(), p2.x()) || p.x() > std::max(p1.x(), p2.x()) || p.y() < std::min(p1.y(), p2.y()) ||
        p.y() > std::max(p1.y(), p2.y()))
        return false;
    // Level and upright segments are settled first; an upright one would divide by zero in the
    // slope below.
    if (p1.y() == p2.y())
        return p.y() == p1.y();
    if (p1.x() == p2.x())
        return p.x() == p1.x();
    const double k = static_cast<double>(p1.y() - p2.y()) / static_cast<double>(p1.x() - p2.x());
    double along, own;
    if (k <= 1) {
        // The segment's y at the point's x.
        along = p1.y() + k * (p.x() - p1.x());
        own = p.y();
    } else {
        along = p1.x() + (p.y() - p1.y()) / k;
        own = p.x();
    }
    // From (0, 0) to (10, 4) the segment is at 1.2 for x = 3, so y = 1 and y = 2 both hit.
    return own == std::floor(along) || own == std::ceil(along);
}

gedit_corner gedit_pick_corner(const gedit_space &s, const gedit_selection &sel, QPoint down)
{
    const QPoint a = gedit_corner1(s, sel), b = gedit_corner2(s, sel);
    const double da = std::hypot(double(down.x() - a.x()), double(down.y() - a.y()));
    const double db = std::hypot(double(down.x() - b.x()), double(down.y() - b.y()));
    return db > da ? GEDIT_CORNER_FIRST : GEDIT_CORNER_SECOND;
}

QPoint gedit_keep_inside(const gedit_space &s, const gedit_selection &sel, gedit_corner corner, QPoint down, QPoint q)
{
    int lox = 0, hix = s.width(), loy = 0, hiy = s.height();
    if (sel.tool == 1 && corner == GEDIT_CORNER_NONE) {
        // The whole selection moves with the pointer: it stays inside.
        const gedit_box r = gedit_sel_box(s, sel);
        // The bounds are for the pointer, not the box. With a box over 20 to 60, a width of 100
        // and the button pressed at 30, the pointer may go from 10 to 70, which moves the box
        // between 0 to 40 and 60 to 100.
        lox = down.x() - r.l;
        hix = s.width() + down.x() - r.r;
        loy = down.y() - r.t;
        hiy = s.height() + down.y() - r.b;
    }
    return QPoint(std::max(lox, std::min(q.x(), hix)), std::max(loy, std::min(q.y(), hiy)));
}

QPoint gedit_shift_constrain(QPoint a, QPoint q, bool diagonals)
{
    const int dx = a.x() - q.x(), dy = a.y() - q.y();
    const int adx = std::abs(dx), ady = std::abs(dy);
    if (!diagonals) {
        // The longer distance from the anchor decides the axis, and a tie keeps the line level.
        if (adx < ady)
            q.setX(a.x());
        else
            q.setY(a.y());
        return q;
    }
    if (adx < ady / 4) {
        q.setX(a.x());
    } else if (ady < adx / 4) {
        q.setY(a.y());
    } else {
        // The shorter distance is stretched to the longer, and the sign keeps the point in its own
        // quadrant: from (0, 0), (10, 8) becomes (10, 10) and (10, -8) becomes (10, -10). The
        // product is taken in 64 bits so that it cannot overflow.
        const int sgn = (static_cast<long long>(dx) * dy < 0) ? 1 : -1;
        if (adx < ady)
            q.setX(a.x() + sgn * dy);
        else
            q.setY(a.y() + sgn * dx);
    }
    return q;
}
