// Run-time errors of the Kavu machine: the standard message of each error
// code, the traceback line, and the two ways code reports an error.
#pragma once
#include <cstdint>

// The standard message of a run-time error code.
const char *kv_error_text(int32_t code);
// Reports the error word at a function's error exit: prints its message
// (or "function returned error" when it is being passed up) and leaves the
// error word at 2, or unchanged for Break, exit() and a quiet end.
void kv_report_error();
// One traceback entry for the current function; with_code shows the error
// word. Returns the Break flag of the output.
int kv_traceback(const char *message, bool with_code);
// Reports code with a message of its own: error word and first error take
// the code, the traceback line is printed, the error word becomes 10001.
void kv_error_msg(int32_t code, const char *message);

// While above 0, kv_error_msg records the code in the error word and prints
// nothing: the value layer used from a command-language expression reports
// through that expression, never by a Kavu traceback line.
extern int32_t kv_quiet_errors;
struct kv_quiet_scope {
    kv_quiet_scope() { ++kv_quiet_errors; }
    ~kv_quiet_scope() { --kv_quiet_errors; }
    kv_quiet_scope(const kv_quiet_scope &) = delete;
    kv_quiet_scope &operator=(const kv_quiet_scope &) = delete;
};
