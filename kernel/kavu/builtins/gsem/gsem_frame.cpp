// The shared frame of the generalized SEM built-ins (gsem_frame.h).
#include "kernel/kavu/builtins/gsem/gsem_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

// Doubles as a threshold: gsem_is_missing() tests !(x < gsem_missing), so everything at or above
// this value counts as missing, and so does a NaN.
const double gsem_missing = MATH_MISSING;
const double gsem_zero = 0.0;
int32_t gsem_thread_cap = 0;

namespace {

// w abbreviates keyword k with at least m characters (case-sensitive).
bool gsem_abbrev(const std::string &w, const char *k, size_t m)
{
    // Both length tests run before memcmp, which therefore never reads past either text. For
    // "gamma" with m = 3, "gam" matches, while "ga" is too short and "gammas" too long.
    const size_t kl = std::strlen(k);
    return w.size() >= m && w.size() <= kl && std::memcmp(w.data(), k, w.size()) == 0;
}

// Relies on each _AFT enumerator directly following its base in gsem_family: GSEM_EXPONENTIAL is 3
// and its aft form 4, GSEM_WEIBULL 13 and 14. Inserting a family between them would return the
// wrong code. An option text that does not parse gives the unknown family.
int gsem_survival(const std::string &option, int base)
{
    const int a = gsem_aft_option(option);
    if (a < 0) return GSEM_FAMILY_UNKNOWN;
    return a == 1 ? base + 1 : base;
}

}  // namespace

int gsem_aft_option(const std::string &option)
{
    syntax_ctx ctx{};
    // Return codes are negated so that a failure stays distinct from the switch results 0 and 1.
    if (int rc = syntax_ctx_init(&ctx)) return -rc;
    // Only options: the text is read as what follows the comma of a command.
    ctx.varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx.if_setting = SYNTAX_NOT_ALLOWED;
    ctx.in_setting = SYNTAX_NOT_ALLOWED;
    ctx.weight_setting = SYNTAX_NOT_ALLOWED;
    ctx.using_setting = SYNTAX_NOT_ALLOWED;
    ctx.exp_setting = SYNTAX_NOT_ALLOWED;
    ctx.options_setting = SYNTAX_ALLOWED;
    std::string text = option;
    const size_t lead = text.find_first_not_of(' ');
    // "aft" becomes ", aft"; a text that already starts with a comma, or is empty or blank, is
    // left as it is.
    if (lead != std::string::npos && text[lead] != ',') text.insert(0, ", ");
    // The parser gets a writable, null-terminated copy, which has to outlive every use of pc
    // below.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    parse_ctx pc{};
    parse_ctx_point(&pc, buf.data());
    // A text that does not parse only makes the family unrecognised: the
    // parser's own message is not shown.
    const uint8_t quiet = interp.quiet_level;
    interp.quiet_level = 5;
    const int prc = syntax_parse(&pc, &ctx);
    // Restored before the return code is looked at, so the failure path cannot leave the
    // interpreter quiet.
    interp.quiet_level = quiet;
    if (int rc = prc) {
        syntax_ctx_free(&ctx);
        return -rc;
    }
    const int on = opt_switch(&pc, &ctx, "aft", 3, 0);
    syntax_ctx_free(&ctx);
    return on;
}

// The minimum lengths keep the keywords apart: "b" and "be" are bernoulli, "bin" is binomial and
// "bet" is beta, while "ga" or "log" fits none. A shorter minimum could make the order of the
// tests matter. The option text is read just for exponential, weibull and nbinomial; the other
// families ignore it.
int gsem_family_code(const std::string &w, const std::string &option)
{
    if (w.empty()) return GSEM_GAUSSIAN;
    if (gsem_abbrev(w, "bernoulli", 1)) return GSEM_BERNOULLI;
    if (gsem_abbrev(w, "binomial", 3)) return GSEM_BINOMIAL;
    if (gsem_abbrev(w, "exponential", 1)) return gsem_survival(option, GSEM_EXPONENTIAL);
    if (gsem_abbrev(w, "gamma", 3)) return GSEM_GAMMA;
    if (gsem_abbrev(w, "gaussian", 3)) return GSEM_GAUSSIAN;
    if (gsem_abbrev(w, "multinomial", 1)) return GSEM_MULTINOMIAL;
    if (gsem_abbrev(w, "nbinomial", 2)) {
        if (option.empty() || gsem_abbrev(option, "mean", 1)) return GSEM_NBINOMIAL_MEAN;
        if (gsem_abbrev(option, "constant", 1)) return GSEM_NBINOMIAL_CONSTANT;
        return GSEM_FAMILY_UNKNOWN;
    }
    if (gsem_abbrev(w, "3pl", 1)) return GSEM_3PL;
    if (gsem_abbrev(w, "ordinal", 1)) return GSEM_ORDINAL;
    if (gsem_abbrev(w, "poisson", 3)) return GSEM_POISSON;
    if (gsem_abbrev(w, "weibull", 1)) return gsem_survival(option, GSEM_WEIBULL);
    if (gsem_abbrev(w, "lognormal", 4) || gsem_abbrev(w, "lnormal", 2)) return GSEM_LOGNORMAL;
    if (gsem_abbrev(w, "loglogistic", 4) || gsem_abbrev(w, "llogistic", 2)) return GSEM_LOGLOGISTIC;
    if (gsem_abbrev(w, "beta", 3)) return GSEM_BETA;
    return GSEM_FAMILY_UNKNOWN;
}

