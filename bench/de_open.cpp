// Opening the Data Editor window over a large dataset (10,000,000
// observations of 20 doubles by default; the first argument sets the
// count): the time from `edit` to the window shown and first painted, and
// the memory the window takes, at 1,000 observations and again once the
// same dataset holds the full count. Under xvfb-run it opens on a real X
// server, else on the offscreen platform.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_number.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_entry.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/dataeditor/windows/data_view.h"
#include "ui/dataeditor/windows/grid_windows.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QTemporaryDir>

namespace {

long rss_kb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

void fill_rows(dsa_store *s, int64_t from, int64_t to)
{
    bench_uniform u;
    for (int64_t r = from; r <= to; ++r)
        for (int k = 1; k <= 20; ++k) dsa_put_double(s, k, (uint64_t)r, u() * 1000);
}

// Opens the editor (as the Edit menu does), shows and paints it; the
// seconds it took and the memory it added.
bool open_once(double *secs, long *kb)
{
    const long before = rss_kb();
    const auto t0 = std::chrono::steady_clock::now();
    if (cmd_browse_edit(1, 0) != 0) return false;
    CDataEditor *f = de_find_frame();
    if (!f) return false;
    QCoreApplication::processEvents();
    if (f->View() && f->View()->gridWindow()) f->View()->gridWindow()->cells()->repaint();
    *secs = seconds_since(t0);
    *kb = rss_kb() - before;
    return true;
}

void close_editor()
{
    if (CDataEditor *f = de_find_frame()) f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir prefs;
    qputenv("KORVA_PREFS", (prefs.path() + "/settings").toUtf8());
    QApplication app(argc, argv);
    const int64_t n = argc > 1 ? std::atoll(argv[1]) : 10000000;
    bench_print_load();
    const int64_t small = std::min<int64_t>(1000, n);
    dsa_store *s = bench_store_start(small);
    if (!s) return 1;
    for (int k = 1; k <= 20; ++k)
        if (dsa_add_var(s, ST_DOUBLE, ("x" + std::to_string(k)).c_str(), "%9.0g")) return 1;
    dsa_mirror_load(s);
    fill_rows(s, 1, small);
    data_editor_install();
    double secs = 0;
    long kb = 0;
    // Once first: the process's one-time costs (fonts, style, settings).
    if (!open_once(&secs, &kb)) return 1;
    close_editor();
    std::vector<double> small_t;
    long small_kb = 0;
    for (int k = 0; k < 5; ++k) {
        if (!open_once(&secs, &kb)) return 1;
        small_t.push_back(secs);
        small_kb = kb;
        close_editor();
    }
    if (n > small && dsa_add_obs(s, n - small, 1)) return 1;
    dsa_mirror_load(s);
    fill_rows(s, small + 1, n);
    std::vector<double> big_t;
    long big_kb = 0;
    for (int k = 0; k < 5; ++k) {
        if (!open_once(&secs, &kb)) return 1;
        big_t.push_back(secs);
        big_kb = kb;
        close_editor();
    }
    std::sort(small_t.begin(), small_t.end());
    std::sort(big_t.begin(), big_t.end());
    const double med_big = big_t[big_t.size() / 2];
    std::printf("open and first paint: median %.3f ms at %lld observations, %.3f ms at %lld; under 0.2 s: %s\n",
                small_t[small_t.size() / 2] * 1e3, (long long)small, med_big * 1e3, (long long)n,
                big_t.back() < 0.2 ? "yes" : "no");
    std::printf("ratio (open at %lld / at %lld): %.2f\n", (long long)n, (long long)small,
                med_big / small_t[small_t.size() / 2]);
    std::printf("window's memory (last open): %ld kB at %lld observations, %ld kB at %lld\n", small_kb,
                (long long)small, big_kb, (long long)n);
    data_editor_remove();
    return 0;
}
