// Benchmark of a PDF table of 10,000 x 50 real numbers: _pdf_table_set_kavu,
// _pdf_add_table over its pages and _pdf_save, against an in-run baseline
// that formats the same 500,000 numbers with dfmt_number_to and shows them
// at fixed positions with plain libharu calls (45 rows a page) and saves.
// Both use landscape A4 pages and 4-point Helvetica, and the numbers (below
// 100, two decimals) fit their columns, so every table row is one line.
#include <hpdf.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/output/text/numfmt.h"
#include "bench/bench_util.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

constexpr int R = 10000, C = 50;  // the rows and columns of the table

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double run(const std::string &stmt)
{
    const double t0 = now();
    const kv_outcome o = kv_test_run(stmt);
    if (o.rc != 0) std::printf("%s: rc %d\n%s", stmt.c_str(), o.rc, o.shown.c_str());
    return now() - t0;
}

double baseline(const std::vector<double> &x, const std::string &path)
{
    const double t0 = now();
    HPDF_Doc d = HPDF_New(nullptr, nullptr);
    HPDF_SetCompressionMode(d, HPDF_COMP_ALL);
    HPDF_Font f = HPDF_GetFont(d, "Helvetica", "WinAnsiEncoding");
    char buf[DISPLAY_BUFFER_SIZE];
    HPDF_Page p = nullptr;
    for (int i = 0; i < R; ++i) {
        if (i % 45 == 0) {
            if (p) HPDF_Page_EndText(p);
            p = HPDF_AddPage(d);
            HPDF_Page_SetSize(p, HPDF_PAGE_SIZE_A4, HPDF_PAGE_LANDSCAPE);
            HPDF_Page_BeginText(p);
            HPDF_Page_SetFontAndSize(p, f, 4);
        }
        const float y = 550.0f - 11.0f * static_cast<float>(i % 45);
        for (int j = 0; j < C; ++j) {
            dfmt_number_to(buf, "%12.0g", x[static_cast<size_t>(i) * C + j]);
            HPDF_Page_TextOut(p, 36.0f + 15.4f * static_cast<float>(j), y, buf);
        }
    }
    if (p) HPDF_Page_EndText(p);
    HPDF_SaveToFile(d, path.c_str());
    HPDF_Free(d);
    return now() - t0;
}

}  // namespace

int main()
{
    bench_print_load();
    char dir[] = "/tmp/pdf_table_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string mine = std::string(dir) + "/korva.pdf", base = std::string(dir) + "/base.pdf";
    std::vector<double> x(static_cast<size_t>(R) * C);
    run("x = colshape(mod(round(runningsum(J(500000, 1, 1.37)), 0.01), 100), 50)");
    for (size_t k = 0; k < x.size(); ++k) x[k] = std::fmod(std::round(1.37 * static_cast<double>(k + 1) * 100) / 100, 100.0);
    const double tb = baseline(x, base);
    run("h = _pdf_new()");
    run("_pdf_set_landscape(h, 1)");
    run("_pdf_set_fontsize(h, 4)");
    const double tf = run("t = _pdf_table_set_kavu(-1, x)");
    const double ta = run("_pdf_add_table(h, t[1])");
    const double ts = run("_pdf_save(h, \"" + mine + "\")");
    std::system(("pdfinfo '" + mine + "' | grep Pages; pdfinfo '" + base + "' | grep Pages").c_str());
    run("_pdf_close(h)");
    run("_pdf_table_release(-1, 1)");
    const double total = tf + ta + ts;
    std::printf("fill %.3f s, add %.3f s, save %.3f s: %.3f s; baseline %.3f s; ratio %.2f\n", tf, ta, ts, total, tb,
                total / tb);
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
    return 0;
}
