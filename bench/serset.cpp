// Benchmark of sersets: serset create y x over 10,000,000 observations of
// two doubles against a hand loop in the same run that writes the same
// 16-byte records to a file in 400,000-byte blocks; reading every value
// back with serset_value against one raw read() of that file; and
// _tsnatscale over a century of days.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

constexpr int64_t N = 10000000;

// Writes the records the way the store does, without the store: copy into
// a 400,000-byte block, write the block when full.
double hand_write(dsa_store *s, const std::string &path)
{
    const auto t0 = std::chrono::steady_clock::now();
    // A new file each time, as every serset has.
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    std::vector<char> block(SERSET_WINDOW);
    size_t used = 0;
    bool ok = fd >= 0;
    for (int64_t o = 1; o <= N && ok; ++o) {
        double v[2] = {dsa_get_double(s, 1, static_cast<uint64_t>(o)), dsa_get_double(s, 2, static_cast<uint64_t>(o))};
        std::memcpy(block.data() + used, v, 16);
        used += 16;
        if (used + 16 > block.size()) {
            ok = ::write(fd, block.data(), used) == static_cast<ssize_t>(used);
            used = 0;
        }
    }
    if (ok && used) ok = ::write(fd, block.data(), used) == static_cast<ssize_t>(used);
    if (fd >= 0) ::close(fd);
    const double t = seconds_since(t0);
    return ok ? t : -1;
}

double raw_read(const std::string &path, double *sum)
{
    const auto t0 = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) ::lseek(fd, SERSET_HEADER_BYTES, SEEK_SET);
    std::vector<char> buf(static_cast<size_t>(N) * 16);
    size_t got = 0;
    while (fd >= 0 && got < buf.size()) {
        const ssize_t r = ::read(fd, buf.data() + got, buf.size() - got);
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    if (fd >= 0) ::close(fd);
    double acc = 0;
    for (size_t i = 0; i + 16 <= got; i += 16) {
        double v[2];
        std::memcpy(v, buf.data() + i, 16);
        acc += v[0] + v[1];
    }
    *sum = acc;
    return seconds_since(t0);
}

}  // namespace

int main()
{
    if (tempfiles.dir.empty() && temp_dir_make()) return 1;
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    dsa_add_var(s, ST_DOUBLE, "y", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    bench_uniform u;
    for (int64_t o = 1; o <= N; ++o) {
        dsa_put_double(s, 1, static_cast<uint64_t>(o), u());
        dsa_put_double(s, 2, static_cast<uint64_t>(o), u());
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    set_processors(1);

    const std::string path = tempfiles.dir + "bench_serset_hand.bin";
    double base = 1e30, ours = 1e30;
    for (int r = 0; r < 3; ++r) {
        base = std::min(base, hand_write(s, path));
        serset_drop_all();
        const double c = timed("serset create y x"), d = timed("serset discard");
        std::printf("  create %.3f s, discard %.3f s\n", c, d);
        ours = std::min(ours, c + d);
    }
    print_ratio("serset create y x (10M)", ours, base, "hand loop, 400 KB blocks");

    serset_select(0);
    double read_base = 1e30, read_ours = 1e30, check = 0, sum = 0;
    for (int r = 0; r < 3; ++r) {
        read_base = std::min(read_base, raw_read(serset_sys.file_name, &check));
        const auto t0 = std::chrono::steady_clock::now();
        double acc = 0;
        for (int64_t i = 0; i < N; ++i) acc += serset_value(0, i) + serset_value(1, i);
        read_ours = std::min(read_ours, seconds_since(t0));
        sum = acc;
    }
    print_ratio("serset_value over every value", read_ours, read_base, "raw read() of the file");
    std::printf("(sums %g %g)\n", sum, check);

    const double ts = best_time(5, [] { timed("_tsnatscale 0 36500 8, daily"); });
    std::printf("%-34s %8.4f s   (limit 0.050 s)\n", "_tsnatscale 0 36500 8, daily", ts);
    serset_drop_all();
    ::unlink(path.c_str());
    temp_dir_remove();
    return 0;
}
