// The byte-oriented regular-expression functions of expressions, regexm()
// (also regex()), regexr() and regexs(), and the routine they share with
// the matrix language's functions of the same names.
#pragma once
#include <cstdint>

#include "kernel/data/store/strval.h"

struct regex_prog;

constexpr int64_t REGEX_FN_WORK_SIZE = 1100010;   // the replacement's work buffer
constexpr int64_t REGEX_FN_EXPR_TEXT = 1100000;   // texts handed in and out by expressions
constexpr int64_t REGEX_FN_EXPR_SIZE = 1100002;   // the expression buffer's capacity

// The process-wide state: one compiled program, the pattern text it came
// from (the cache key), the stored copy of the last regexm() subject into
// which the pairs point, and the two buffers.
struct regex_fn_state {
    regex_prog *prog = nullptr;
    char *pattern = nullptr;
    char *subject = nullptr;
    char *work = nullptr;      // REGEX_FN_WORK_SIZE bytes, made on first use
    char *exbuf = nullptr;     // REGEX_FN_EXPR_SIZE + 1 bytes, made on first use
    int64_t compiles = 0;      // patterns compiled so far
};
extern regex_fn_state regex_fn;

// The shared routine. mode -100 or -1: match buffer against pattern (1 or
// 0); a capacity (outside -10..0) with a replacement: replace the first
// match in buffer; -10..0 without pattern: retrieve pair -mode into buffer
// (0, 100 or 1 after the messages); about -101: count of set pairs; about
// -110: the longest pair.
double bif_regexm(char *buffer, const char *pattern, const char *replacement, double mode);

// Subexpression n of the last match into buffer, as regexs() retrieves it:
// the messages (and an empty buffer) for no match yet, a number outside 0
// to 9 or a pair that took no part. Never one of the counting queries.
double regex_fn_subexpression(char *buffer, double n);

// The built-ins; k is the evaluating thread's string pool.
double bif_regex(int k, strval s, strval re);
strval bif_regexr(int k, strval s1, strval re, strval s2);
strval bif_regexs(int k, double n);

// Releases the state (program, pattern, subject and buffers).
void regex_fn_clear();

// Registers the handlers of regexm/regex, regexr and regexs with the
// evaluator.
void regex_fn_install();
