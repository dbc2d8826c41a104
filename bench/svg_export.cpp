// Benchmark of the SVG export: a kept graph of 1,000,000 circle markers
// and one of a 100,000-point polyline replayed into the SVG device and
// written to a file, against a hand loop that formats the same element
// lines with snprintf into a 64 KiB buffer and writes it out.
#include <fcntl.h>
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
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/programs/temp_names.h"

namespace {

constexpr int MARKERS = 1000000;
constexpr int POINTS = 100000;

inline int px(int i) { return (i * 7) % 32000; }
inline int py(int i) { return (i * 13) % 21333; }

bool ignore(void *, gr_device *, int code) { return code == 15; }

void record(gr_device *dev, bool markers)
{
    dev->st.force_attrs = 1;
    gr_write_header(dev, 0, 6, 4, 255, 255, 255, 100, 0, 1, 0);
    dev->st.force_attrs = 0;
    gr_set_u8_attr(dev, GR_ATTR_SYMBOL, 1);   // circles
    if (markers) {
        for (int i = 0; i < MARKERS; ++i) gr_point(dev, px(i), py(i));
    } else {
        gr_simple_op(dev, 144);
        gr_moveto(dev, 0, 0);
        for (int i = 0; i < POINTS; ++i) gr_lineto(dev, px(i), py(i));
        gr_simple_op(dev, 145);
    }
    gr_op_close(dev);
    dl_flush(&dev->dl);
}

double export_svg(gr_device *dev, const std::string &path, long *bytes)
{
    const auto t0 = std::chrono::steady_clock::now();
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    svg_settings_copy();
    svg_dev.output = fd;
    svg_dev.write_failed = false;
    gr_replay_list_into(dev, svg_device_entry, &svg_dev);
    svg_flush(&svg_dev);
    *bytes = static_cast<long>(::lseek(fd, 0, SEEK_END));
    ::close(fd);
    return seconds_since(t0);
}

double hand_loop(const std::string &path, bool markers)
{
    const auto t0 = std::chrono::steady_clock::now();
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    std::vector<char> buf(65536);
    size_t used = 0;
    auto put = [&](int n) {
        used += static_cast<size_t>(n);
        if (used > buf.size() - 512) {
            if (::write(fd, buf.data(), used) < 0) return;
            used = 0;
        }
    };
    const double k = 4320.0 / 32000, kh = 2880.0 / 21333;
    if (markers) {
        for (int i = 0; i < MARKERS; ++i)
            put(std::snprintf(buf.data() + used, 512,
                              "\t<circle cx=\"%.2lf\" cy=\"%.2lf\" r=\"%.2lf\" style=\"fill:none;stroke:#%02X%02X%02X;"
                              "stroke-width:%.2lf\"/>\r\n",
                              px(i) * k, 2880 - py(i) * kh, 25.5, 255, 255, 255, 3.0));
    } else {
        put(std::snprintf(buf.data() + used, 512, "\t<path d=\" M0.00 2880.00"));
        for (int i = 0; i < POINTS; ++i)
            put(std::snprintf(buf.data() + used, 512, " L%.2lf %.2lf", px(i) * k, 2880 - py(i) * kh));
        put(std::snprintf(buf.data() + used, 512, "\" stroke-linecap=\"round\"/>\r\n"));
    }
    if (used && ::write(fd, buf.data(), used) < 0) used = 0;
    ::close(fd);
    return seconds_since(t0);
}

}  // namespace

int main()
{
    if (tempfiles.dir.empty() && temp_dir_make()) return 1;
    gr_prefs_defaults();
    const std::string out = tempfiles.dir + "/bench_svg.svg", hand = tempfiles.dir + "/bench_svg_hand.svg";
    for (bool markers : {true, false}) {
        std::unique_ptr<gr_device> dev(new gr_device());
        gr_device_init(dev.get());
        dev->scr_window_number = 1;
        dev->default_cb = ignore;
        dev->live_cb = ignore;
        record(dev.get(), markers);
        long bytes = 0;
        const double t = best_time(3, [&] { export_svg(dev.get(), out, &bytes); });
        const double base = best_time(3, [&] { hand_loop(hand, markers); });
        std::printf("%ld bytes, %.1f MB/s\n", bytes, bytes / t / 1e6);
        print_ratio(markers ? "SVG of 1,000,000 markers" : "SVG of a 100,000-point polyline", t, base,
                    "snprintf lines into 64 KiB and write");
        dl_free(&dev->dl);
    }
    ::unlink(out.c_str());
    ::unlink(hand.c_str());
    temp_dir_remove();
    return 0;
}
