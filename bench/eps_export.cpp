// Benchmark of the EPS export: a kept graph of 1,000,000 circle markers and
// one of a 100,000-point polyline replayed into the PostScript device and
// written to a file, against a hand loop that formats the same body lines
// with snprintf into a 64 KiB buffer and writes it out; and the time of one
// font_file_find over the system font folders.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_graph_export.h"
#include "kernel/graphics/export/ps_device.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/core/files/temp_names.h"
#include "platform/fonts.h"

namespace {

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
void hand_loop(const std::string &path, bool markers)
{
    gx_line_buffer out(path);
    if (markers) {
        for (int i = 0; i < GX_MARKERS; ++i) {
            out.put("%d %d %d %d %d Scc \r\n", gx_px(i), gx_py(i), 189, 0, 1);
            out.put("%d %d %d %d %d Scc \r\n", gx_px(i), gx_py(i), 189, 1, 0);
        }
    } else {
        int cx = 0, cy = 0;
        for (int i = 0; i < GX_POINTS; ++i) {
            out.put("%d %d Sm\r\n%d %d Sl\r\n", cx, cy, gx_px(i), gx_py(i));
            cx = gx_px(i);
            cy = gx_py(i);
        }
    }
}

}  // namespace

int main()
{
    if (tempfiles.dir.empty() && temp_dir_make()) return 1;
    gr_prefs_defaults();
    const std::string out = tempfiles.dir + "/bench_eps.eps", hand = tempfiles.dir + "/bench_eps_hand.eps";
    gx_compare("EPS", false, out, hand, export_eps, hand_loop);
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
