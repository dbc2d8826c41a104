// Benchmark of the text readers: a CSV file of 10,000,000 lines (an id,
// two small integers, three doubles of up to 17 digits, a float-like
// column and two strings of 1 to 12 bytes; about 1% of the fields empty
// and 1% of the strings quoted and holding commas) is read from the page
// cache with insheet (with its header line) and with free-format infile
// (the same lines without it), each with processors 8 and 1. Each time is
// shown with its ratio to reading the whole file into a buffer with
// read(2) in the same run.
//   bench_textin [lines]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_textdata.h"
#include "bench/bench_util.h"

namespace {

// Reads the whole file into one buffer with read(2); seconds.
double raw_read(const std::string &path, int64_t *size)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    const off_t n = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    std::vector<char> buf(static_cast<size_t>(n));
    const auto t0 = std::chrono::steady_clock::now();
    int64_t got = 0;
    while (got < n) {
        const ssize_t r = read(fd, buf.data() + got, static_cast<size_t>(n - got));
        if (r <= 0) break;
        got += r;
    }
    const double t = seconds_since(t0);
    close(fd);
    *size = got;
    if (got > 0 && buf[static_cast<size_t>(got) - 1] == 1) std::printf(" ");
    return t;
}

double best(const std::string &line, dsa_store *s)
{
    double t = 1e30;
    for (int k = 0; k < 2; ++k) {
        const double x = timed(line);
        if (x < 0) return x;
        t = std::min(t, x);
        dataset_clear(1);
        dsa_mirror_load(s);
    }
    return t;
}

}  // namespace

int main(int argc, char **argv)
{
    const int64_t lines = argc > 1 ? std::atoll(argv[1]) : 10000000;
    dsa_store *s = bench_store_start(0);
    if (!s) return 1;
    char dir[] = "/tmp/bench_textin_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string csv = std::string(dir) + "/f.csv";
    const std::string raw = std::string(dir) + "/f.raw";
    if (!bench_text_file(csv, lines, true) || !bench_text_file(raw, lines, false)) return 1;

    int64_t size = 0;
    double t_raw = 1e30;
    for (int k = 0; k < 3; ++k) t_raw = std::min(t_raw, raw_read(csv, &size));
    const std::string vars = "long id int(small1 small2) double(x1 x2 x3) float fl str12(s1 s2)";
    double t_ins[2], t_inf[2];
    const int procs[2] = {8, 1};
    for (int k = 0; k < 2; ++k) {
        set_processors(procs[k]);
        t_ins[k] = best("insheet using " + csv + ", clear", s);
        t_inf[k] = best("infile " + vars + " using " + raw + ", clear", s);
    }
    set_processors(1);
    std::printf("%lld lines, %.1f MB\n", static_cast<long long>(lines), static_cast<double>(size) / 1e6);
    std::printf("  read(2) of the whole file   %8.3f s\n", t_raw);
    for (int k = 0; k < 2; ++k) {
        std::printf("  insheet, processors %d       %8.3f s   %5.2f x the read\n", procs[k], t_ins[k], t_ins[k] / t_raw);
        std::printf("  infile,  processors %d       %8.3f s   %5.2f x the read\n", procs[k], t_inf[k], t_inf[k] / t_raw);
    }
    std::printf("  speed-up 8 over 1: insheet %.2f, infile %.2f (goal: within 3 x the read with 8)\n",
                t_ins[1] / t_ins[0], t_inf[1] / t_inf[0]);
    unlink(csv.c_str());
    unlink(raw.c_str());
    rmdir(dir);
    return 0;
}
