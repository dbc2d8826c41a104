// Helpers shared by the graph export benchmarks: the kept graphs they
// replay (circle markers, or a polyline), the SVG export of a kept graph,
// the 64 KiB line buffer of their hand-written baselines, the peak memory,
// and the run of both graphs against a baseline.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/export/svg_device.h"

constexpr int GX_MARKERS = 1000000;
constexpr int GX_POINTS = 100000;

inline int gx_px(int i) { return (i * 7) % 32000; }
inline int gx_py(int i) { return (i * 13) % 21333; }

// The entry of a kept graph: draws nothing, ends a replay at the close.
inline bool gx_ignore(void *, gr_device *, int code) { return code == GR_OP_CLOSE; }

// A device of window 1 that keeps what is recorded and draws nothing.
inline std::unique_ptr<gr_device> gx_device()
{
    std::unique_ptr<gr_device> dev(new gr_device());
    gr_device_init(dev.get());
    dev->scr_window_number = 1;
    dev->default_cb = gx_ignore;
    dev->live_cb = gx_ignore;
    return dev;
}

// Records a 6 by 4 inch graph: `markers` circle markers, or (markers 0) a
// polyline of GX_POINTS points from the origin, inside an open path when
// path is set.
inline void gx_record(gr_device *dev, int markers, bool path)
{
    dev->st.force_attrs = 1;
    gr_write_header(dev, 0, 6, 4, 255, 255, 255, 100, 0, 1, 0);
    dev->st.force_attrs = 0;
    gr_set_u8_attr(dev, GR_ATTR_SYMBOL, 1);   // circles
    if (markers) {
        for (int i = 0; i < markers; ++i) gr_point(dev, gx_px(i), gx_py(i));
    } else {
        if (path) gr_simple_op(dev, GR_OP_PATH_BEGIN);
        gr_moveto(dev, 0, 0);
        for (int i = 0; i < GX_POINTS; ++i) gr_lineto(dev, gx_px(i), gx_py(i));
        if (path) gr_simple_op(dev, GR_OP_PATH_END);
    }
    gr_op_close(dev);
    dl_flush(&dev->dl);
}

// Replays dev into the SVG device, written to path; the seconds taken and
// the file's size in *bytes (when given).
inline double gx_export_svg(gr_device *dev, const std::string &path, long *bytes)
{
    const auto t0 = std::chrono::steady_clock::now();
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    svg_settings_copy();
    svg_dev.output = fd;
    svg_dev.write_failed = false;
    gr_replay_list_into(dev, svg_device_entry, &svg_dev);
    svg_flush(&svg_dev);
    if (bytes) *bytes = static_cast<long>(::lseek(fd, 0, SEEK_END));
    ::close(fd);
    return seconds_since(t0);
}

// The process's peak resident size so far, in KiB.
inline long gx_peak_kb()
{
    struct rusage u {};
    return ::getrusage(RUSAGE_SELF, &u) == 0 ? u.ru_maxrss : -1;
}

// The hand-written baselines' output: lines formatted into a 64 KiB buffer
// written out whenever less than 512 bytes are left.
struct gx_line_buffer {
    int fd;
    std::vector<char> buf = std::vector<char>(65536);
    size_t used = 0;
    explicit gx_line_buffer(const std::string &path)
    {
        ::unlink(path.c_str());
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    }
    ~gx_line_buffer()
    {
        if (used && ::write(fd, buf.data(), used) < 0) used = 0;
        ::close(fd);
    }
    template <typename... A>
    void put(const char *fmt, A... a)
    {
        used += static_cast<size_t>(std::snprintf(buf.data() + used, 512, fmt, a...));
        if (used > buf.size() - 512) {
            if (::write(fd, buf.data(), used) < 0) return;
            used = 0;
        }
    }
};

// Times the export of the marker graph and of the polyline graph (each
// the best of three) against the hand loop writing the same lines, and
// prints the sizes, rates and ratios. what: the format's name in the
// rows; path: the polyline is recorded inside an open path.
template <typename Export, typename Hand>
void gx_compare(const char *what, bool path, const std::string &out, const std::string &hand, Export export_graph,
                Hand hand_loop)
{
    for (bool markers : {true, false}) {
        std::unique_ptr<gr_device> dev = gx_device();
        gx_record(dev.get(), markers ? GX_MARKERS : 0, path);
        long bytes = 0;
        // The peak resident size before and after the first export: the
        // exporters write as they go, so it should grow by far less than
        // the file's size.
        const long peak0 = gx_peak_kb();
        export_graph(dev.get(), out, &bytes);
        const long peak1 = gx_peak_kb();
        const double t = best_time(3, [&] { export_graph(dev.get(), out, &bytes); });
        const double base = best_time(3, [&] { hand_loop(hand, markers); });
        std::printf("%ld bytes, %.1f MB/s; peak memory %ld KB before the export, %ld KB after\n", bytes,
                    bytes / t / 1e6, peak0, peak1);
        const std::string row = std::string(what) + (markers ? " of 1,000,000 markers" : " of a 100,000-point polyline");
        print_ratio(row.c_str(), t, base, "snprintf lines into 64 KiB and write");
        dl_free(&dev->dl);
    }
}
