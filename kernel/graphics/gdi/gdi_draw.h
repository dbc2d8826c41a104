#pragma once
// gdi subcommands that draw: moves, lines, curves, shapes, markers, pies,
// polygons, objects, arrows, pauses and text. User coordinates are mapped
// to device units and rounded (halves upward) before they are recorded.
#include <string>

// User-coordinate routines, also used by other drawing code.
void gdi_moveto_xy(double x, double y);
void gdi_lineto_xy(double x, double y);
void gdi_line_xy(double x0, double y0, double x1, double y1);
void gdi_rect_xy(double x0, double y0, double x1, double y1);
void gdi_point_xy(double x, double y);
void gdi_pieslice_xy(double cx, double cy, double r, double a1, double a2);
// Text at a user point (opcode 150, or 155 extended).
void gr_text_at(double x, double y, const std::string &text, bool ext);

// The control points of the curve from (x0, y0) to (x3, y3) whose handles
// have lengths l1, l2 and angles a1, a2 (degrees) to the chord and the
// reversed chord.
void geo_ray_intersect(double x0, double y0, double x3, double y3, double l1, double a1, double l2,
                       double a2, double out[4]);
// The control points c1, c2 carried by the move, scale and rotation that
// take p0 to n0 and p3 to n3 (scale 1 when the old chord has length 0).
void geo_scaled_handles(const double p0[2], const double c1[2], const double c2[2], const double p3[2],
                        const double n0[2], const double n3[2], double out[4]);

// Runs the drawing or text subcommand named w; *handled false when w is
// not one of them. text_plain: graphexttext is off.
int gdi_draw_cmd(const std::string &w, bool *handled);
