#pragma once
// Arrowheads on lines and curves, recorded as plain moves, lines and
// polygons into the current device.

// The corners and notch of a head with its tip at p0 pointing away from
// p1 (user units): head length L, width W, back length B.
void arrow_geometry(double x0, double y0, double x1, double y1, double L, double W, double B,
                    double *c1x, double *c1y, double *nx, double *ny, double *c2x, double *c2y);
// One head (device units): a polygon with a hairline outline when
// arrowfill is set, else an outline.
void gr_arrowhead(int tx, int ty, int c1x, int c1y, int nx, int ny, int c2x, int c2y);
// A line from (x0, y0) to (x1, y1) (user units) with the heads arrowline
// selects: 1 at the start, 2 at the end, 3 both.
void gr_line_with_arrow(double x0, double y0, double x1, double y1);
// One head at the tip, pointing from the direction point (user units).
void gr_bezier_with_arrow(double tx, double ty, double dx, double dy);
