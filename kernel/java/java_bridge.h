// The Java bridge's entries that the executor uses at start-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct java_state {
    uint8_t update_in_progress = 0;  // while set the JVM may not start
    // The answer of the last trial start (the launcher run with -version),
    // kept for the session: the launcher with its options, its exit status
    // and its lines. Another library or other options (JAVA_HOME, the
    // java settings) are tried again.
    std::string trial_key;
    int trial_status = 0;
    std::string trial_said;
};

extern java_state java;

// The URI of a file path: "file://" and the absolute path (a relative one
// taken from the current folder), every byte outside A-Z, a-z, 0-9, "-",
// ".", "_", "~" and "/" written as "%" and two upper-case hex digits. 0 with
// the NUL-terminated URI in out (at most size - 1 bytes); non-zero (out
// empty) when the current folder cannot be had or the URI does not fit.
// Answered natively, without a call into Java.
int java_path_get_uri(const char *path, char *out, size_t size);
