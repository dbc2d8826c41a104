// Benchmarks of the version-7 twoway plot:
// - "graph7 y x" of 100,000 and of 1,000,000 points followed by its PNG
//   export (graph export, 624 by 416 pixels), at 1 and at 8 processors
//   (the markers are drawn in bands of rows on the threads), against
//   matplotlib drawing the same figure (hollow circles, 6 by 4 inches)
//   and saving it as PNG, timed inside Python in the same run, rounds
//   interleaved (target: at most 2 times matplotlib); and the size of the
//   PDF export of the 1,000,000-point graph against matplotlib's PDF of
//   its figure (target: at most 1.5 times);
// - "graph7 y x, connect(s) bands(200)" (symbol O) over 1,000,000
//   observations against the same points drawn by gdi scatter and
//   scatterline through a serset (serset creation included), both
//   rendered by the screen device as a session with graphics on draws
//   them (target: at most 3 times the gdi drawing), one thread.
// Without python3 and matplotlib the peer rows are left out.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_util.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/settings/set_cmd.h"

namespace {

// The peer's figure: n points of the same kind (x uniform, y = x plus a
// uniform), hollow circles of about the graph's size, saved as PNG at the
// graph's pixel size, or as PDF. Prints the seconds from the figure's
// creation to the file's end.
const char *const PEER = R"(
import sys, time
import numpy as np
import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
n, out = int(sys.argv[1]), sys.argv[2]
rng = np.random.default_rng(1)
x = rng.random(n)
y = x + rng.random(n)
t0 = time.perf_counter()
fig, ax = plt.subplots(figsize=(6, 4))
ax.plot(x, y, 'o', markerfacecolor='none', markeredgecolor='black', markersize=5, markeredgewidth=0.75)
ax.set_xlabel('x')
ax.set_ylabel('y')
fig.savefig(out, dpi=104)
plt.close(fig)
print(time.perf_counter() - t0)
)";

// The peer's seconds for one figure, negative when it could not run.
double peer_time(const std::string &script, int64_t n, const std::string &out)
{
    const std::string cmd = "/usr/bin/python3 " + script + " " + std::to_string(n) + " " + out + " 2>/dev/null";
    FILE *p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    double t = -1;
    if (std::fscanf(p, "%lf", &t) != 1) t = -1;
    return ::pclose(p) == 0 ? t : -1;
}

long file_size(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// y and x of n observations: x uniform on [0, 1), y = x plus a uniform.
dsa_store *make_data(int64_t n)
{
    dsa_store *s = bench_store_start(n);
    if (!s) return nullptr;
    dsa_add_var(s, ST_DOUBLE, "y", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    bench_uniform u;
    for (int64_t o = 1; o <= n; ++o) {
        const double x = u() + 0.5;
        dsa_put_double(s, 2, static_cast<uint64_t>(o), x);
        dsa_put_double(s, 1, static_cast<uint64_t>(o), x + u() + 0.5);
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    return s;
}

// graph7 and the PNG export at that many processors against the peer,
// three interleaved rounds each taking the best; with pdf, the sizes of
// the two PDF files. The graph is drawn from the first n observations.
void against_peer(int64_t n, int processors, const std::string &dir, const std::string &script, bool pdf)
{
    set_processors(processors);
    const std::string in = " in 1/" + std::to_string(n);
    const std::string png = dir + "/g.png", peer_png = dir + "/peer.png";
    double ours = 1e30, draw = 1e30, peer = 1e30;
    for (int round = 0; round < 3; ++round) {
        const double t1 = timed("graph7 y x" + in);
        const double t2 = timed("graph export " + png + ", replace");
        if (t1 < 0 || t2 < 0) return;
        ours = std::min(ours, t1 + t2);
        draw = std::min(draw, t1);
        const double tp = script.empty() ? -1 : peer_time(script, n, peer_png);
        if (tp >= 0) peer = std::min(peer, tp);
    }
    const std::string row =
        "graph7 y x + PNG, " + std::to_string(n) + " points, " + std::to_string(processors) + " proc";
    std::printf("(%s: drawing %.3f s, export %.3f s)\n", row.c_str(), draw, ours - draw);
    if (peer < 1e30) {
        print_ratio(row.c_str(), ours, peer, "matplotlib figure+PNG");
        std::printf("target: ratio at most 2\n");
    } else {
        std::printf("%-34s %8.3f s   (no matplotlib peer)\n", row.c_str(), ours);
    }
    if (pdf) {
        const std::string ours_pdf = dir + "/g.pdf", peer_pdf = dir + "/peer.pdf";
        const double t = timed("graph export " + ours_pdf + ", replace");
        const long a = file_size(ours_pdf);
        const long b = script.empty() || peer_time(script, n, peer_pdf) < 0 ? -1 : file_size(peer_pdf);
        std::printf("PDF export of %lld points: %.3f s, %ld bytes", static_cast<long long>(n), t, a);
        if (b > 0)
            std::printf("; matplotlib's PDF %ld bytes; size ratio %.2f (target at most 1.5)\n", b,
                        static_cast<double>(a) / b);
        else
            std::printf("\n");
    }
}

}  // namespace

int main()
{
    if (tempfiles.dir.empty() && temp_dir_make()) return 1;
    bench_print_load();
    areas_register();
    set_shared.graphics = 1;
    gr_prefs_defaults();
    set_processors(1);
    const std::string dir = tempfiles.dir;
    std::string script = dir + "/peer.py";
    if (FILE *f = std::fopen(script.c_str(), "w")) {
        std::fputs(PEER, f);
        std::fclose(f);
    }
    if (peer_time(script, 10, dir + "/probe.png") < 0) script.clear();
    constexpr int64_t N = 1000000;
    dsa_store *s = make_data(N);
    if (!s) return 1;
    for (const int processors : {1, 8}) {
        against_peer(100000, processors, dir, script, false);
        against_peer(N, processors, dir, script, processors == 1);
    }
    set_processors(1);
    const double ours = best_of("graph7 y x, connect(s) bands(200)", s, static_cast<uint32_t>(s->K));
    if (ours < 0) return 1;
    const double base = best_time(3, [] {
        serset_drop_all();
        timed("serset create y x");
        timed("gdi init 6 4 255 255 255");
        timed("gdi symbol = circle");
        timed("gdi scatter 0 1 2");
        timed("gdi scatterline 0 1 2");
        timed("gdi end");
    });
    print_ratio("graph7 y x, connect(s) 1M obs", ours, base, "gdi scatter+line");
    std::printf("target: ratio at most 3\n");
    dsa_destroy(s);
    for (const char *f : {"/g.png", "/peer.png", "/probe.png", "/g.pdf", "/peer.pdf", "/peer.py"})
        ::unlink((dir + f).c_str());
    temp_dir_remove();
    return 0;
}
