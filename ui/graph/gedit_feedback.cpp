// Selection feedback: the selection overlay of every edit-mode paint and
// the three overlays of a held button.
#include "ui/graph/gedit_feedback.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "include/korva/host/dataset.h"
#include "include/korva/host/graph_editor.h"

namespace {

// Draws the red marks of edit mode with the caller's painter and reports what it drew.
// gedit_draw_selection marks the selection itself, and gedit_draw_overlay draws the one overlay of
// a held button. Both turn graph units into pixels through the gedit_geom functions, and both save
// and restore the painter, so pens and brushes set by the helpers do not leak out. The grid lists
// belong to the caller and are refilled by gedit_load_grid whenever a grid is about to be drawn.
const QColor RED(255, 0, 0);

QPen red_pen(int width = 1) { return QPen(RED, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); }

bool missing(double v) { return host_data_is_missing(v); }

void hollow_rect(QPainter &p, int l, int t, int r, int b)
{
    // The right and bottom bounds are exclusive, while QRect's two-point constructor takes
    // inclusive corners, hence the minus one. Bounds 10 and 13 give a rectangle 3 wide, whose
    // outline with a pen of width 1 is 4 pixels across.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
}

// A line with squares from -2 to +2 pixels around both ends, filled with
// the context's brush (white).
void line_with_ends(QPainter &p, QPoint a, QPoint b, gedit_feedback_stats &st)
{
    p.setPen(red_pen());
    p.drawLine(a, b);
    p.setBrush(Qt::white);
    // Each square is 4 wide, and the pen adds one pixel, so an end at x = 50 gets a square over 48
    // to 52 with the end in its middle. The squares come after the line so that their white fill
    // covers it.
    p.drawRect(QRect(a.x() - 2, a.y() - 2, 4, 4));
    p.drawRect(QRect(b.x() - 2, b.y() - 2, 4, 4));
    p.setBrush(Qt::NoBrush);
    st.line_from = a;
    st.line_to = b;
}

void cross(QPainter &p, QPoint c, int L)
{
    // The arms reach L pixels to each side of the centre and use the pen that the caller has set.
    p.drawLine(c.x() - L, c.y(), c.x() + L, c.y());
    p.drawLine(c.x(), c.y() - L, c.x(), c.y() + L);
}

// Crosses over the selected plot's data points; labels: the marker-label
// crosses, shifted by the label offset.
void data_crosses(QPainter &p, const gedit_space &s, const gedit_plot &plot, bool want_box, bool labels,
                  gedit_feedback_stats &st)
{
    if (plot.serset < 0)
        return;
    const long long n = host_graph_editor_serset_rows(plot.serset);
    if (n <= 0)
        return;
    // The stride, rounded up, keeps a large plot to at most 300 observations per paint: 300 rows
    // give a stride of 1, and 1000 rows give 4 and so 250 reads.
    const long long m = (n + 299) / 300;
    // Label crosses have a fixed arm of 4 pixels. Other crosses follow the marker size, and a size
    // that comes to 0 pixels also falls back to 4, since the cross would otherwise have no arms.
    int L = labels ? 4 : gedit_plen_x(s, plot.marker_size);
    if (L == 0)
        L = 4;
    QPen pen = red_pen();
    pen.setWidthF(labels ? 1.0 : std::max(1.0, plot.pen_width));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A negative obs means that the whole plot is selected; otherwise obs is the zero-based row of
    // the one selected point.
    const bool all = plot.obs < 0;
    int minx = 0, miny = 0, maxx = 0, maxy = 0;
    bool any = false;
    // Both pairs and the label position of one observation, read together:
    // the stride touches one record of each step, not a window of them.
    const int vars[5] = {plot.xvar[0], plot.yvar[0], plot.xvar[1], plot.yvar[1],
                         labels ? plot.position_var : -1};
    // Draws up to two crosses for row i, one for each variable pair. A row that cannot be read is
    // skipped and not counted, and a pair with an absent variable is passed over before its slots
    // in v are looked at.
    auto mark = [&](long long i) {
        double v[5];
        if (!host_graph_editor_serset_values(i, vars, 5, v))
            return;
        ++st.observations;
        for (int k = 0; k < 2; ++k) {
            if (plot.xvar[k] < 0 || plot.yvar[k] < 0)
                continue;
            const double x = v[2 * k], y = v[2 * k + 1];
            if (missing(x) || missing(y))
                continue;
            // The scaled value is cut to whole graph units before the label shift is added and
            // before the change to pixels: x = 1.25 with scale 10 and offset 5 gives 17.5, thus
            // 17.
            double gx = std::trunc(x * plot.xscale + plot.xoffset), gy = std::trunc(y * plot.yscale + plot.yoffset);
            if (labels) {
                // Without a position variable the label lies gap_x to the right and gap_y up. With
                // one, gap_x is the distance in the direction of the clock position, and gap_y is
                // not used.
                double dx = plot.gap_x, dy = plot.gap_y;
                if (plot.position_var >= 0)
                    gedit_clock_shift(v[4], plot.gap_x, &dx, &dy);
                gx += dx;
                gy += dy;
            }
            const QPoint c(gedit_px(s, gx), gedit_py(s, gy));
            cross(p, c, L);
            if (st.crosses == 0)
                st.first_cross = c;
            ++st.crosses;
            // The first cross starts the bounds; starting from the zeros above would pull the box
            // to the view's origin.
            if (!any) {
                minx = maxx = c.x();
                miny = maxy = c.y();
                any = true;
            } else {
                minx = std::min(minx, c.x());
                maxx = std::max(maxx, c.x());
                miny = std::min(miny, c.y());
                maxy = std::max(maxy, c.y());
            }
        }
    };
    if (all) {
        for (long long i = 0; i < n; i += m)
            mark(i);
    } else if (plot.obs < n) {
        mark(plot.obs);
    }
    // The box goes around the crosses drawn, widened by L so that their arms fit in. A single
    // selected observation gets no box.
    if (want_box && all && any) {
        p.setPen(red_pen());
        p.drawRect(QRect(QPoint(minx - L, miny - L), QPoint(maxx + L, maxy + L)));
        st.box = true;
    }
}

void selection_outline(QPainter &p, const gedit_box &r)
{
    p.setPen(red_pen());
    // The selection box includes its right and bottom corners, while hollow_rect excludes them,
    // hence the plus one.
    hollow_rect(p, r.l, r.t, r.r + 1, r.b + 1);
}

// The nearest lines on either side of v: before (the largest value below
// v, or the smallest above) and after (the smallest above, or the largest
// below); v itself when a line lies at v.
void nearest(const std::vector<int> &lines, int v, int *before, int *after)
{
    if (std::find(lines.begin(), lines.end(), v) != lines.end()) {
        *before = *after = v;
        return;
    }
    bool hb = false, ha = false;
    int b = 0, a = 0;
    for (int x : lines) {
        if (x < v && (!hb || x > b)) b = x, hb = true;
        if (x > v && (!ha || x < a)) a = x, ha = true;
    }
    *before = hb ? b : a;
    *after = ha ? a : b;
}

}  // namespace

