// A cap on the test program's address space, for tests that show what a
// window does when memory is refused: the program's present size, and a
// limit set above it and put back after.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

// A sanitizer reserves more address space than any such cap.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ADDRESS_CAP_WORKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define ADDRESS_CAP_WORKS 0
#endif
#endif
#ifndef ADDRESS_CAP_WORKS
#define ADDRESS_CAP_WORKS 1
#endif

// The program's address space now, in bytes; 0 when it cannot be read.
inline rlim_t address_size_now()
{
    long pages = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages > 0 ? (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) : 0;
}

// Caps the address space at `cap` bytes (within the hard limit); `old`
// receives the limit to put back with setrlimit. False when nothing changed.
inline bool address_cap_set(rlim_t cap, rlimit *old)
{
    if (getrlimit(RLIMIT_AS, old) != 0) return false;
    rlimit lim = *old;
    lim.rlim_cur = old->rlim_max == RLIM_INFINITY ? cap : std::min<rlim_t>(cap, old->rlim_max);
    return setrlimit(RLIMIT_AS, &lim) == 0;
}
