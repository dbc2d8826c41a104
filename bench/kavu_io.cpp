// Benchmarks of the Kavu file and output built-ins: reading 10,000,000
// lines with fget() against a hand read() + memchr loop over the same file
// (target: at most 2x), _fft() of 2^20 points against the same radix-2
// routine written as a plain interleaved C++ loop (target: at most 1.5x;
// FFTW's time is reported when libfftw3 can be loaded), and sprintf("%9.2f",
// x) against snprintf, in calls per second.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/kavu/builtins/io/kbi_fft.h"
#include "kernel/kavu/vm/kv_files.h"

namespace {

// The textbook interleaved in-place radix-2 transform, the baseline.
void plain_fft(double *data, int64_t n, double sign)
{
    // Indices run from 1 over the 2n doubles: for odd i, data[i - 1] is a real part and data[i]
    // its imaginary part. n must be a power of two, since both the reordering and the stages work
    // by halving and doubling.
    const int64_t nn = 2 * n;
    int64_t j = 1;
    // Puts the points in bit-reversed order. For n = 4, i = 1, 3, 5, 7 meets j = 1, 5, 3, 7, so
    // points 1 and 2 change places. The test j > i swaps each pair once; without it the second
    // visit would undo the first.
    for (int64_t i = 1; i < nn; i += 2) {
        if (j > i) {
            std::swap(data[j - 1], data[i - 1]);
            std::swap(data[j], data[i]);
        }
        // Adds one to the reversed index, carrying from the top bit down: each set bit is cleared
        // and the next lower one tried. With n = 4, j = 5 becomes 1, m drops to 2, and j ends at
        // 3.
        int64_t m = n;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // One pass per stage, with mmax the distance in doubles between the two halves of a butterfly.
    // It doubles from 2 up to n, so 2^20 points take 20 stages.
    for (int64_t mmax = 2; nn > mmax; mmax <<= 1) {
        const int64_t step = mmax << 1;
        const double theta = sign * (2 * M_PI / static_cast<double>(mmax));
        // wpr is cos(theta) - 1 written as -2 sin^2(theta / 2), which keeps its digits when theta
        // is tiny in the late stages. The twiddle factor is then stepped by recurrence, with no
        // sine call per butterfly.
        const double wt = std::sin(0.5 * theta), wpr = -2.0 * wt * wt, wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (int64_t m = 1; m < mmax; m += 2) {
            for (int64_t i = m; i <= nn; i += step) {
                const int64_t k = i + mmax;
                const double tr = wr * data[k - 1] - wi * data[k];
                const double ti = wr * data[k] + wi * data[k - 1];
                data[k - 1] = data[i - 1] - tr;
                data[k] = data[i] - ti;
                data[i - 1] += tr;
                data[i] += ti;
            }
            // The old wr is kept because the update of wi needs it after wr has changed.
            const double w = wr;
            wr = w * wpr - wi * wpi + wr;
            wi = wi * wpr + w * wpi + wi;
        }
    }
}

// Returns the time in seconds, or -1 when the library or one of the three routines cannot be
// found; main() turns a negative value into a message.
double fftw_time(int64_t n)
{
    void *lib = dlopen("libfftw3.so.3", RTLD_NOW);
    if (!lib) return -1;
    using plan_fn = void *(*)(int, void *, void *, int, unsigned);
    auto plan = reinterpret_cast<plan_fn>(dlsym(lib, "fftw_plan_dft_1d"));
    auto exec = reinterpret_cast<void (*)(void *)>(dlsym(lib, "fftw_execute"));
    auto destroy = reinterpret_cast<void (*)(void *)>(dlsym(lib, "fftw_destroy_plan"));
    if (!plan || !exec || !destroy) return -1;
    std::vector<std::complex<double>> buf(static_cast<size_t>(n));
    // The same buffer is input and output, so the transform is in place like the other two, and
    // sign 1 matches the 1.0 they are given. Data goes in after planning, the order FFTW asks for,
    // because planning may overwrite the arrays under other flags.
    void *p = plan(static_cast<int>(n), buf.data(), buf.data(), 1, 1u << 6 /* FFTW_ESTIMATE */);
    for (int64_t k = 0; k < n; ++k) buf[static_cast<size_t>(k)] = {std::sin(0.001 * k), 0};
    // Each run transforms the result of the one before. An unscaled transform can grow the largest
    // value by at most a factor of n, so a few runs stay far inside the range of a double.
    const double t = best_time(3, [&] { exec(p); });
    destroy(p);
    return t;
}

}  // namespace

int main()
{
    if (!bench_store_start(1)) return 1;
    // Lines.
    const char *path = "/tmp/bench_kavu_io_lines.txt";
    const int64_t lines = 10000000;
    {
        std::string text;
        for (int64_t i = 0; i < lines; ++i) text += "line " + std::to_string(i) + "\n";
        const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The text is 128,888,890 bytes, below what Linux accepts in one write(), so a short count
        // means failure, such as a full disk.
        if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 1;
        close(fd);
    }
    int64_t counted = 0;
    const double hand = best_time(3, [&] {
        const int fd = open(path, O_RDONLY);
        std::vector<char> buf(1 << 16);
        // Reset in each round, so the printed count is that of one pass and not a sum over the
        // rounds.
        counted = 0;
        ssize_t got;
        while ((got = read(fd, buf.data(), buf.size())) > 0) {
            const char *p = buf.data(), *end = p + got;
            // After a newline at the very end of the block, p equals end and memchr searches zero
            // bytes, which gives null and ends the loop. A line split between two blocks counts
            // once, because only its newline is counted.
            while ((p = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
                ++counted;
                ++p;
            }
        }
        close(fd);
    });
    double fget_t = 1e300;
    for (int r = 0; r < 3; ++r) {
        kavu_bench_statement(std::string("fh = fopen(\"") + path + "\", \"r\")");
        kavu_bench_statement("n = 0");
        // Only this statement's time is kept. The file is reopened for each round because the loop
        // leaves it at its end.
        fget_t = std::fmin(fget_t, kavu_bench_statement("while ((line = fget(fh)) != J(0, 0, \"\")) n++"));
        kavu_bench_statement("fclose(fh)");
    }
    // The file table's line reader alone, without the statement loop.
    const double layer = best_time(3, [&] {
        const int slot = kv_fopen(path, "r", false, true);
        std::vector<char> line(KV_LINE_MAX);
        while (kv_fget_line(slot, line.data()) >= 0) {
        }
        kv_fh_close(slot);
    });
    // The reader fget() uses: a line lying whole in the read-ahead is
    // handed out in place.
    const double layer_ref = best_time(3, [&] {
        const int slot = kv_fopen(path, "r", false, true);
        std::vector<char> line(KV_LINE_MAX);
        const char *p = nullptr;
        while (kv_fget_line_ref(slot, line.data(), &p) >= 0) {
        }
        kv_fh_close(slot);
    });
    std::printf("the line reader kv_fget_line alone: %.3f s; ratio %.2f\n", layer, layer / hand);
    std::printf("the line reader fget() uses, kv_fget_line_ref, alone: %.3f s; ratio %.2f (target <= 2)\n", layer_ref,
                layer_ref / hand);
    std::printf("fget() over %lld lines: %.3f s; read()+memchr: %.3f s (%lld lines); ratio %.2f (target <= 2)\n",
                static_cast<long long>(lines), fget_t, hand, static_cast<long long>(counted), fget_t / hand);
    // Removed only here, as all four readers above go through the same file.
    unlink(path);

    // The Fourier transform.
    const int64_t n = 1 << 20;
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n)), inter(static_cast<size_t>(2 * n));
    auto fill = [&] {
        for (int64_t k = 0; k < n; ++k) {
            // The same signal goes into both layouts: separate real and imaginary arrays for _fft,
            // alternating parts for the plain loop.
            re[static_cast<size_t>(k)] = inter[static_cast<size_t>(2 * k)] = std::sin(0.001 * static_cast<double>(k));
            im[static_cast<size_t>(k)] = inter[static_cast<size_t>(2 * k + 1)] = 0;
        }
    };
    fill();
    const double ours = best_time(3, [&] { kbi_fft_inplace(re.data(), im.data(), n, 1.0, nullptr); });
    fill();
    const double plain = best_time(3, [&] { plain_fft(inter.data(), n, 1.0); });
    const double fftw = fftw_time(n);
    std::printf("_fft of 2^20 points: %.4f s; plain interleaved C++: %.4f s; ratio %.2f (target <= 1.5); "
                "FFTW (estimate plan): %s\n",
                ours, plain, ours / plain, fftw < 0 ? "libfftw3 not loaded" : std::to_string(fftw).c_str());

