// Benchmark of the EPS export: a kept graph of 1,000,000 circle markers and
// one of a 100,000-point polyline replayed into the PostScript device and
// written to a file, against a hand loop that formats the same body lines
// with snprintf into a 64 KiB buffer and writes it out; and the time of one
// font_file_find over the system font folders.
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
#include "kernel/graphics/export/ps_device.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/programs/temp_names.h"
#include "platform/fonts.h"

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
        gr_moveto(dev, 0, 0);
        for (int i = 0; i < POINTS; ++i) gr_lineto(dev, px(i), py(i));
    }
    gr_op_close(dev);
    dl_flush(&dev->dl);
}

double export_eps(gr_device *dev, const std::string &path, long *bytes)
{
    const auto t0 = std::chrono::steady_clock::now();
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ps_device_setup(&eps_dev);
    eps_dev.fd = fd;
    eps_dev.write_failed = false;
    gr_replay_list_into(dev, ps_device_entry, &eps_dev);
    ps_flush(&eps_dev);
    *bytes = static_cast<long>(::lseek(fd, 0, SEEK_END));
    ::close(fd);
    return seconds_since(t0);
}

// The body lines the device writes: per marker the fill and the outline
// of an inside-aligned circle; per point a move to the current point and
// a line.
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
    if (markers) {
        for (int i = 0; i < MARKERS; ++i) {
            put(std::snprintf(buf.data() + used, 512, "%d %d %d %d %d Scc \r\n", px(i), py(i), 189, 0, 1));
            put(std::snprintf(buf.data() + used, 512, "%d %d %d %d %d Scc \r\n", px(i), py(i), 189, 1, 0));
        }
    } else {
        int cx = 0, cy = 0;
        for (int i = 0; i < POINTS; ++i) {
            put(std::snprintf(buf.data() + used, 512, "%d %d Sm\r\n%d %d Sl\r\n", cx, cy, px(i), py(i)));
            cx = px(i);
            cy = py(i);
        }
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
    const std::string out = tempfiles.dir + "/bench_eps.eps", hand = tempfiles.dir + "/bench_eps_hand.eps";
    for (bool markers : {true, false}) {
        std::unique_ptr<gr_device> dev(new gr_device());
        gr_device_init(dev.get());
        dev->scr_window_number = 1;
        dev->default_cb = ignore;
        dev->live_cb = ignore;
        record(dev.get(), markers);
        long bytes = 0;
        const double t = best_time(3, [&] { export_eps(dev.get(), out, &bytes); });
        const double base = best_time(3, [&] { hand_loop(hand, markers); });
        std::printf("%ld bytes, %.1f MB/s\n", bytes, bytes / t / 1e6);
        print_ratio(markers ? "EPS of 1,000,000 markers" : "EPS of a 100,000-point polyline", t, base,
                    "snprintf lines into 64 KiB and write");
        dl_free(&dev->dl);
    }
    std::string path;
    int32_t kind = 0, face = 0;
    const int calls = 20;
    const double t = best_time(3, [&] {
        for (int i = 0; i < calls; ++i) font_file_find("DejaVu Sans Bold", &path, &kind, &face);
    });
    std::printf("font_file_find(\"DejaVu Sans Bold\"): %.3f ms a call (%s)\n", t / calls * 1e3, path.c_str());
    ::unlink(out.c_str());
    ::unlink(hand.c_str());
    temp_dir_remove();
    return 0;
}