int gsem_link_code(const std::string &w)
{
    if (w.empty()) return GSEM_LINK_NONE;
    if (gsem_abbrev(w, "cloglog", 4)) return GSEM_CLOGLOG;
    if (gsem_abbrev(w, "identity", 2)) return GSEM_IDENTITY;
    // Takes exactly "log": "logi" is longer than this keyword and goes on to match logit.
    if (gsem_abbrev(w, "log", 3)) return GSEM_LOG;
    if (gsem_abbrev(w, "logit", 4)) return GSEM_LOGIT;
    if (gsem_abbrev(w, "probit", 4)) return GSEM_PROBIT;
    return GSEM_LINK_UNKNOWN;
}

// No link selects the family's default: logit for the binary, 3pl and multinomial families,
// identity for gaussian, log for the rest. An ordinal outcome without a link gives 24 + 1 = 25. An
// unknown link matches no case and gives 0.
int gsem_family_link(int f, int l)
{
    const bool none = l == GSEM_LINK_NONE;
    const bool log = none || l == GSEM_LOG;
    // The binary families share the cloglog / logit / probit triple.
    auto binary = [&](int base) {
        if (l == GSEM_CLOGLOG) return base;
        if (none || l == GSEM_LOGIT) return base + 1;
        if (l == GSEM_PROBIT) return base + 2;
        return 0;
    };
    switch (f) {
    case GSEM_BERNOULLI: return binary(1);
    case GSEM_BINOMIAL: return binary(4);
    case GSEM_POISSON: return log ? 7 : 0;
    case GSEM_EXPONENTIAL: return log ? 8 : 0;
    case GSEM_EXPONENTIAL_AFT: return log ? 9 : 0;
    case GSEM_GAMMA: return log ? 10 : 0;
    case GSEM_GAUSSIAN: return none || l == GSEM_IDENTITY ? 11 : l == GSEM_LOG ? 12 : 0;
    case GSEM_NBINOMIAL_MEAN: return log ? 13 : 0;
    case GSEM_NBINOMIAL_CONSTANT: return log ? 14 : 0;
    case GSEM_WEIBULL: return log ? 15 : 0;
    case GSEM_WEIBULL_AFT: return log ? 16 : 0;
    case GSEM_LOGNORMAL: return log ? 17 : 0;
    case GSEM_LOGLOGISTIC: return log ? 18 : 0;
    case GSEM_BETA: return binary(19);
    case GSEM_3PL: return l == GSEM_IDENTITY ? 22 : none || l == GSEM_LOGIT ? 23 : 0;
    case GSEM_ORDINAL: return binary(24);
    case GSEM_MULTINOMIAL: return none || l == GSEM_LOGIT ? 27 : 0;
    default: return 0;
    }
}

int gsem_code_arg(double x)
{
    // The range test comes before the cast, so the conversion to int cannot overflow; 27.9 gives
    // 27.
    if (gsem_is_missing(x) || std::isnan(x) || x <= 0 || x >= GSEM_NO_CODE) return GSEM_NO_CODE;
    return static_cast<int>(std::trunc(x));
}

double gsem_exp(double x)
{
    // e^709 is about 8.2e307, close to the largest double. A missing x also exceeds 709 and so
    // stays missing; a NaN fails both tests and passes through std::exp.
    if (x > 709) return gsem_missing;
    if (x < -709) return gsem_zero;
    return std::exp(x);
}

double gsem_log(double x) { return x > 0 && x < gsem_missing ? std::log(x) : gsem_missing; }

// For x <= 0 both terms are zero or negative, so they add without cancelling. At x = 40 the first
// form gives about -4.2e-18, where the other would round to 0.
double gsem_log_invlogit(double x)
{
    // x - ln(1 + e^x) cancels for a large x; -ln(1 + e^-x) does not.
    return x > 0 ? -std::log1p(gsem_exp(-x)) : x - std::log1p(gsem_exp(x));
}

double gsem_log_prob(double P, double Q)
{
    // With P rounded to 1 and Q = 1e-20 the result is -1e-20 rather than 0. A missing Q falls back
    // to the log of P itself.
    return P > 0.5 && !gsem_is_missing(Q) ? std::log1p(-Q) : gsem_log(P);
}

int gsem_need_real(const KavuValue *v)
{
    if (kv_is_function(v)) return 3102;
    if (v->view) return 3103;
    return v->eltype == KV_REAL ? 0 : 3253;
}

int gsem_need_real_any(const KavuValue *v)
{
    if (kv_is_function(v)) return 3102;
    return v->eltype == KV_REAL ? 0 : 3253;
}

