// A stand-in fuzz target for the test of the per-input limit
// (input_limit_test.sh): FUZZ_PROBE=sleep:S makes its first input stand
// still for S seconds of wall time without using the processor, as an input
// does on a machine that stalls it; FUZZ_PROBE=spin:S makes its first
// input use S seconds of processor time. Every other input returns at once.
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

double seconds_of(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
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
        // Slept through, signals and all.
        const double end = seconds_of(CLOCK_MONOTONIC) + s;
        for (double now; (now = seconds_of(CLOCK_MONOTONIC)) < end;) {
            const double left = end - now;
            timespec t{static_cast<time_t>(left), static_cast<long>((left - static_cast<time_t>(left)) * 1e9)};
            nanosleep(&t, nullptr);
        }
    } else if (std::strncmp(mode, "spin:", 5) == 0) {
        const double end = seconds_of(CLOCK_PROCESS_CPUTIME_ID) + s;
        volatile uint64_t x = 0;
        while (seconds_of(CLOCK_PROCESS_CPUTIME_ID) < end) x = x + 1;
    }
    return 0;
}
