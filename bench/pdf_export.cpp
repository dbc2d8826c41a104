// Benchmarks of the bitmap and PDF exports:
// - png_export's writer on a 4,000 x 3,000 picture against zlib's
//   compress2 at level 6 of the same filtered rows (target: at most 1.3x);
// - Graph2pdf of a 100,000-marker scatter against its SVG export in the
//   same run (target: at most 4x);
// - kmcl2pdf of a 100,000-line log in pages per second, against kmcl2ps.
// Each time is the best of three.
//   bench_pdf_export [log lines]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_graph_export.h"
#include "bench/bench_util.h"
#include "kernel/docs/pdf/pdf_doc.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/export/pdf_export.h"
#include "kernel/graphics/export/pdf_graph_device.h"
#include "kernel/graphics/export/png_writer.h"
#include "kernel/graphics/export/svg_device.h"
#include "kernel/graphics/translators/gr_prefs.h"

namespace {

constexpr int PNG_W = 4000, PNG_H = 3000, MARKERS = 100000;

// A picture like a rendered graph: a white page with a gradient band,
// grid lines and scattered dots.
std::vector<uint32_t> picture()
{
    std::vector<uint32_t> px(static_cast<size_t>(PNG_W) * PNG_H, 0xFFFFFF);
    for (int y = 0; y < PNG_H; ++y)
        for (int x = 0; x < PNG_W; ++x) {
            uint32_t &p = px[static_cast<size_t>(y) * PNG_W + x];
            if (y > 2400 && y < 2600) p = static_cast<uint32_t>((x * 255 / PNG_W) << 16 | 0x80 << 8 | (y & 0xFF));
            if (x % 400 == 0 || y % 300 == 0) p = 0xC0C0C0;
            const uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
            if ((h >> 20) % 97 == 0) p = 0x1A476F;
        }
    return px;
}

double export_pdf(gr_device *dev, const std::string &path)
{
    const auto t0 = std::chrono::steady_clock::now();
    pdf_device_setup();
    PdfDocument doc;
    doc.hdoc = pdf_export_new_document();
    pdf_dev.doc = &doc;
    gr_replay_list_into(dev, pdf_device_entry, &pdf_dev);
    pdf_dev.doc = nullptr;
    pdf_export_save(doc.hdoc, path);
    HPDF_Free(doc.hdoc);
    return seconds_since(t0);
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int count(const std::string &hay, const std::string &needle)
{
    int n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

}  // namespace

int main(int argc, char **argv)
{
    const int64_t lines = argc > 1 ? std::atoll(argv[1]) : 100000;
    dsa_store *s = bench_store_start(0);
    if (!s) return 1;
    set_processors(1);
    gr_prefs_defaults();
    char dir[] = "/tmp/bench_pdf_export_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string d = dir;

    // PNG writer against compress2 of the same filtered rows.
    const std::vector<uint32_t> px = picture();
    const std::string png = d + "/p.png";
    const double t_png = best_time(3, [&] {
        const int fd = ::open(png.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        png_write_pixels(fd, px.data(), PNG_W, PNG_H, PNG_W * 4);
        ::close(fd);
    });
    const double t_z = best_time(3, [&] {
        const std::vector<uint8_t> rows = png_filtered_rows(px.data(), PNG_W, PNG_H, PNG_W * 4);
        uLongf n = compressBound(static_cast<uLong>(rows.size()));
        std::vector<uint8_t> out(n);
        compress2(out.data(), &n, rows.data(), static_cast<uLong>(rows.size()), 6);
    });
    print_ratio("png_export of 4,000 x 3,000", t_png, t_z, "compress2 level 6 of the filtered rows");

    // Graph2pdf against Graph2svg of the same scatter.
    {
        std::unique_ptr<gr_device> dev = gx_device();
        gx_record(dev.get(), MARKERS, false);
        const double t_pdf = best_time(3, [&] { export_pdf(dev.get(), d + "/s.pdf"); });
        const double t_svg = best_time(3, [&] { gx_export_svg(dev.get(), d + "/s.svg", nullptr); });
        print_ratio("Graph2pdf of 100,000 markers", t_pdf, t_svg, "Graph2svg of the same graph");
        dl_free(&dev->dl);
    }

    // kmcl2pdf against kmcl2ps: pages per second.
    {
        const std::string src = d + "/in.kmcl";
        FILE *f = std::fopen(src.c_str(), "w");
        if (!f) return 1;
        for (int64_t i = 0; i < lines; ++i) {
            switch (i % 4) {
            case 0: std::fprintf(f, "{com}. display %lld + 12345 * 3\n", static_cast<long long>(i)); break;
            case 1: std::fprintf(f, "{res}%lld{txt} and the text of a result line\n", static_cast<long long>(i)); break;
            case 2: std::fprintf(f, "{txt}{hline 12}{c +}{hline 40}\n"); break;
            default: std::fprintf(f, "{txt}  variable {c |}{res}   0.123456   1.234567\n"); break;
            }
        }
        std::fclose(f);
        const double t_pdf = best_of("translate " + src + " " + d + "/out.pdf, replace", s, 0);
        const double t_ps = best_of("translate " + src + " " + d + "/out.ps, replace", s, 0);
        if (t_pdf < 0 || t_ps < 0) return 1;
        const std::string pdf = slurp(d + "/out.pdf"), ps = slurp(d + "/out.ps");
        const int pdf_pages = count(pdf, "/Type /Page\n") + count(pdf, "/Type /Page\r") + count(pdf, "/Type /Page>") +
                              count(pdf, "/Type /Page ");
        const int ps_pages = count(ps, "%%Page: ");
        std::printf("kmcl2pdf %d pages in %.3f s: %.0f pages/s; kmcl2ps %d pages in %.3f s: %.0f pages/s\n", pdf_pages,
                    t_pdf, pdf_pages / t_pdf, ps_pages, t_ps, ps_pages / t_ps);
        print_ratio("kmcl2pdf of a log", t_pdf, t_ps, "kmcl2ps of the same log");
    }
    std::string cmd = "rm -rf " + d;
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
