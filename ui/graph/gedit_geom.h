// The geometry of graph editing in the view: graph units to view pixels,
// the selection's pixel rectangle, the clamps and constraints that the
// gestures apply to the pointer, and the hit tests of the hover cursor.
// Plain values in, plain values out, so that the gestures and the feedback
// drawing share one version of each rule.
#pragma once
#include <QPoint>
#include <QRect>

// The drawing rectangle in view pixels and the graph's extents in graph
// units (y runs upward in graph units).
struct gedit_space {
    int left = 0, top = 0, right = 0, bottom = 0;
    double xmax = 1, ymax = 1;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// What the view reads of the editor's selection.
struct gedit_selection {
    int tool = 1;              // 1 select, 2 grid edit, 3 add line, 4 add text, 6 add marker
    bool valid = false;        // the extent is set
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // corners in graph units
    int constraint = 0;        // 0 fixed, 1 free, 2 horizontal, 3 vertical
    int type = 0;              // the selected object's type code
};

// Selection type codes the view treats apart.
enum gedit_type {
    GEDIT_LINE = 1, GEDIT_SCATTER, GEDIT_AREA, GEDIT_SPIKE, GEDIT_BAR, GEDIT_BARM, GEDIT_MARKERLABEL,
    GEDIT_TEXTBOX, GEDIT_AXIS, GEDIT_ARROW, GEDIT_PIESLICE, GEDIT_GRAPH, GEDIT_BYGRAPH, GEDIT_LEGEND,
    GEDIT_PLOTREGION, GEDIT_PCARROW, GEDIT_REFLINE, GEDIT_DROPLINE, GEDIT_CONNECTED, GEDIT_RECTANGLE,
    GEDIT_MARKER, GEDIT_DOTPLOTLINE, GEDIT_BOXPLOT, GEDIT_BARREGION, GEDIT_BOXREGION, GEDIT_DOTREGION, GEDIT_DOT,
};

// Graph units to pixels, computed in single precision and truncated.
int gedit_px(const gedit_space &s, double gx);
int gedit_py(const gedit_space &s, double gy);
// A length in graph units as pixels along x (the marker sizes): the
// offset-free part of gedit_px.
int gedit_plen_x(const gedit_space &s, double g);
int gedit_plen_y(const gedit_space &s, double g);
// The selection's corners in pixels and the rectangle they span
// (left <= right, top <= bottom, both corners included).
QPoint gedit_corner1(const gedit_space &s, const gedit_selection &sel);
QPoint gedit_corner2(const gedit_space &s, const gedit_selection &sel);
struct gedit_box {
    int l, t, r, b;
};
gedit_box gedit_sel_box(const gedit_space &s, const gedit_selection &sel);

// The point lies within the selection rectangle, bounds included, and the
// selection is set.
bool gedit_hit_inside(const gedit_space &s, const gedit_selection &sel, QPoint p);
// The point lies on the segment between the two corners (within a pixel:
// its coordinate is the floor or the ceiling of the segment's).
bool gedit_hit_segment(QPoint p1, QPoint p2, QPoint p);

// Which corner a gesture drags: none, the first or the second.
enum gedit_corner { GEDIT_CORNER_NONE = 0, GEDIT_CORNER_FIRST = 1, GEDIT_CORNER_SECOND = 2 };
// The corner nearer the down point; ties go to the second.
gedit_corner gedit_pick_corner(const gedit_space &s, const gedit_selection &sel, QPoint down);

// The keep-inside clamp: q into 0..W by 0..H; in the select tool with no
// corner dragged the range narrows so that the moved selection stays
// inside the drawing (the low bound wins when the range is empty).
QPoint gedit_keep_inside(const gedit_space &s, const gedit_selection &sel, gedit_corner corner, QPoint down,
                         QPoint q);
// The Shift constraint of q against anchor a: axis only, or with the
// 45-degree diagonals.
QPoint gedit_shift_constrain(QPoint a, QPoint q, bool diagonals);
