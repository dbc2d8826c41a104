// Arrowheads.
#include "kernel/graphics/device/gr_arrow.h"

#include <cmath>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/dlist/dl_record.h"

namespace {

// Draws arrowheads, alone or on a line, from user-unit points into the current device. The two
// public entries in user units test gr_current first, because the mapping helpers and gr_head_user
// read it untested. gr_head_user takes the sizes from the drawing state, has arrow_geometry work
// out the corners and notch in user units, maps all four points and passes them to gr_arrowhead as
// integers.
int gr_mx(double x) { return gdi_round(gr_map_x(gr_current, x)); }
int gr_my(double y) { return gdi_round(gr_map_y(gr_current, y)); }

// The head with its tip at (x0, y0) and direction point (x1, y1), in user
// units, drawn with the current arrow sizes.
void gr_head_user(double x0, double y0, double x1, double y1)
{
    const gr_state &st = gr_current->st;
    double c1x, c1y, nx, ny, c2x, c2y;
    arrow_geometry(x0, y0, x1, y1, st.arrowlength, st.arrowwidth, st.arrowblength, &c1x, &c1y, &nx, &ny,
                   &c2x, &c2y);
    gr_arrowhead(gr_mx(x0), gr_my(y0), gr_mx(c1x), gr_my(c1y), gr_mx(nx), gr_my(ny), gr_mx(c2x), gr_my(c2y));
}

}  // namespace

void arrow_geometry(double x0, double y0, double x1, double y1, double L, double W, double B,
                    double *c1x, double *c1y, double *nx, double *ny, double *c2x, double *c2y)
{
    // The vector runs from the tip back along the shaft. Tip (0, 0), direction point (10, 0), L 4,
    // W 2 and B 3 give n 10, notch (3, 0) and corners (4, 1) and (4, -1).
    const double dx = x1 - x0, dy = y1 - y0;
    const double n = std::sqrt(dx * dx + dy * dy);
    // Coinciding points have no direction and would divide by zero, so the head lies along y, with
    // its corners W / 4 to either side.
    if (n == 0) {
        *c1x = x0 - W / 4;
        *c1y = y0 - L;
        *c2x = x0 + W / 4;
        *c2y = y0 - L;
        *nx = x0;
        *ny = y0 - B;
        return;
    }
    *nx = x0 + B * dx / n;
    *ny = y0 + B * dy / n;
    // Half the width along the normal (-dy, dx).
    const double wx = W / 2 * -dy / n, wy = W / 2 * dx / n;
    const double cx = L == 0 ? x0 : x0 + L * dx / n;
    const double cy = L == 0 ? y0 : y0 + L * dy / n;
    *c1x = cx + wx;
    *c1y = cy + wy;
    *c2x = cx - wx;
    *c2y = cy - wy;
}

void gr_arrowhead(int tx, int ty, int c1x, int c1y, int nx, int ny, int c2x, int c2y)
{
    gr_device *dev = gr_current;
    if (!dev) return;
    const bool fill = dev->st.arrowfill != 0;
    const double width = dev->st.line.linewidth;
    if (fill) {
        gr_set_double_attr(dev, GR_ATTR_LINEWIDTH, 0.000001);
        gr_line_commit(dev);
        gr_poly_begin(dev);
    }
    gr_moveto(dev, tx, ty);
    gr_lineto(dev, c1x, c1y);
    gr_lineto(dev, nx, ny);
    gr_lineto(dev, c2x, c2y);
    if (fill) {
        gr_poly_end(dev);
        gr_set_double_attr(dev, GR_ATTR_LINEWIDTH, width);
        gr_line_commit(dev);
    } else {
        // The outline needs this last line back to the tip to be closed.
        gr_lineto(dev, tx, ty);
    }
}

void gr_line_with_arrow(double x0, double y0, double x1, double y1)
{
    gr_device *dev = gr_current;
    if (!dev) return;
    const int sx = gr_mx(x0), sy = gr_my(y0), ex = gr_mx(x1), ey = gr_my(y1);
    gr_moveto(dev, sx, sy);
    gr_lineto(dev, ex, ey);
    const int mode = dev->st.arrowline;
    if (mode == 1 || mode == 3) gr_head_user(x0, y0, x1, y1);
    if (mode == 2 || mode == 3) gr_head_user(x1, y1, x0, y0);
    // A head leaves the current point on itself, so it is put back on the line's end.
    if (mode == 1 || mode == 2) gr_moveto(dev, ex, ey);
}

void gr_bezier_with_arrow(double tx, double ty, double dx, double dy)
{
    if (!gr_current) return;
    gr_head_user(tx, ty, dx, dy);
}
