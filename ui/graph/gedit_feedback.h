// The selection feedback the graph view draws over the graph in edit mode:
// the current selection (the grid in grid editing, the marked data points
// of a plot, the ends of a line, an outline) and, while the left button is
// held, one overlay: the grid cell or edge under the pointer (kind 1), the
// dragged outline of the selection (kind 2) or the line being drawn
// (kind 3). Nothing here changes the graph.
#pragma once
#include <QPoint>

#include <vector>

#include "ui/graph/gedit_geom.h"
#include "ui/graph/gedit_state.h"

class QPainter;

// The grid lines in view pixels (rows are y, columns x), reloaded by the
// grid overlays.
struct gedit_grid {
    std::vector<int> rows, cols;
};

// The pointer's side of the overlays.
struct gedit_pointer {
    QPoint down, last_move;
    gedit_corner corner = GEDIT_CORNER_NONE;
    bool shift = false;
};

// What one feedback drawing did (for the tests and the benchmark).
struct gedit_feedback_stats {
    int crosses = 0;           // data-point crosses drawn
    long long observations = 0; // observations read
    QPoint first_cross{-1, -1};  // the centre of the first cross drawn
    bool box = false;          // the bounding box of the crosses was drawn
    QPoint line_from{-1, -1}, line_to{-1, -1};  // the last line with end squares
    int cell_edge = -1;        // the grid overlay's choice: -1 none, 0 cell, 1 bottom, 2 top, 3 left, 4 right
};

// The selection overlay (drawn on every paint in edit mode).
gedit_feedback_stats gedit_draw_selection(QPainter &p, const gedit_space &s, const gedit_selection &sel,
                                          bool dragging, const gedit_plot &plot, gedit_grid &grid);
// The overlay of kind 1, 2 or 3 at the pointer.
gedit_feedback_stats gedit_draw_overlay(QPainter &p, int kind, const gedit_space &s, const gedit_selection &sel,
                                        const gedit_pointer &ptr, gedit_grid &grid);

// Reads the grid rows and columns (`._Gr_Global.grid_rowpos` and
// `.grid_colpos`) into pixels; an absent item keeps the list it feeds
// (an absent row item keeps both).
void gedit_load_grid(const gedit_space &s, gedit_grid &grid);
// The label shift of a marker label at clock position c (1 to 12) with
// gap g, in graph units (x right, y up); no shift outside 1..12 or for
// a missing position.
void gedit_clock_shift(double c, double g, double *dx, double *dy);
