// Plane geometry on doubles: line meetings, where rays from the centre of a
// box or its inscribed ellipse leave the shape, segment and ellipse
// crossings, the handles of cubic connectors and offset triangle outlines.
// The routines keep no state and allocate nothing. Angles are in radians
// unless a routine says degrees; the missing value is MATH_MISSING (a
// number >= it counts as missing). Output pointers marked optional may be
// null and are then skipped.
#pragma once

// Signed angle from direction (dx1, dy1) to vector (dx2, dy2), in (-pi, pi].
double geo_relative_angle(double dx1, double dy1, double dx2, double dy2);
// Meeting point of the line through (x1,y1),(x2,y2) with the line through
// (x3,y3),(x4,y4) and the angle at it from the direction towards (x1,y1) to
// the direction towards (x3,y3). Outputs optional.
void geo_line_intersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                        double y4, double *x, double *y, double *angle);
// Proportion in [0, 1] along (x1,y1)-(x2,y2) of the point nearest (px,py);
// 1 for a zero-length segment.
double geo_lineprop_nearpt(double px, double py, double x1, double y1, double x2, double y2);
// Meeting of segment A's line with line B and its proportion t along A; for
// parallel lines the end of A facing B's direction (t 0 or 1). Optional.
void geo_segment_line_intersect(double x1, double y1, double x2, double y2, double x3, double y3,
                                double x4, double y4, double *x, double *y, double *t);
// For a point on the segment's line: whether it lies on the segment.
bool geo_point_on_segment(double x1, double y1, double x2, double y2, double px, double py);
// Where the line from the centre of the box with corners (x1,y1),(x2,y2)
// towards (px,py) leaves the box; direction in [0, 2pi). Optional outputs;
// all three are missing when a corner or the point has a missing coordinate.
void geo_box_line_intersect(double x1, double y1, double x2, double y2, double px, double py, double *x,
                            double *y, double *direction);
// The same for the ellipse inscribed in the box.
void geo_ellipse_line_intersect(double x1, double y1, double x2, double y2, double px, double py,
                                double *x, double *y, double *direction);
// Roots of the ellipse with semi-axes a, b about (cx, cy) and the line
// y = slope x + intercept (x = intercept when slope is missing): -1 for a
// degenerate ellipse, else the number of roots (outputs untouched for 0).
int geo_line_ellipse_roots(double a, double b, double cx, double cy, double slope, double intercept,
                           double *x1, double *y1, double *x2, double *y2);
// Crossings of the segment (x3,y3)-(x4,y4) with the ellipse inscribed in
// the box: the count on the segment, the nearer crossing first.
int geo_ellipse_line_intersect2(double x1, double y1, double x2, double y2, double x3, double y3,
                                double x4, double y4, double *xa, double *ya, double *xb, double *yb);
// The handles of a curve carried along when its end points move from
// (a, b) to (na, nb): moved, scaled and rotated with the span.
void geo_scaled_handles(double ax, double ay, double h1x, double h1y, double h2x, double h2y, double bx,
                        double by, double nax, double nay, double nbx, double nby, double *o1x,
                        double *o1y, double *o2x, double *o2y);
// Handles described relative to the span from p0 to p3: the angles to the
// span and the projections as shares of it. Optional outputs, 0 first.
void geo_project_handles(double p0x, double p0y, double h1x, double h1y, double h2x, double h2y,
                         double p3x, double p3y, double *angle1, double *prop1, double *angle2,
                         double *prop2);
// The inverse of geo_project_handles: lengths are projections on the span,
// angles in degrees. Optional outputs.
void geo_place_handles(double sx, double sy, double ex, double ey, double len1, double angle1_deg,
                       double len2, double angle2_deg, double *h1x, double *h1y, double *h2x, double *h2y);
// The point of the line parallel to the base line (slope through (x0,y0))
// at the distance, on the reference point's side (outward 0) or away.
void geo_offset_line_point(double slope, double x0, double y0, double rx, double ry, double distance,
                           int outward, double *x, double *y);
// The triangle whose sides are those of P1 P2 P3 moved by the distance
// (inwards with outward 0): out holds the three new vertices (x, y) each.
void geo_offset_triangle(double x1, double y1, double x2, double y2, double x3, double y3, double distance,
                         int outward, double out[6]);
