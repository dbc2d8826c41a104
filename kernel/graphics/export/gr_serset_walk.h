// The serset kinds of the export devices (SVG, PostScript, PDF): walks over
// the points of a serset that hand each drawable point, in serset order, to
// the device's own primitive. Each walk makes the serset current first and
// draws nothing when it cannot; the replay (gr_device_call) puts back the
// serset current before the command.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/graphics/serset/serset_store.h"

struct cls_item;

inline bool gr_serset_missing(double v) { return !(v < MATH_MISSING); }
// Makes serset n current: false when it cannot be.
inline bool gr_serset_ready(int n) { return serset_use(n) == 0 && serset_sys.current >= 0; }
// Moves the mapped point by the device's jitter (nothing when it is 0),
// advancing the jitter seed.
void gr_serset_jitter(gr_device *dev, double *X, double *Y);
// The label of point i from variable zv in format fmt: a number without
// its surrounding blanks, or a string laid out by the format.
std::string gr_serset_value_label(int zv, int64_t i, const char *fmt);
// The labels object of a labels command, or null.
cls_item *gr_serset_labels_object(int64_t handle);
// The non-empty label text the labels object holds for value v, or null.
const char *gr_serset_label_text(cls_item *labels, double v);

// A point cloud in box: mark(X, Y) for each point; a variable whose
// minimum equals its maximum puts its points on the box's first edge.
template <class Mark>
void gr_walk_pointcloud(int serset, int v1, int v2, const int32_t box[4], Mark mark)
{
    if (!gr_serset_ready(serset)) return;
    const serset_header &h = serset_sys.hdr;
    if (v1 < 0 || v1 >= h.K || v2 < 0 || v2 >= h.K) return;
    double sy, oy, sx, ox;
    gr_pointcloud_axis(h.min[v1], h.max[v1], box[0], box[2], &sy, &oy);
    gr_pointcloud_axis(h.min[v2], h.max[v2], box[1], box[3], &sx, &ox);
    for (int64_t i = 0; i < h.N; ++i) {
        const double a = serset_value(v1, i), b = serset_value(v2, i);
        int32_t X, Y;
        if (gr_serset_missing(a) || gr_serset_missing(b) || !gr_point_unit(b * sx + ox, &X) ||
            !gr_point_unit(a * sy + oy, &Y))
            continue;
        mark(X, Y);
    }
}

// A scatter, weighted when wv >= 0: mark(X, Y, size) for each point, after
// the jitter; a missing or negative weight draws no marker.
template <class Mark>
void gr_walk_scatter(gr_device *dev, int serset, int xv, int yv, int wv, double scale, Mark mark)
{
    if (!gr_serset_ready(serset)) return;
    const gr_state &st = dev->st;
    for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
        const double x = serset_value(xv, i), y = serset_value(yv, i);
        if (gr_serset_missing(x) || gr_serset_missing(y)) continue;
        int32_t size = st.symbolsize;
        if (wv >= 0 && !gr_weighted_marker_size(st.symbolsize, serset_value(wv, i), scale, &size)) continue;
        double X = gr_map_x(dev, x), Y = gr_map_y(dev, y);
        gr_serset_jitter(dev, &X, &Y);
        mark(static_cast<int32_t>(X), static_cast<int32_t>(Y), size);
    }
}

// Value labels: text(X, Y, label) for each point.
template <class Text>
void gr_walk_values(gr_device *dev, int serset, int xv, int yv, int zv, const char *fmt, Text text)
{
    if (!gr_serset_ready(serset)) return;
    for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
        const double x = serset_value(xv, i), y = serset_value(yv, i);
        if (gr_serset_missing(x) || gr_serset_missing(y)) continue;
        const int32_t X = static_cast<int32_t>(gr_map_x(dev, x)), Y = static_cast<int32_t>(gr_map_y(dev, y));
        text(X, Y, gr_serset_value_label(zv, i, fmt));
    }
}

// Labels from a labels object: text(X, Y, label) for each point whose value
// has a non-empty label.
template <class Text>
void gr_walk_labels(gr_device *dev, int serset, int xv, int yv, int zv, int64_t handle, Text text)
{
    if (!gr_serset_ready(serset)) return;
    cls_item *labels = gr_serset_labels_object(handle);
    if (!labels) return;
    for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
        const double x = serset_value(xv, i), y = serset_value(yv, i);
        if (gr_serset_missing(x) || gr_serset_missing(y)) continue;
        const char *txt = gr_serset_label_text(labels, serset_value(zv, i));
        if (!txt) continue;
        const int32_t X = static_cast<int32_t>(gr_map_x(dev, x)), Y = static_cast<int32_t>(gr_map_y(dev, y));
        text(X, Y, std::string(txt));
    }
}