    // sprintf.
    const int64_t calls = 1000000;
    // The statement spells out its own 1000000 rounds, which must stay equal to calls, or the
    // rates printed below would be wrong.
    double sp = 1e300;
    for (int r = 0; r < 3; ++r)
        sp = std::fmin(sp, kavu_bench_statement("for (i = 1; i <= 1000000; i++) s = sprintf(\"%9.2f\", 3.14159)"));
    const double empty_loop = kavu_bench_statement("for (i = 1; i <= 1000000; i++) s = \"    3.14\"");
    char out[64];
    // The volatile sum keeps the compiler from dropping the snprintf calls. The argument changes
    // with i but stays below 3.1426, so each call still formats 3.14.
    volatile size_t sink = 0;
    const double c = best_time(3, [&] {
        for (int64_t i = 0; i < calls; ++i) sink = sink + static_cast<size_t>(std::snprintf(out, sizeof out, "%9.2f", 3.14159 + 1e-9 * i));
    });
    // The floor of 1e-9 avoids dividing by zero or a negative time when noise makes the bare loop
    // as slow as the sprintf one.
    std::printf("sprintf(\"%%9.2f\", x): %.0f calls/s (%.0f/s without the loop's own cost); snprintf: %.0f calls/s\n",
                calls / sp, calls / std::fmax(sp - empty_loop, 1e-9), calls / c);
    return 0;
}