void gedit_clock_shift(double c, double g, double *dx, double *dy)
{
    *dx = *dy = 0;
    // The outputs are already zeroed here, so a rejected position overwrites the caller's default
    // shift with none.
    if (missing(c) || !(c >= 1 && c <= 12))
        return;
    // The angle runs clockwise from 9 o'clock: 9 gives 0 and a shift of g to the left, 12 gives a
    // quarter turn and a shift up, 3 gives half a turn and a shift to the right. The split at 9
    // keeps it within one turn.
    const double angle = c < 9 ? (c + 3) * std::numbers::pi / 6 : (c - 9) * std::numbers::pi / 6;
    *dx = -std::cos(angle) * g;
    *dy = std::sin(angle) * g;
}

void gedit_load_grid(const gedit_space &s, gedit_grid &grid)
{
    auto load = [&s](const char *ref, std::vector<int> &out, bool rows) {
        std::vector<double> values;
        // Leaving before the clear is what keeps the earlier pixels when the item cannot be read.
        if (!host_graph_editor_object_doubles(ref, &values))
            return false;
        out.clear();
        for (double v : values)
            out.push_back(rows ? gedit_py(s, v) : gedit_px(s, v));
        return true;
    };
    if (!load("._Gr_Global.grid_rowpos", grid.rows, true))
        return;
    load("._Gr_Global.grid_colpos", grid.cols, false);
}

