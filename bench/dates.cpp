// Benchmark of the date library through generate over 10,000,000
// observations, each against a hand-written loop over the same cells:
//   generate double d = date(s, "DMY")     (texts such as 15jan2001, 15/01/2001)
//   generate double e = date(t, "YMD")     (texts such as 2001-01-15)
//   generate str9 x = string(d, "%td")
//   generate double b = bofd("bench", d)   (weekends and 200 holidays)
// with processors 1 and 8. Prints times, ratios and observations per second.
// An argument sets another number of observations.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/expr/dates/bcal.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/dates/date_parse.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/files/adopath.h"

namespace {

int64_t N = 10000000;
constexpr double MISS = 0x1p1023;
const char *const months[12] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

// A calendar of weekends and 200 holidays (the 14th or 15th of every other
// month from 2000 on) in a folder made the ado-path.
std::string make_calendar()
{
    char dir[] = "/tmp/bench_datesXXXXXX";
    if (!mkdtemp(dir)) return "";
    std::ofstream f(std::string(dir) + "/bench.krbcal");
    f << "range 03jan2000 31dec2029\ncenterdate 03jan2000\nomit dayofweek (sa su)\n";
    int n = 0;
    for (int y = 2000; y < 2030 && n < 200; ++y)
        for (int m = 0; m < 12 && n < 200; m += 2, ++n)
            f << "omit date 1" << (n % 2 ? 4 : 5) << months[m] << y << "\n";
    f.close();
    sysdirs.macro_ready = true;
    mac_store("S_ADO", dir);
    return dir;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1) N = std::atoll(argv[1]);
    if (N < 1000) N = 1000;
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    dsa_add_var(s, 9, "s", "%9s");
    dsa_add_var(s, 10, "t", "%10s");
    std::vector<std::string> dmy(N), ymd(N);
    char text[32];
    for (int64_t o = 1; o <= N; ++o) {
        const int day = 1 + static_cast<int>(o % 28), month = static_cast<int>((o / 28) % 12), year = 1960 + static_cast<int>((o / 336) % 60);
        if (o % 2) std::snprintf(text, sizeof text, "%02d%s%04d", day, months[month], year);
        else std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month + 1, year);
        dmy[static_cast<size_t>(o - 1)] = text;
        dsa_put_str(s, 1, static_cast<uint64_t>(o), text);
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month + 1, day);
        ymd[static_cast<size_t>(o - 1)] = text;
        dsa_put_str(s, 2, static_cast<uint64_t>(o), text);
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);

    // Hand-written loops over the same texts and values.
    std::vector<double> days(N), other(N);
    char buf[DFMT_BUFFER];
    char cell[16];
    double t_parse = 1e30, t_parse_ymd = 1e30, t_render = 1e30;
    for (int k = 0; k < 3; ++k) {
        auto t0 = std::chrono::steady_clock::now();
        for (int64_t o = 1; o <= N; ++o)
            days[static_cast<size_t>(o - 1)] = date_parse_datetime(dsa_get_str(s, 1, static_cast<uint64_t>(o), cell), "DMY", MISS, 'd');
        t_parse = std::min(t_parse, seconds_since(t0));
        t0 = std::chrono::steady_clock::now();
        for (int64_t o = 1; o <= N; ++o)
            other[static_cast<size_t>(o - 1)] = date_parse_datetime(dsa_get_str(s, 2, static_cast<uint64_t>(o), cell), "YMD", MISS, 'd');
        t_parse_ymd = std::min(t_parse_ymd, seconds_since(t0));
        t0 = std::chrono::steady_clock::now();
        size_t total = 0;
        for (int64_t o = 0; o < N; ++o) total += std::strlen(dfmt_value(buf, "%td", days[static_cast<size_t>(o)]));
        t_render = std::min(t_render, seconds_since(t0));
        if (total == 0) std::printf("nothing rendered\n");
    }

    const std::string dir = make_calendar();
    if (dir.empty()) return 1;
    double t_bofd = 1e30;
    {
        const std::string path = dir + "/bench.krbcal";
        if (bcal_load(path.c_str(), "bench", false, false)) return 1;
        const bcal *cal = static_cast<const bcal *>(nobj_find_payload("bench", NOBJ_BCAL));
        for (int k = 0; k < 3; ++k) {
            auto t0 = std::chrono::steady_clock::now();
            int64_t business = 0;
            for (int64_t o = 0; o < N; ++o) {
                const double d = days[static_cast<size_t>(o)];
                if (!(d > -679350 && d < 2936549)) continue;
                if (bcal_bofd(cal, static_cast<int32_t>(d)) != BCAL_NODATE) ++business;
            }
            t_bofd = std::min(t_bofd, seconds_since(t0));
            if (business == 0) std::printf("no business days\n");
        }
    }

    const uint32_t base = s->K;
    double g[2][4];
    const int procs[2] = {1, 8};
    for (int i = 0; i < 2; ++i) {
        set_processors(procs[i]);
        double best_d = 1e30, best_e = 1e30, best_x = 1e30, best_b = 1e30;
        for (int k = 0; k < 3; ++k) {
            const double td = timed("generate double d = date(s, \"DMY\")");
            const double te = timed("generate double e = date(t, \"YMD\")");
            const double tx = timed("generate str9 x = string(d, \"%td\")");
            const double tb = timed("generate double b = bofd(\"bench\", d)");
            if (td < 0 || te < 0 || tx < 0 || tb < 0) return 1;
            best_d = std::min(best_d, td);
            best_e = std::min(best_e, te);
            best_x = std::min(best_x, tx);
            best_b = std::min(best_b, tb);
            dsa_drop_vars_after(s, base, 0);
            dsa_mirror_load(s);
            interp.committed_vars = static_cast<int32_t>(s->K);
        }
        g[i][0] = best_d;
        g[i][1] = best_e;
        g[i][2] = best_x;
        g[i][3] = best_b;
    }
    set_processors(1);

    std::printf("date texts and %%td over %lld observations\n", static_cast<long long>(N));
    std::printf("generate double d = date(s, \"DMY\")\n");
    std::printf("  hand-written loop     %8.3f s\n", t_parse);
    std::printf("  processors 1          %8.3f s   ratio to hand loop %.2f\n", g[0][0], g[0][0] / t_parse);
    std::printf("  processors 8          %8.3f s   speed-up over 1 %.2f\n", g[1][0], g[0][0] / g[1][0]);
    std::printf("generate double e = date(t, \"YMD\")\n");
    std::printf("  hand-written loop     %8.3f s\n", t_parse_ymd);
    std::printf("  processors 1          %8.3f s   ratio to hand loop %.2f\n", g[0][1], g[0][1] / t_parse_ymd);
    std::printf("  processors 8          %8.3f s   speed-up over 1 %.2f\n", g[1][1], g[0][1] / g[1][1]);
    std::printf("generate str9 x = string(d, \"%%td\")\n");
    std::printf("  hand-written loop     %8.3f s\n", t_render);
    std::printf("  processors 1          %8.3f s   ratio to hand loop %.2f\n", g[0][2], g[0][2] / t_render);
    std::printf("  processors 8          %8.3f s   speed-up over 1 %.2f\n", g[1][2], g[0][2] / g[1][2]);
    std::printf("generate double b = bofd(\"bench\", d)\n");
    std::printf("  bcal_bofd loop        %8.3f s   %.1f million observations per second\n", t_bofd, N / t_bofd / 1e6);
    std::printf("  processors 1          %8.3f s   %.1f million observations per second, ratio %.2f\n", g[0][3],
                N / g[0][3] / 1e6, g[0][3] / t_bofd);
    std::printf("  processors 8          %8.3f s   (bofd() keeps to one thread)\n", g[1][3]);
    const std::string rm = "rm -rf '" + dir + "'";
    if (std::system(rm.c_str()) != 0) std::printf("could not remove %s\n", dir.c_str());
    dsa_destroy(s);
    return 0;
}
