/*
 * Intervals come from the monotonic clock, so setting the wall clock does not disturb them; only
 * clock_time_text reads the wall clock.
 */
#include "platform/clock.h"

#include <time.h>

#include <cstdio>

namespace {

int64_t monotonic_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Taken during static initialisation, before main runs.
const int64_t program_start_ms = monotonic_ms();

}  // namespace

uint32_t plat_clock_ms() { return (uint32_t)(uint64_t)(monotonic_ms() - program_start_ms); }

void plat_clock_us(int32_t *seconds, int32_t *microseconds)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    *seconds = (int32_t)(uint32_t)(uint64_t)ts.tv_sec;
    *microseconds = (int32_t)(ts.tv_nsec / 1000);
}

void plat_sleep_ms(int ms)
{
    if (ms <= 0) return;
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    // A signal ends nanosleep early and leaves the unslept time in ts, so the next turn sleeps
    // just the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

char *clock_time_text(char *buffer)
{
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    // Eight characters and the terminator fit well inside the 32 bytes.
    std::snprintf(buffer, 32, "%02d:%02d:%02d", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    return buffer;
}