gedit_feedback_stats gedit_draw_selection(QPainter &p, const gedit_space &s, const gedit_selection &sel,
                                          bool dragging, const gedit_plot &plot, gedit_grid &grid)
{
    gedit_feedback_stats st;
    p.save();
    if (sel.tool == 2 && sel.valid && sel.constraint != 0) {
        gedit_load_grid(s, grid);
        if (!grid.rows.empty() && !grid.cols.empty()) {
            // The positions may come in any order, so the extremes are searched for. Each row line
            // runs from the leftmost to the rightmost column, and each column line between the
            // outer rows.
            const auto [cmin, cmax] = std::minmax_element(grid.cols.begin(), grid.cols.end());
            const auto [rmin, rmax] = std::minmax_element(grid.rows.begin(), grid.rows.end());
            p.setPen(QPen(QColor(255, 165, 165), 1));
            for (int y : grid.rows)
                p.drawLine(std::min(s.right, *cmin), y, std::max(s.left, *cmax), y);
            for (int x : grid.cols)
                p.drawLine(x, std::min(s.bottom, *rmin), x, std::max(s.top, *rmax));
            // The selection goes over the pale grid, with a small square set into each of its four
            // corners.
            const gedit_box r = gedit_sel_box(s, sel);
            selection_outline(p, r);
            hollow_rect(p, r.l, r.t, r.l + 3, r.t + 3);
            hollow_rect(p, r.r - 2, r.t, r.r + 1, r.t + 3);
            hollow_rect(p, r.l, r.b - 2, r.l + 3, r.b + 1);
            hollow_rect(p, r.r - 2, r.b - 2, r.r + 1, r.b + 1);
        }
    } else if (sel.tool == 1 && !dragging && sel.valid) {
        // This branch is skipped during a drag, so the marks do not stay at the old place while
        // the overlay moves. The cases differ in what shows the object best: crosses with a box,
        // crosses alone, shifted label crosses, a line with or without end squares, or an outline.
        switch (sel.type) {
        case GEDIT_LINE:
        case GEDIT_SCATTER:
        case GEDIT_BARM:
        case GEDIT_PCARROW:
        case GEDIT_CONNECTED:
        case GEDIT_DOT: data_crosses(p, s, plot, true, false, st); break;
        case GEDIT_AREA:
        case GEDIT_SPIKE:
        case GEDIT_BAR:
        case GEDIT_DROPLINE: data_crosses(p, s, plot, false, false, st); break;
        case GEDIT_MARKERLABEL: data_crosses(p, s, plot, true, true, st); break;
        case GEDIT_ARROW:
        case GEDIT_REFLINE: line_with_ends(p, gedit_corner1(s, sel), gedit_corner2(s, sel), st); break;
        case GEDIT_DOTPLOTLINE:
            p.setPen(red_pen());
            p.drawLine(gedit_corner1(s, sel), gedit_corner2(s, sel));
            break;
        default: selection_outline(p, gedit_sel_box(s, sel)); break;
        }
    }
    p.restore();
    return st;
}

