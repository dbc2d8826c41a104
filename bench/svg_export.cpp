// Benchmark of the SVG export: a kept graph of 1,000,000 circle markers
// and one of a 100,000-point polyline replayed into the SVG device and
// written to a file, against a hand loop that formats the same element
// lines with snprintf into a 64 KiB buffer and writes it out.
#include <string>

#include "bench/bench_graph_export.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

void hand_loop(const std::string &path, bool markers)
{
    gx_line_buffer out(path);
    const double k = 4320.0 / 32000, kh = 2880.0 / 21333;
    if (markers) {
        for (int i = 0; i < GX_MARKERS; ++i)
            out.put("\t<circle cx=\"%.2lf\" cy=\"%.2lf\" r=\"%.2lf\" style=\"fill:none;stroke:#%02X%02X%02X;"
                    "stroke-width:%.2lf\"/>\r\n",
                    gx_px(i) * k, 2880 - gx_py(i) * kh, 25.5, 255, 255, 255, 3.0);
    } else {
        out.put("\t<path d=\" M0.00 2880.00");
        for (int i = 0; i < GX_POINTS; ++i) out.put(" L%.2lf %.2lf", gx_px(i) * k, 2880 - gx_py(i) * kh);
        out.put("\" stroke-linecap=\"round\"/>\r\n");
    }
}

}  // namespace

int main()
{
    if (tempfiles.dir.empty() && temp_dir_make()) return 1;
    gr_prefs_defaults();
    const std::string out = tempfiles.dir + "/bench_svg.svg", hand = tempfiles.dir + "/bench_svg_hand.svg";
    gx_compare("SVG", true, out, hand, gx_export_svg, hand_loop);
    ::unlink(out.c_str());
    ::unlink(hand.c_str());
    temp_dir_remove();
    return 0;
}
