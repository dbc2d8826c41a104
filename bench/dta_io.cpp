// Benchmark of save and use over 10,000,000 observations of 20 numeric and
// 2 string variables: each command's speed in MB/s of the file, and its
// ratio to reading the same file's bytes from the page cache with plain
// reads of 64 KiB in the same run; save also against plain 64 KiB writes of
// the same bytes to a new file, the file system's own limit for a writer.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"

namespace {

constexpr int64_t N = 10000000;
constexpr int NUMERIC = 20;

// Reads the whole file with plain 64 KiB reads; seconds, and the bytes in
// *size.
double raw_read(const std::string &path, int64_t *size)
{
    std::vector<char> buf(65536);
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    auto t0 = std::chrono::steady_clock::now();
    int64_t total = 0;
    unsigned sum = 0;
    for (;;) {
        ssize_t n = read(fd, buf.data(), buf.size());
        if (n <= 0) break;
        total += n;
        sum += (unsigned char)buf[(size_t)n - 1];
    }
    const double t = seconds_since(t0);
    close(fd);
    *size = total;
    if (sum == 1) std::printf(" ");
    return t;
}

// Writes the file's bytes from memory to a new file with plain 64 KiB
// writes: what the file system allows a writer at best.
double raw_write(const std::string &from, const std::string &to)
{
    int in = open(from.c_str(), O_RDONLY);
    if (in < 0) return -1;
    std::vector<char> all;
    std::vector<char> buf(65536);
    for (ssize_t n; (n = read(in, buf.data(), buf.size())) > 0;) all.insert(all.end(), buf.data(), buf.data() + n);
    close(in);
    unlink(to.c_str());
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return -1;
    auto t0 = std::chrono::steady_clock::now();
    for (size_t at = 0; at < all.size(); at += 65536) {
        size_t n = std::min<size_t>(65536, all.size() - at);
        if (write(out, all.data() + at, n) != (ssize_t)n) break;
    }
    close(out);
    const double t = seconds_since(t0);
    unlink(to.c_str());
    return t;
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    const storage_type types[4] = {ST_DOUBLE, ST_FLOAT, ST_LONG, ST_INT};
    for (int k = 0; k < NUMERIC; ++k) {
        std::string name = "x" + std::to_string(k + 1);
        if (dsa_add_var(s, types[k % 4], name.c_str(), "%9.0g")) return 1;
    }
    if (dsa_add_var(s, 8, "s1", "%9s") || dsa_add_var(s, 12, "s2", "%12s")) return 1;
    for (int64_t o = 1; o <= N; ++o) {
        const uint64_t r = (uint64_t)o;
        for (int k = 0; k < NUMERIC; ++k) {
            const int v = k + 1;
            switch (k % 4) {
            case 0: dsa_put_double(s, v, r, o * 0.25 + k); break;
            case 1: dsa_put_float(s, v, r, (float)(o % 100000) / 7.0f); break;
            case 2: dsa_put_long(s, v, r, (int32_t)(o % 2000000000)); break;
            default: dsa_put_int(s, v, r, (int16_t)(o % 30000)); break;
            }
        }
        char t[16];
        std::snprintf(t, sizeof t, "a%07lld", (long long)(o % 10000000));
        dsa_put_str(s, NUMERIC + 1, r, t);
        dsa_put_str(s, NUMERIC + 2, r, o % 3 ? "some text" : "");
    }
    dsa_mirror_load(s);
    interp.committed_vars = (int32_t)s->K;

    char dir[] = "/tmp/bench_dta_io_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string file = std::string(dir) + "/big.dta";

    double t_save = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double t = timed("save " + file + ", replace");
        if (t < 0) return 1;
        t_save = std::min(t_save, t);
    }
    int64_t size = 0;
    double t_raw = 1e30;
    for (int k = 0; k < 3; ++k) t_raw = std::min(t_raw, raw_read(file, &size));
    double t_write = 1e30;
    for (int k = 0; k < 3; ++k) t_write = std::min(t_write, raw_write(file, file + ".raw"));
    double t_use = 1e30;
    bool use_ok = true;
    for (int k = 0; k < 3 && use_ok; ++k) {
        const double t = timed("use " + file + ", clear");
        if (t < 0) use_ok = false;
        else t_use = std::min(t_use, t);
    }
    const double mb = (double)size / 1e6;
    std::printf("%lld observations, %d numeric and 2 string variables: %.1f MB file\n", (long long)N, NUMERIC,
                mb);
    std::printf("  page-cache read   %8.3f s %9.1f MB/s\n", t_raw, mb / t_raw);
    std::printf("  plain 64 KiB write%8.3f s %9.1f MB/s   ratio %.2f\n", t_write, mb / t_write, t_raw / t_write);
    std::printf("  save              %8.3f s %9.1f MB/s   ratio %.2f (target 0.50), %.2f of the plain write\n",
                t_save, mb / t_save, t_raw / t_save, t_write / t_save);
    if (use_ok)
        std::printf("  use               %8.3f s %9.1f MB/s   ratio %.2f (target 0.70)\n", t_use, mb / t_use,
                    t_raw / t_use);
    else
        std::printf("  use               failed\n");
    unlink(file.c_str());
    rmdir(dir);
    return 0;
}
