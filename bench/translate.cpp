// Benchmark of translate: a KMCL log of 1,000,000 lines translated with
// kmcl2txt and kmcl2ps, each against log translate of the same file in the
// same run (one thread). Each time is the best of three; MB/s is the source
// size over the time.
//   bench_translate [lines]
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_util.h"

namespace {

int64_t file_size(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// A log of results, commands and box-drawn table rows, each line about 60
// bytes of source.
bool write_log(const std::string &path, int64_t lines)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (int64_t i = 0; i < lines; ++i) {
        switch (i % 4) {
        case 0: std::fprintf(f, "{com}. display %lld + 12345 * 3 + 67890 / 7 - 1\n", static_cast<long long>(i)); break;
        case 1: std::fprintf(f, "{res}%lld{txt} and the text of a result line, and more of it\n", static_cast<long long>(i)); break;
        case 2: std::fprintf(f, "{txt}{hline 12}{c +}{hline 40}{c +}{hline 10}\n"); break;
        default: std::fprintf(f, "{txt}  variable {c |}{res}   0.123456   1.234567   9.87   0.5   17\n"); break;
        }
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    const int64_t lines = argc > 1 ? std::atoll(argv[1]) : 1000000;
    dsa_store *s = bench_store_start(0);
    if (!s) return 1;
    char dir[] = "/tmp/bench_translate_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string src = std::string(dir) + "/in.kmcl";
    if (!write_log(src, lines)) return 1;
    const double mb = static_cast<double>(file_size(src)) / 1e6;
    set_processors(1);
    const double t_txt = best_of("translate " + src + " " + dir + "/out.txt, replace", s, 0);
    const double t_ps = best_of("translate " + src + " " + dir + "/out.ps, replace", s, 0);
    const double t_log = best_of("log translate " + src + " " + dir + "/out.log, replace", s, 0);
    if (t_txt < 0 || t_ps < 0 || t_log < 0) return 1;
    std::printf("%lld lines, %.1f MB\n", static_cast<long long>(lines), mb);
    print_ratio("translate to .txt", t_txt, t_log, "log translate");
    print_ratio("translate to .ps", t_ps, t_log, "log translate");
    std::printf("translate to .txt %.1f MB/s, to .ps %.1f MB/s, log translate %.1f MB/s\n", mb / t_txt, mb / t_ps,
                mb / t_log);
    std::string cmd = std::string("rm -rf ") + dir;
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
