// Benchmark of the text writers: the 10,000,000 observations of the text
// reading benchmark (read with insheet) are written with outsheet and with
// _export_delimited, each with processors 8 and 1. Each time is shown with
// its ratio to writing as many bytes with write(2) into the same folder in
// the same run.
//   bench_textout [lines]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_textdata.h"
#include "bench/bench_util.h"

namespace {

// Writes size bytes to a new file with write(2) in pieces of 1 MiB;
// seconds.
double raw_write(const std::string &path, int64_t size)
{
    std::vector<char> buf(size_t{1} << 20, 'x');
    const auto t0 = std::chrono::steady_clock::now();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return -1;
    for (int64_t done = 0; done < size;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(size - done, static_cast<int64_t>(buf.size())));
        const ssize_t w = write(fd, buf.data(), n);
        if (w <= 0) break;
        done += w;
    }
    close(fd);
    const double t = seconds_since(t0);
    unlink(path.c_str());
    return t;
}

int64_t file_size(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

}  // namespace

int main(int argc, char **argv)
{
    const int64_t lines = argc > 1 ? std::atoll(argv[1]) : 10000000;
    dsa_store *s = bench_store_start(0);
    if (!s) return 1;
    char dir[] = "/tmp/bench_textout_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string csv = std::string(dir) + "/in.csv";
    const std::string out = std::string(dir) + "/f.out";
    const std::string exp = std::string(dir) + "/f.csv";
    if (!bench_text_file(csv, lines, true)) return 1;
    set_processors(8);
    if (timed("insheet using " + csv + ", clear") < 0) return 1;
    unlink(csv.c_str());

    const int procs[2] = {8, 1};
    double t_sheet[2], t_export[2];
    for (int k = 0; k < 2; ++k) {
        set_processors(procs[k]);
        t_sheet[k] = best_of("outsheet using " + out + ", comma replace", s, 0);
        t_export[k] = best_of("_export_delimited using " + exp + ", replace", s, 0);
    }
    set_processors(1);
    const int64_t size_sheet = file_size(out), size_export = file_size(exp);
    double raw_sheet = 1e30, raw_export = 1e30;
    for (int k = 0; k < 3; ++k) {
        raw_sheet = std::min(raw_sheet, raw_write(std::string(dir) + "/raw1", size_sheet));
        raw_export = std::min(raw_export, raw_write(std::string(dir) + "/raw2", size_export));
    }
    std::printf("%lld observations; outsheet %.1f MB, _export_delimited %.1f MB\n", static_cast<long long>(lines),
                static_cast<double>(size_sheet) / 1e6, static_cast<double>(size_export) / 1e6);
    std::printf("  write(2) of as many bytes     %8.3f s / %8.3f s\n", raw_sheet, raw_export);
    for (int k = 0; k < 2; ++k) {
        std::printf("  outsheet, processors %d          %8.3f s   %5.2f x the write\n", procs[k], t_sheet[k],
                    t_sheet[k] / raw_sheet);
        std::printf("  _export_delimited, processors %d %8.3f s   %5.2f x the write\n", procs[k], t_export[k],
                    t_export[k] / raw_export);
    }
    std::printf("  speed-up 8 over 1: outsheet %.2f, _export_delimited %.2f (goal: within 3 x the write with 8)\n",
                t_sheet[1] / t_sheet[0], t_export[1] / t_export[0]);
    unlink(out.c_str());
    unlink(exp.c_str());
    rmdir(dir);
    return 0;
}
