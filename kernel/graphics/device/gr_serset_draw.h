#pragma once
// Serset drawings: whole plots drawn from a serset's data as plain
// display-list commands (markers, texts, paths, polygons) into a device.
// Variables are 0-based. The routines make the serset they draw current;
// the gdi serset subcommands restore the one that was current before.
#include <cstdint>
#include <string>

struct gr_device;
struct cls_item;

// Moves (x, y) to a random place inside the circle of that diameter and
// clamps it to the bounds; the seed (a drawing's jitterseed, read as a
// 32-bit word whatever number it holds) advances in place.
void jitter_point(double *x, double *y, double *seed, double xlo, double xhi, double ylo, double yhi,
                  double diameter);
// A string value laid out by a string display format read as data: its
// width, and "-" for left alignment (the text is never cut).
std::string gr_format_string_value(const char *fmt, const std::string &text);

// The labels-object member that holds the label of value v: "__D_<n>",
// "__D_N<n>" for a negative value, "__D_M<missing code>" for a missing one.
std::string gr_label_member(double v);

// Each returns 1 when the serset cannot be made current, else 0.
int gr_serset_points(gr_device *dev, int serset, int xv, int yv);
int gr_serset_values(gr_device *dev, int serset, int xv, int yv, int zv, const char *fmt, bool ext);
int gr_serset_labels_draw(gr_device *dev, int serset, int xv, int yv, int zv, cls_item *labels, bool ext);
int gr_serset_weighted(gr_device *dev, int serset, int xv, int yv, int wv, double scale);
// The size of a marker weighted by w (the symbol size times the square
// root of the weight times the command's scale, rounded), for every device
// alike: false, and no marker, when the weight is missing or negative or
// the size does not fit 32 bits (a weight or a scale near the largest
// double).
bool gr_weighted_marker_size(double symbolsize, double w, double scale, int32_t *size);
// A point cloud's mapping of one axis, a variable's minimum lo and maximum
// hi onto the box's edges b0 and b1 (computed in doubles: a box of the
// whole 32-bit range does not overflow); a variable without spread puts
// its points on b0.
void gr_pointcloud_axis(double lo, double hi, int32_t b0, int32_t b1, double *scale, double *offset);
// A mapped coordinate as a device unit: false, and the point not drawn,
// when it lies beyond 32 bits (a stream's minimum and maximum are taken as
// stored, and may lie about its values).
bool gr_point_unit(double v, int32_t *out);
int gr_serset_line_draw(gr_device *dev, int serset, int xv, int yv);
int gr_filled_contour(gr_device *dev, int serset, int xv, int yv, int lv);
int gr_line_contour(gr_device *dev, int serset, int xv, int yv, int lv, bool colours);
int gr_areas(gr_device *dev, int serset, int posv, int valv, int first, int last, bool vertical,
             bool breaks, bool with_base, double base, bool outline);