// The order decides which error is reported: a 2 x 1 string matrix gives 3204 for its shape, not
// 3253 for its type.
int gsem_need_real_scalar(const KavuValue *v)
{
    if (kv_is_function(v)) return 3102;
    if (v->view) return 3103;
    if (v->rows != 1 || v->cols != 1) return 3204;
    return v->eltype == KV_REAL ? 0 : 3253;
}

int gsem_need_real_col(const KavuValue *v)
{
    if (kv_is_function(v)) return 3102;
    if (v->view) return 3103;
    if (v->cols != 1) return 3203;
    return v->eltype == KV_REAL ? 0 : 3253;
}

int gsem_need_real_row(const KavuValue *v)
{
    if (kv_is_function(v)) return 3102;
    if (v->view) return 3103;
    if (v->rows != 1) return 3202;
    return v->eltype == KV_REAL ? 0 : 3253;
}

int gsem_need_string_scalar(const KavuValue *v)
{
    if (kv_is_function(v)) return 3102;
    if (v->view) return 3103;
    if (v->rows != 1 || v->cols != 1) return 3204;
    return v->eltype == KV_STRING ? 0 : 3254;
}

std::string gsem_string_arg(const KavuValue *v)
{
    // Reads element 0 unchecked, so gsem_need_string_scalar() must have passed first. The length
    // comes from the string itself, not from a terminator.
    const void *s = static_cast<void *const *>(v->data)[0];
    return std::string(kv_str_bytes(s), static_cast<size_t>(kv_str_len(s)));
}

bool gsem_row_break(int32_t thread)
{
    // A serial pass also runs as thread 0, so polling goes on there too. The flag is a mere stop
    // signal guarding no other data, which is why a relaxed load is enough.
    if (thread == 0) win_poll(winpoll.pollrate[1]);
    return __atomic_load_n(&interp.break_flag, __ATOMIC_RELAXED) != 0;
}

bool gsem_row_break_short(int32_t thread)
{
    if (thread == 0) win_poll(winpoll.pollrate[0]);
    return __atomic_load_n(&interp.break_flag, __ATOMIC_RELAXED) != 0;
}

bool gsem_block_break(int32_t thread, int64_t rows)
{
    // rows is narrowed to 32 bits, so blocks must stay small, as GSEM_BLOCK is.
    if (thread == 0) win_poll_n(winpoll.pollrate[1], static_cast<int32_t>(rows));
    return __atomic_load_n(&interp.break_flag, __ATOMIC_RELAXED) != 0;
}

bool gsem_break_after()
{
    if (!interp.break_flag) return false;
    kv_vm.error_word = 1;
    return true;
}

int32_t gsem_thread_slots() { return par_processors(); }

int gsem_parallel_rows(int64_t n, gsem_slice_fn fn, void *data)
{
    return gsem_parallel_rows_min(n, par_thresholds.MIN_GSEM, fn, data);
}

int gsem_parallel_rows_min(int64_t n, int64_t min_chunk, gsem_slice_fn fn, void *data)
{
    if (n <= 0) return 0;
#if KORVA_PARALLEL
    if (par_processors() > 1) {
        int64_t chunk = 0;
        bool parallel = false;
        par_partition_long(n, min_chunk, &chunk, &parallel);
        // Copied after the partitioner has run; this count fixes the number of slices, whatever
        // team size the region gets.
        const int32_t planned = par.threads;
        if (parallel && planned > 1) {
            std::vector<int32_t> status;
            try {
                // Allocated before the region because an exception must not leave an OpenMP
                // region.
                status.assign(static_cast<size_t>(planned), 0);
            } catch (const std::bad_alloc &) {
                return fn(data, 0, 0, n);  // no room for the slots: one serial pass
            }
            const int32_t asked = gsem_thread_cap > 0 ? std::min(planned, gsem_thread_cap) : planned;
#pragma omp parallel num_threads(asked)
            {
                // With 8 slices and 3 threads, thread 0 runs slices 0, 3 and 6, thread 1 runs 1, 4
                // and 7, and thread 2 runs 2 and 5. The kernel is handed t, not s, so its
                // per-thread scratch is met again by later slices.
                const int32_t t = omp_get_thread_num(), got = omp_get_num_threads();
                // Every planned slice runs, however many threads the region got.
                for (int32_t s = t; s < planned; s += got) {
                    const int64_t lo = static_cast<int64_t>(s) * chunk;
                    // For n = 10 and chunk = 4 the slices are [0, 4), [4, 8) and [8, 10); a
                    // further slice would be empty and report 0.
                    const int64_t hi = std::min(n, lo + chunk);
                    // Each slice writes its own slot, so no lock is needed. A failing slice does
                    // not stop the others.
                    status[static_cast<size_t>(s)] = lo < hi ? fn(data, t, lo, hi) : 0;
                }
            }
            omp_set_num_threads(par_processors());
            // Scanning in slice order makes the returned status independent of which thread
            // finished first.
            for (int32_t s : status)
                if (s) return s;
            return 0;
        }
    }
#endif
    return fn(data, 0, 0, n);
}
