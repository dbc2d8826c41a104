// Shared frame of the generalized SEM built-ins: the family, link and
// family-and-link codes with the word parsers that produce them, the
// argument checks every built-in makes, guarded arithmetic, and the loop
// that runs a slice kernel over the observations on several threads.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/vm/kv_value.h"

// Response families.
enum gsem_family : int {
    GSEM_BERNOULLI = 1, GSEM_BINOMIAL, GSEM_EXPONENTIAL, GSEM_EXPONENTIAL_AFT, GSEM_GAMMA, GSEM_GAUSSIAN,
    GSEM_MULTINOMIAL, GSEM_NBINOMIAL_MEAN, GSEM_NBINOMIAL_CONSTANT, GSEM_3PL, GSEM_ORDINAL, GSEM_POISSON,
    GSEM_WEIBULL, GSEM_WEIBULL_AFT, GSEM_LOGNORMAL, GSEM_LOGLOGISTIC, GSEM_BETA, GSEM_FAMILY_UNKNOWN
};
// Link functions; 0 is "none given".
enum gsem_link : int {
    GSEM_LINK_NONE = 0, GSEM_CLOGLOG, GSEM_IDENTITY, GSEM_LOG, GSEM_LOGIT, GSEM_PROBIT, GSEM_LINK_UNKNOWN
};
// The family-and-link code that stands for "no code".
constexpr int GSEM_NO_CODE = 28;

// The family code of a family word and its option text.
int gsem_family_code(const std::string &word, const std::string &option);
// The link code of a link word.
int gsem_link_code(const std::string &word);
// 1 when the option text turns aft on, 0 when off or absent, minus the
// parser's return code when the text does not parse as an option list.
int gsem_aft_option(const std::string &option);
// The family-and-link code (1..27) of a pair, or 0 when it has none.
int gsem_family_link(int family, int link);
// A family-and-link code read from a real scalar: missing, <= 0 or >= 28
// give 28, anything else is truncated toward zero.
int gsem_code_arg(double x);

// The missing value and zero the kernels compute with.
extern const double gsem_missing;
extern const double gsem_zero;
inline bool gsem_is_missing(double x) { return !(x < gsem_missing); }
// exp(x), "." above 709 and 0 below -709.
double gsem_exp(double x);
// log(x), "." unless 0 < x < ".".
double gsem_log(double x);
// ln(e^x / (1 + e^x)), the log of the logit success probability, for x
// within the bounds of the logit kernels: ln q is gsem_log_invlogit(-x).
// Near 1 the probability's log is tiny and is formed without cancellation.
double gsem_log_invlogit(double x);
// ln P of a probability P whose complement Q = 1 - P is formed on its own:
// above 1/2 the log is taken as ln(1 - Q), which keeps the digits of a tiny
// ln P that the rounded P has lost.
double gsem_log_prob(double P, double Q);

// The cumulative ordinal links of codes 24 (cloglog), 25 (logit) and 26
// (probit), shared by the ordinal evaluators and the predictions: F(t) =
// P(y <= category) at t = cutpoint - eta, with the density f and its
// derivative f'; false when an exponential overflows.
struct gsem_ord_end {
    double F = 0, f = 0, fp = 0;
};
bool gsem_ord_cdf(int code, double t, gsem_ord_end *e);
// 1 - F(t), formed without cancellation; false on overflow.
bool gsem_ord_upper(int code, double t, double *S);
// P(category k), k = 0..K, of an ordinal outcome with the K cutpoints c at
// eta: "." when an exponential overflows or the cutpoints are unordered;
// 1 when there are no cutpoints.
double gsem_ord_prob(int code, const double *c, int64_t K, int64_t k, double eta);

// Argument checks in the frame's order; each returns 0 or the error code.
int gsem_need_real(const KavuValue *v);         // value, array, real
int gsem_need_real_any(const KavuValue *v);     // value, real (a view allowed)
int gsem_need_real_scalar(const KavuValue *v);  // value, array, 1 x 1, real
int gsem_need_real_col(const KavuValue *v);     // value, array, one column, real
int gsem_need_real_row(const KavuValue *v);     // value, array, one row, real
int gsem_need_string_scalar(const KavuValue *v);
// x truncated toward zero to a 64-bit integer; a NaN or a value beyond
// the 64-bit range gives the smallest 64-bit integer.
inline int64_t gsem_trunc64(double x)
{
    if (!(x > -9.2e18 && x < 9.2e18)) return INT64_MIN;
    return static_cast<int64_t>(x);
}
// The first element of a real 1 x 1 argument.
inline double gsem_scalar(const KavuValue *v) { return static_cast<const double *>(v->data)[0]; }
// The text of a string scalar argument (null element: empty).
std::string gsem_string_arg(const KavuValue *v);

// A slice kernel processes rows [first, end) on thread `thread` and
// returns 0, or a non-zero status when its slice failed.
using gsem_slice_fn = int (*)(void *data, int32_t thread, int64_t first, int64_t end);

// Runs fn over [0, n): serially with processors 1 or when the partitioner
// keeps the loop serial, else one slice per planned thread. A region that
// obtains fewer threads than planned still runs every slice: thread t takes
// slices t, t + obtained, ... Returns the first non-zero slice status in
// slice order, or 0.
int gsem_parallel_rows(int64_t n, gsem_slice_fn fn, void *data);
// The same loop with another minimum chunk size (MIN_XTML for the loops
// over panels and groups).
int gsem_parallel_rows_min(int64_t n, int64_t min_chunk, gsem_slice_fn fn, void *data);
// The most threads a parallel loop can run (the processors setting):
// per-thread scratch is made for this many before the loop.
int32_t gsem_thread_slots();

// Test hook: when above 0, a parallel region is given at most this many
// threads, whatever was planned.
extern int32_t gsem_thread_cap;

// Once per observation inside a slice kernel: thread 0 polls the window
// layer; every thread then reports whether Break was asked for.
bool gsem_row_break(int32_t thread);
// The same with the short polling interval.
bool gsem_row_break_short(int32_t thread);
// For the light per-row loops: what rows calls of gsem_row_break do, in
// one call, before a block of rows.
bool gsem_block_break(int32_t thread, int64_t rows);
// Rows of such a block.
constexpr int64_t GSEM_BLOCK = 64;
// After the loop: true (error word 1) when Break was asked for.
bool gsem_break_after();
