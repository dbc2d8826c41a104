// Benchmark of the Results text window: 1,000,000 display lines handed to
// the Results device (fastscroll on: the ring store, the scroll count, the
// row repaints queued) against a hand loop that appends the same records
// to a plain byte ring; and painting a full page of 60 rows by 250 columns
// of styled runs with line drawing into the back buffer, offscreen.
//
// Targets: the device at most 3 times the hand loop; a page under 16 ms.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/output/output_state.h"

// Qt after the kernel: its keyword macros would clash with kernel names.
#include <QApplication>

#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"

namespace {

constexpr int N = 1000000;

std::vector<std::vector<uint8_t>> render(const std::string &kmcl, int width)
{
    kmcl_capture cap;
    kmcl_stream *s = kmcl_capture_stream(&cap, width, 0, 1);
    uint8_t cr = 0;
    kmcl_write_lines(&cr, s, kmcl.data(), (int32_t)kmcl.size());
    kmcl_stream_free(s);
    return cap.records;
}

// The hand loop: records appended to a byte ring with a length word, the
// oldest overwritten when the ring is full.
struct byte_ring {
    std::vector<uint8_t> area;
    size_t write = 0;
    int64_t count = 0;
    void append(const uint8_t *p, uint32_t n)
    {
        if (write + n + 4 > area.size()) write = 0;
        std::memcpy(&area[write], &n, 4);
        std::memcpy(&area[write + 4], p, n);
        write += (n + 4 + 7) & ~size_t(7);
        ++count;
    }
};

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!bench_store_start(1)) return 1;
    if (kmcl_terminal_init() != 0) return 1;
    perm_settings.fastscroll = 1;

    // Lines as `display` writes them: a result in the result style.
    std::vector<std::vector<uint8_t>> recs;
    for (int k = 0; k < 1000; ++k) {
        auto r = render("{res}" + std::to_string(k * 7919) + " observations, mean " + std::to_string(k * 0.37) + "\n", 80);
        recs.push_back(r.back());
    }

    TextWindow w(TEXTWIN_RESULTS);
    w.resize(1000, 700);
    w.show();
    results_device_attach(&w);
    kmcl_stream *s = out_state.results_stream;
    // The window is on screen and painted before output comes, as the
    // Results window is in the program: its first showing (the fonts
    // loaded, the back buffer and the backing store made) is not output.
    QCoreApplication::processEvents();

    // The device repaints the window about every 16 ms while output runs,
    // and one round of 1,000,000 lines takes about as long: a single round
    // holds a repaint or not by chance. So both loops run in interleaved
    // rounds and each is the mean of its rounds, repaints counted at the
    // rate they come.
    byte_ring ring;
    ring.area.resize(204800);
    const int rounds = argc > 1 && std::strcmp(argv[1], "device") == 0 ? 30 : 10;
    double sum_device = 0, sum_hand = 0;
    for (int round = 0; round < rounds; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < N; ++k) s->line_callback(s->device_data, recs[(size_t)(k % 1000)].data(), KMCL_EV_LINE);
        sum_device += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < N; ++k) {
            const auto &r = recs[(size_t)(k % 1000)];
            ring.append(r.data(), (uint32_t)r.size());
        }
        sum_hand += seconds_since(t0);
    }
    const double t_device = sum_device / rounds, t_hand = sum_hand / rounds;
    // End to end: the same text through the stream's renderer as well.
    std::string text;
    const bool device_only = argc > 1 && std::strcmp(argv[1], "device") == 0;
    const double t_stream = device_only ? 0 : best_time(1, [&] {
        for (int k = 0; k < N; ++k) {
            text = "{res}" + std::to_string(k) + " observations\n";
            uint8_t cr = 0;
            kmcl_write_lines(&cr, s, text.data(), (int32_t)text.size());
        }
    });
    std::printf("1,000,000 lines to the Results device: %.3f s; hand loop into a byte ring %.3f s; ratio %.2f (target <= 3)\n",
                t_device, t_hand, t_device / t_hand);
    std::printf("  through the stream's renderer as well: %.3f s\n", t_stream);
    // One repaint of the window as the fast-scroll tick asks it, through
    // the event loop into the window's backing store.
    const double t_repaint = best_time(20, [&] { w.repaint(); });
    std::printf("  one repaint of the %d by %d window: %.2f ms\n", w.width(), w.height(), t_repaint * 1000);

    // A full page: 60 rows of 250 columns, styled runs and line drawing.
    TextWindow page(TEXTWIN_RESULTS);
    const textwin *r = page.record();
    page.resize(r->left_margin + 250 * r->cell_width + 40, 60 * r->cell_height + 4);
    page.show();
    std::string body;
    for (int k = 0; k < 60; ++k) {
        if (k % 10 == 3) {
            body += "{txt}{hline 40}{c +}{hline 208}\n";
            continue;
        }
        std::string line = "{txt}" + std::string(12, ' ') + "var" + std::to_string(k) + " {c |} ";
        while ((int)line.size() < 230) line += "{res}12.3456 {err}E {com}cmd {hi}hi {txt}text ";
        body += line + "\n";
    }
    for (const auto &rec : render(body, 250)) page.feed(rec.data(), KMCL_EV_LINE);
    page.scrollToPosition(0);
    const QRect all = page.textArea();
    const double t_paint = best_time(20, [&] { page.paintRows(all); });
    std::printf("painting a page of %d rows by %d columns: %.2f ms (target < 16 ms)\n", r->rows, r->columns,
                t_paint * 1000);
    results_device_detach();
    return 0;
}
