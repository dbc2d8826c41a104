// A stand-in fuzz target for the test of the per-input limit
// (input_limit_test.sh). FUZZ_PROBE=sleep:S makes its first input stand
// still for S seconds of wall time without using the processor, as an input
// does on a machine that stalls it, while a thread of its own uses the
// processor for as long (as a Java virtual machine's compiler threads
// do beside an input). FUZZ_PROBE=spin:S makes its first input use S
// seconds of processor time, its standard error pointed elsewhere
// meanwhile (as fuzz_project_file points its own while Java runs). Every
// other input returns at once.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

double seconds_of(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Uses s seconds of this thread's processor time.
void spin(double s)
{
    const double end = seconds_of(CLOCK_THREAD_CPUTIME_ID) + s;
    volatile uint64_t x = 0;
    while (seconds_of(CLOCK_THREAD_CPUTIME_ID) < end) x = x + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t)
{
    static bool first = true;
    if (!first) return 0;
    first = false;
    const char *mode = std::getenv("FUZZ_PROBE");
    if (!mode) return 0;
    const char *colon = std::strchr(mode, ':');
    const double s = colon ? std::atof(colon + 1) : 0;
    if (std::strncmp(mode, "sleep:", 6) == 0) {
        std::thread busy(spin, s);
        // Slept through, signals and all.
        const double end = seconds_of(CLOCK_MONOTONIC) + s;
        for (double now; (now = seconds_of(CLOCK_MONOTONIC)) < end;) {
            const double left = end - now;
            timespec t{static_cast<time_t>(left), static_cast<long>((left - static_cast<time_t>(left)) * 1e9)};
            nanosleep(&t, nullptr);
        }
        busy.join();
    } else if (std::strncmp(mode, "spin:", 5) == 0) {
        const int saved = dup(2), quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        spin(s);
        dup2(saved, 2);
        close(saved);
        close(quiet);
    }
    return 0;
}