gedit_feedback_stats gedit_draw_overlay(QPainter &p, int kind, const gedit_space &s, const gedit_selection &sel,
                                        const gedit_pointer &ptr, gedit_grid &grid)
{
    gedit_feedback_stats st;
    p.save();
    const QPoint d = ptr.down, pt = ptr.last_move, delta = pt - d;
    if (kind == 1) {
        // A fixed object has no cell to go to, so the lists are emptied and nothing is drawn.
        if (sel.constraint == 0) {
            grid.rows.clear();
            grid.cols.clear();
        } else {
            gedit_load_grid(s, grid);
            if (!grid.rows.empty() && !grid.cols.empty()) {
                int y1, y2, x1, x2;
                nearest(grid.rows, pt.y(), &y1, &y2);
                nearest(grid.cols, pt.x(), &x1, &x2);
                const int w = x2 - x1, h = y2 - y1;
                // Starting from the longer side lets the first edge within a quarter of the cell
                // qualify.
                double best = std::max(w, h);
                int choice = 0;
                // An edge is taken when the pointer is within a quarter of the cell from it and
                // nearer than the edge chosen before. In a cell over x 100 to 200 and y 100 to
                // 140, the point (110, 135) is 5 from the bottom and 10 from the left, so the
                // bottom wins. A side of length 0, with the pointer on a line or beyond the grid,
                // takes its zero_ok edge at any distance.
                auto test = [&](double dist, double side, bool zero_ok, int edge) {
                    if ((dist < best && dist < side / 4.0) || (zero_ok && side == 0)) {
                        best = dist;
                        choice = edge;
                    }
                };
                test(std::abs(y2 - pt.y()), h, true, 1);
                test(std::abs(y1 - pt.y()), h, false, 2);
                test(std::abs(x1 - pt.x()), w, true, 3);
                test(std::abs(x2 - pt.x()), w, false, 4);
                st.cell_edge = choice;
                p.setPen(red_pen(choice ? 3 : 2));
                p.setBrush(Qt::NoBrush);
                switch (choice) {
                case 1: p.drawLine(x1, y2, x2, y2); break;
                case 2: p.drawLine(x1, y1, x2, y1); break;
                case 3: p.drawLine(x1, y1, x1, y2); break;
                case 4: p.drawLine(x2, y1, x2, y2); break;
                default:
                    // No edge is near, so the whole cell is framed, with filled 5-pixel squares
                    // just inside its corners.
                    p.drawRect(QRect(QPoint(x1, y1), QPoint(x2, y2)));
                    p.fillRect(QRect(x1, y1, 5, 5), RED);
                    p.fillRect(QRect(x2 - 4, y1, 5, 5), RED);
                    p.fillRect(QRect(x1, y2 - 4, 5, 5), RED);
                    p.fillRect(QRect(x2 - 4, y2 - 4, 5, 5), RED);
                    break;
                }
            }
        }
    } else if (kind == 2) {
        QPoint a = gedit_corner1(s, sel), b = gedit_corner2(s, sel);
        switch (sel.type) {
        case GEDIT_LINE:
        case GEDIT_ARROW:
            // With a corner picked, that end alone follows the pointer, and Shift holds it level
            // or upright relative to the down point. Without one, both ends move by the same
            // distance.
            if (ptr.corner != GEDIT_CORNER_NONE) {
                const QPoint q = ptr.shift ? gedit_shift_constrain(d, pt, false) : pt;
                (ptr.corner == GEDIT_CORNER_FIRST ? a : b) = q;
            } else {
                a += delta;
                b += delta;
            }
            line_with_ends(p, a, b, st);
            break;
        case GEDIT_REFLINE: {
            // A reference line keeps to its own direction of travel: constraint 3 drops the
            // sideways part of the move, constraint 2 the part up or down.
            const QPoint move(sel.constraint == 3 ? 0 : delta.x(), sel.constraint == 2 ? 0 : delta.y());
            line_with_ends(p, a + move, b + move, st);
            break;
        }
        default: {
            const gedit_box r = gedit_sel_box(s, sel);
            p.setPen(red_pen());
            hollow_rect(p, r.l + delta.x(), r.t + delta.y(), r.r + delta.x() + 1, r.b + delta.y() + 1);
            // The two points report the moved box's corners here, though no line with end squares
            // is drawn.
            st.line_from = QPoint(r.l + delta.x(), r.t + delta.y());
            st.line_to = QPoint(r.r + delta.x(), r.b + delta.y());
            break;
        }
        }
    } else if (kind == 3) {
        line_with_ends(p, d, pt, st);
    }
    p.restore();
    return st;
}
