// summarize, detail; see summarize_detail.h.
#include "kernel/estimation/summary/summarize_detail.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/pctile.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/summary/summarize_cmd.h"
#include "kernel/interp/core/text_cursor.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/expr/rng/rng_sort.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/interp/core/parallel.h"

summ_detail_state summ_detail{sort_index_by_var};

namespace {

constexpr double MISS = 0x1p1023;
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr int ERR_NOT_ALLOWED = 25;
constexpr int TITLE_WIDTH = 61;   // the report's width
constexpr int LABEL_LINE = 50;    // bytes of a title line

bool usable(double x) { return x < MISS; }
std::string blanks(int n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' '); }
std::string num(const char *fmt, double x) { return dfmt_number(fmt, x, 0); }
int text(const std::string &t) { return disp_text_at(LEVEL_TEXT, t); }
int result(const std::string &t) { return disp_text_at(LEVEL_RESULT, t); }
bool quiet() { return interp.quiet_level >= 3; }

const char *var_name_of(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// A title line centred in the report's width (none when longer).
int centred(const std::string &line)
{
    return text(blanks((TITLE_WIDTH - static_cast<int>(line.size())) / 2) + line + "\n");
}

// The title of row i: the design column's or operated variable's name
// centred, then the label text in lines of at most 50 bytes, then the
// rule. 0 or 9710.
int detail_title(syntax_ctx *ctx, int i, int var)
{
    std::string label;
    char buf[VARLAB_BUF_SIZE];
    if (ctx->virtual_columns && ctx->fvlist) {
        workbuf_scope scratch(mac_capacity());
        if (!scratch.p) return 9710;
        std::string name;
        fvcol_name(ctx->fvlist->ivars[i], &name, mac_capacity(), true, true);
        text("\n");
        centred(name);
        const int v = fvlist_column_var(ctx->fvlist, i);
        if (v > 0) label = var_label_get(v, buf);
    } else if (ctx->var_refs[i].op && ts_op_is_active(ctx->var_refs[i].op)) {
        const int v = ctx->var_refs[i].var;
        text("\n");
        centred(std::string(ts_op_text(ctx->var_refs[i].op, true)) + var_name_of(v));
        label = var_label_get(v, buf);
    } else {
        text("\n");
        label = var_label_get(var, buf);
        if (label.empty()) label = var_name_of(var);
    }
    text_cursor c = text_cursor_new(label.c_str());
    while (text_cursor_next_word(&c, LABEL_LINE, 1) > 0) centred(std::string(c.start, static_cast<size_t>(c.length)));
    disp_kmcl_at(LEVEL_TEXT, "{hline 61}\n");
    return 0;
}

// label, b+4 blanks, the percentile, b+6 blanks and the extreme value.
void detail_pctile_line(const char *label, const char *vf, double p, const double *extreme, int b)
{
    text(std::string(label) + blanks(b + 4));
    std::string t = num(vf, p) + blanks(b + 6);
    if (extreme) t += num(vf, *extreme);
    result(t);
}

void detail_stat_label(int before, const char *label, int after)
{
    text(blanks(before) + label + blanks(after));
    interp.output_level = LEVEL_RESULT;
}

// The weight at an observation, or its refusal: 1 for a use, 0 for an
// observation left out, -402 or -401 after the message.
int weight_at(syntax_ctx *ctx, int64_t obs, double *w)
{
    *w = 1.0;
    if (!ctx->has_weight) return 1;
    *w = expr_eval_obs(ctx, ctx->exp_expr, obs);
    if (!usable(*w) || *w == 0) return 0;
    if (*w < 0 && ctx->weight_kind != WEIGHT_IW) return -err_report(402);
    if (ctx->weight_kind == WEIGHT_FW && std::floor(*w) != *w) return -err_report(401);
    return 1;
}

// One row's numbers: what the report prints and posts.
struct detail_numbers {
    int64_t n = 0;
    double N = 0, Wt = 0, sum = 0, mean = MISS;
    double Var = MISS, sd = MISS, skew = MISS, kurt = MISS;
    double small[4] = {MISS, MISS, MISS, MISS}, large[4] = {MISS, MISS, MISS, MISS};
    double p[9] = {1, 5, 10, 25, 50, 75, 90, 95, 99};
};

// Variance, standard deviation, skewness and kurtosis from the sums of the
// second pass.
void detail_moments(double SS, double S3, double S4, detail_numbers *d)
{
    const double N = d->N, Wt = d->Wt;
    if (N > 1) {
        const double m2 = SS / Wt, m3 = S3 / Wt, m4 = S4 / Wt;
        d->Var = N / (N - 1) * m2;
        d->sd = d->Var < 0 ? MISS : std::sqrt(d->Var);
        if (m2 > 0) {
            d->skew = m3 / std::sqrt(m2 * m2 * m2);
            d->kurt = m4 / (m2 * m2);
        }
    }
}

// A row without used observations: its three results and the note.
int detail_none(double N)
{
    result_clear_all();
    ret_set_scalar("N", N, RESULT_VISIBLE);
    legacy_result_set(1, N);
    ret_set_scalar("sum_w", 0, RESULT_VISIBLE);
    legacy_result_set(2, 0);
    ret_set_scalar("sum", 0, RESULT_VISIBLE);
    legacy_result_set(18, 0);
    text("no observations\n");
    return 0;
}

// The report's lines (unless quietly) and the results of a row with used
// observations. 0, or 1 when the output stream reports Break.
int detail_report(syntax_ctx *ctx, const char *vf, const detail_numbers &d)
{
    const double N = d.N, Wt = d.Wt, mean = d.mean, sd = d.sd;
    const double *p = d.p, *small = d.small, *large = d.large;
    if (!quiet()) {
        int b = 0;
        std::string f = vf;
        if (f.compare(0, 2, "%d") == 0) {
            const std::string t = num(f.c_str(), p[0]);
            if (t.size() <= 9) b = 9 - static_cast<int>(t.size());
            else f = "%d";
        }
        const char *v = f.c_str();
        // The standard deviation, variance and higher moments of dates are
        // numbers, whatever the date format's justification.
        const bool date = fmt_is_date(v);
        const char *sd_format = date ? "%9.0g" : v;
        const char *moment_format = sd_format;
        const bool fw = ctx->has_weight && ctx->weight_kind == WEIGHT_FW;
        auto end = []() { return disp_text_at(LEVEL_TEXT, "\n"); };
        struct line {
            const char *label;
            double p;
            const double *extreme;
        };
        text("      Percentiles      Smallest\n");
        detail_pctile_line(" 1%", v, p[0], &small[0], b);
        if (end()) return 1;
        detail_pctile_line(" 5%", v, p[1], &small[1], b);
        if (end()) return 1;
        detail_pctile_line("10%", v, p[2], &small[2], b);
        text(blanks(7) + "Obs" + blanks(9));
        result(num("%11.0fc", N));
        if (end()) return 1;
        detail_pctile_line("25%", v, p[3], &small[3], b);
        text(blanks(7) + "Sum of Wgt." + blanks(1));
        result(num(fw ? "%11.0fc" : "%11.0gc", Wt));
        if (end()) return 1;
        if (end()) return 1;
        detail_pctile_line("50%", v, p[4], nullptr, b);
        detail_stat_label(16 - b, "Mean", b + 10);
        result(num(v, mean));
        if (end()) return 1;
        text(blanks(24) + "Largest" + blanks(7) + "Std. Dev." + blanks(5));
        result(num(sd_format, sd));
        if (end()) return 1;
        detail_pctile_line("75%", v, p[5], &large[3], b);
        if (end()) return 1;
        const line stats[3] = {{"90%", p[6], &large[2]}, {"95%", p[7], &large[1]}, {"99%", p[8], &large[0]}};
        const char *names[3] = {"Variance", "Skewness", "Kurtosis"};
        const double values[3] = {d.Var, d.skew, d.kurt};
        for (int j = 0; j < 3; ++j) {
            detail_pctile_line(stats[j].label, v, stats[j].p, stats[j].extreme, b);
            text(blanks(7) + names[j] + blanks(6));
            result(num(moment_format, values[j]));
            if (end()) return 1;
        }
    }

    result_clear_all();
    const struct {
        const char *name;
        int slot;
        double value;
    } posts[] = {{"N", 1, N},          {"sum_w", 2, Wt},     {"mean", 3, mean},   {"Var", 4, d.Var},
                 {"sd", 0, sd},        {"skewness", 14, d.skew}, {"kurtosis", 15, d.kurt}, {"sum", 18, d.sum},
                 {"min", 5, small[0]}, {"max", 6, large[0]}, {"p1", 16, p[0]},    {"p5", 7, p[1]},
                 {"p10", 8, p[2]},     {"p25", 9, p[3]},     {"p50", 10, p[4]},   {"p75", 11, p[5]},
                 {"p90", 12, p[6]},    {"p95", 13, p[7]},    {"p99", 17, p[8]}};
    for (const auto &r : posts) {
        ret_set_scalar(r.name, r.value, RESULT_VISIBLE);
        if (r.slot) legacy_result_set(r.slot, r.value);
    }
    return 0;
}

// ---- rows computed from their values in memory ------------------------------------------
//
// A plain numeric variable without weights or an if condition needs no
// index column: its percentiles and extremes are values at given sorted
// positions, which a selection puts in place. The values are read once,
// a block of observations at a time for several variables, into one array
// per variable; each variable is then done whole by one thread, its sums
// over the used values in observation order as in the passes above, so
// every number is the same whatever the thread count. Positions of equal
// values hold the same bits, except that -0 and 0 compare equal: a row
// holding both is left to the index sort, whose order of ties decides
// which of the two a position shows.

constexpr int64_t READ_BLOCK = 4096;      // observations read at a time
constexpr int64_t POLL_BLOCK = 65536;     // values between two Break checks
constexpr int64_t MIN_DETAIL_PARALLEL = 100000;  // observations for rows on several threads

// A row's state in a batch: its variable, the values of the observation
// range (used ones kept at the front), its numbers and whether the index
// sort must do it.
struct fast_row {
    int var = 0;
    std::unique_ptr<double[]> values;
    int64_t capacity = 0;
    detail_numbers d;
    bool needs_sort = false;
    // The used values are neither in ascending nor in descending order:
    // the index sort would have shuffled them first.
    bool unordered = false;
};

struct fast_job {
    std::vector<fast_row *> rows;   // the rows whose values are held
    int64_t first = 1, m = 0;
    bool serial = true;
    int32_t poll_counter = 0;   // piece 0's, in a parallel region
};

// Break between blocks: the serial job polls, in a parallel region piece 0
// polls; every piece stops once the flag is set.
bool fast_stop(fast_job &job, int32_t piece, int32_t items)
{
    if (job.serial) win_poll_n(winpoll.pollrate[0], items);
    else if (piece == 0) {
        job.poll_counter += items - 1;
        win_poll_counter(&job.poll_counter, winpoll.pollrate[0]);
    }
    return interp.break_flag != 0;
}

// Observations lo .. hi-1 of the range (as offsets from its first) of every
// row of the batch into the rows' arrays.
void fast_read(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    fast_job &job = *static_cast<fast_job *>(data);
    const dsa_store *s = dsa_sys.cur;
    for (int64_t a = lo; a < hi; a += READ_BLOCK) {
        const int64_t b = std::min(hi, a + READ_BLOCK);
        if (fast_stop(job, piece, static_cast<int32_t>(b - a))) return;
        for (fast_row *row : job.rows)
            dsa_read_numbers(s, row->var, job.first + a, job.first + b - 1, row->values.get() + a);
    }
}

// The order of doubles as unsigned keys: negative values reversed below
// the positive ones, so that keys compare as the values do (with -0 below
// 0) and equal keys hold equal bits.
uint64_t order_key(double v)
{
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u >> 63 ? ~u : u | 0x8000000000000000ull;
}

double key_value(uint64_t k)
{
    const uint64_t u = k >> 63 ? k & 0x7fffffffffffffffull : ~k;
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

constexpr int RADIX_BITS = 16;
constexpr size_t RADIX_BUCKETS = size_t{1} << RADIX_BITS;
constexpr int64_t RADIX_SMALL = 4096;   // keys sorted outright

void radix_select_keys(const uint64_t *v, int64_t n, uint64_t lo, uint64_t hi, const int64_t *ranks, size_t count,
                       uint64_t *out);

// Radix selection: out[j] = the key of rank ranks[j] (0-based, ascending,
// distinct) among the n keys key(0 .. n-1), whose least and greatest are
// lo and hi. Each level counts the keys by the 16 bits below those that
// all share, keeps only the buckets holding a wanted rank and goes on in
// them with the next bits, so a level reads the keys twice.
template <class Key>
void radix_select(Key key, int64_t n, uint64_t lo, uint64_t hi, const int64_t *ranks, size_t count, uint64_t *out)
{
    if (count == 0) return;
    if (lo == hi) {
        for (size_t j = 0; j < count; ++j) out[j] = lo;
        return;
    }
    if (n <= RADIX_SMALL) {
        std::vector<uint64_t> v(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = key(i);
        std::sort(v.begin(), v.end());
        for (size_t j = 0; j < count; ++j) out[j] = v[static_cast<size_t>(ranks[j])];
        return;
    }
    const int top = 63 - __builtin_clzll(lo ^ hi);   // the highest bit in which keys differ
    const int shift = top + 1 > RADIX_BITS ? top + 1 - RADIX_BITS : 0;
    const uint64_t base = lo >> shift;
    std::vector<int64_t> start(RADIX_BUCKETS + 1, 0);
    for (int64_t i = 0; i < n; ++i) ++start[static_cast<size_t>((key(i) >> shift) - base) + 1];
    for (size_t b = 0; b < RADIX_BUCKETS; ++b) start[b + 1] += start[b];
    // The buckets holding wanted ranks, in order, and where their ranks begin.
    std::vector<int32_t> slot(RADIX_BUCKETS, -1);
    std::vector<size_t> bucket_of, first_rank;
    size_t b = 0;
    for (size_t j = 0; j < count; ++j) {
        while (start[b + 1] <= ranks[j]) ++b;
        if (slot[b] < 0) {
            slot[b] = static_cast<int32_t>(bucket_of.size());
            bucket_of.push_back(b);
            first_rank.push_back(j);
        }
    }
    const size_t kept = bucket_of.size();
    std::vector<std::vector<uint64_t>> sub(kept);
    std::vector<uint64_t> sub_lo(kept, ~0ull), sub_hi(kept, 0);
    for (size_t k = 0; k < kept; ++k)
        sub[k].reserve(static_cast<size_t>(start[bucket_of[k] + 1] - start[bucket_of[k]]));
    for (int64_t i = 0; i < n; ++i) {
        const uint64_t k = key(i);
        const int32_t s = slot[static_cast<size_t>((k >> shift) - base)];
        if (s < 0) continue;
        sub[static_cast<size_t>(s)].push_back(k);
        sub_lo[static_cast<size_t>(s)] = std::min(sub_lo[static_cast<size_t>(s)], k);
        sub_hi[static_cast<size_t>(s)] = std::max(sub_hi[static_cast<size_t>(s)], k);
    }
    std::vector<int64_t> local;
    for (size_t k = 0; k < kept; ++k) {
        const size_t j0 = first_rank[k], j1 = k + 1 < kept ? first_rank[k + 1] : count;
        local.assign(ranks + j0, ranks + j1);
        for (int64_t &r : local) r -= start[bucket_of[k]];
        radix_select_keys(sub[k].data(), static_cast<int64_t>(sub[k].size()), sub_lo[k], sub_hi[k], local.data(),
                          local.size(), out + j0);
        std::vector<uint64_t>().swap(sub[k]);
    }
}

void radix_select_keys(const uint64_t *v, int64_t n, uint64_t lo, uint64_t hi, const int64_t *ranks, size_t count,
                       uint64_t *out)
{
    radix_select([v](int64_t i) { return v[i]; }, n, lo, hi, ranks, count, out);
}

// One row whole: the two passes over its used values and the selection.
// 0, or 1 after Break.
int fast_row_numbers(fast_job &job, fast_row &row, int32_t piece)
{
    double *x = row.values.get();
    detail_numbers &d = row.d;
    neumaier_sum S;
    int64_t n = 0;
    bool zero = false, negative_zero = false, up = false, down = false;
    double least = 0, greatest = 0, previous = 0;
    for (int64_t a = 0; a < job.m; a += POLL_BLOCK) {
        const int64_t b = std::min(job.m, a + POLL_BLOCK);
        if (fast_stop(job, piece, static_cast<int32_t>(b - a))) return 1;
        for (int64_t k = a; k < b; ++k) {
            const double v = x[k];
            if (!usable(v)) continue;
            // The weight of an unweighted row is 1: w * x is x.
            S.add(v);
            if (v == 0) (std::signbit(v) ? negative_zero : zero) = true;
            if (n == 0 || v < least) least = v;
            if (n == 0 || v > greatest) greatest = v;
            if (n > 0) {
                up = up || previous < v;
                down = down || previous > v;
            }
            previous = v;
            x[n++] = v;
        }
    }
    row.unordered = up && down;
    d.n = n;
    d.N = d.Wt = static_cast<double>(n);
    d.sum = S.value();
    if (n == 0) return 0;
    if (zero && negative_zero) {
        row.needs_sort = true;
        return 0;
    }
    const double mean = d.mean = S.value() / d.Wt;
    neumaier_sum SS;
    double S3 = 0, S4 = 0;
    for (int64_t a = 0; a < n; a += POLL_BLOCK) {
        const int64_t b = std::min(n, a + POLL_BLOCK);
        if (fast_stop(job, piece, static_cast<int32_t>(b - a))) return 1;
        for (int64_t k = a; k < b; ++k) {
            const double dv = x[k] - mean;
            const double wdd = dv * dv;
            SS.add(wdd);
            S4 += dv * wdd * dv;
            S3 += wdd * dv;
        }
    }
    detail_moments(SS.value(), S3, S4, &d);

    // The positions the percentiles read and the four smallest and largest.
    std::vector<int64_t> pos;
    pctile_positions(n, 0, 100, 9, d.p, &pos);
    for (int64_t j = 0; j < 4; ++j) {
        if (1 + j <= n) pos.push_back(1 + j);
        if (n - j >= 1) pos.push_back(n - j);
    }
    for (int64_t &k : pos) k -= 1;
    std::sort(pos.begin(), pos.end());
    pos.erase(std::unique(pos.begin(), pos.end()), pos.end());
    std::vector<uint64_t> keys(pos.size());
    radix_select([x](int64_t i) { return order_key(x[i]); }, n, order_key(least), order_key(greatest), pos.data(),
                 pos.size(), keys.data());
    // The values at their sorted positions (the rest of x is left as it is).
    for (size_t j = 0; j < pos.size(); ++j) x[pos[j]] = key_value(keys[j]);
    for (int64_t j = 0; j < 4; ++j) {
        d.small[j] = 1 + j <= n ? x[j] : MISS;
        d.large[j] = n - j >= 1 ? x[n - 1 - j] : MISS;
    }
    pctile_values(x, nullptr, n, 0, 100, d.Wt, 9, d.p);
    return 0;
}

void fast_rows_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    fast_job &job = *static_cast<fast_job *>(data);
    for (int64_t r = lo; r < hi; ++r)
        if (fast_row_numbers(job, *job.rows[static_cast<size_t>(r)], piece)) return;
}

// The numbers of the rows of a batch; rows whose values could not be held
// in memory are marked for the index sort. 0, or 1 after Break.
int fast_batch(syntax_ctx *ctx, fast_row *rows, int nrows)
{
    fast_job job;
    const int64_t N_obs = static_cast<int64_t>(dsa_sys.mirror.N);
    job.first = ctx->first < 1 ? 1 : ctx->first;
    const int64_t last = ctx->last > N_obs ? N_obs : ctx->last;
    job.m = last >= job.first ? last - job.first + 1 : 0;
    // Rows whose arrays cannot be had go to the index sort.
    const int64_t size = std::max<int64_t>(job.m, 1);
    for (int r = 0; r < nrows; ++r) {
        fast_row &row = rows[r];
        if (row.capacity < size) {
            row.values.reset(new (std::nothrow) double[static_cast<size_t>(size)]);
            row.capacity = row.values ? size : 0;
        }
        row.needs_sort = !row.values;
        row.d = detail_numbers{};
        if (row.values) job.rows.push_back(&row);
    }
    const int32_t held = static_cast<int32_t>(job.rows.size());
    int32_t threads = 1;
    int64_t chunk = job.m;
    bool parallel = false;
    if (par_processors() > 1 && job.m >= MIN_DETAIL_PARALLEL) {
        par_partition(job.m, par_thresholds.MIN_SUMM, &chunk, &parallel);
        threads = par.threads;
    }
    job.serial = !parallel || threads < 2;
    if (job.serial) fast_read(0, job.m, 0, &job);
    else par_for_chunks(job.m, chunk, threads, fast_read, &job);
    if (interp.break_flag) return 1;
    // One row a piece: each row's sums on one thread.
    const int32_t row_threads = job.serial ? 1 : std::min<int32_t>(threads, held);
    job.serial = row_threads < 2;
    job.poll_counter = 0;
    if (job.serial) fast_rows_piece(0, held, 0, &job);
    else par_for_chunks(held, 1, row_threads, fast_rows_piece, &job);
    return interp.break_flag ? 1 : 0;
}

// The checks the store makes before it adds the index column of a row (a
// double variable), with their messages: the variable count, the record
// width and the memory the wider records would take. 0 or their code.
// The rows computed in memory do not add the column itself, whose cells
// would never be read, but fail as it would.
int index_room()
{
    dsa_store *s = dsa_sys.cur;
    int rc = 0;
    const uint64_t lrec = s->lrec + static_cast<uint64_t>(storage_type_width(ST_DOUBLE));
    if (uint64_t(s->K) + 1 > s->K_max) {
        if (s->noisy) err_report(900);
        rc = 900;
    } else if (lrec > s->width_max) {
        err_report(902);
        rc = 902;
    } else {
        rc = dsa_check_growth(s, lrec, s->_No_, uint64_t(s->K) + 1);
    }
    interp.varname_pending_rc = rc;
    return rc;
}

// Shows and posts a row computed in memory, as summarize_detail does. The
// sort generator is left as the index sort would leave it: that sort
// shuffles the positions first (n / 2 swaps) unless they are in order
// either way or the dataset is sorted by the variable.
int fast_row_show(syntax_ctx *ctx, int i, const fast_row &row, bool format)
{
    const detail_numbers &d = row.d;
    if (int rc = index_room()) return rc;
    char vf[64];
    summarize_row_format(ctx, i, format, vf);
    if (!quiet())
        if (int rc = detail_title(ctx, i, row.var)) return rc;
    if (d.n == 0) return detail_none(d.N);
    const dsa_store *s = dsa_sys.cur;
    if (row.unordered && !(s->srt && s->srt[0] == row.var)) sortrng_skip_swaps(1, d.n, d.n / 2);
    return detail_report(ctx, vf, d);
}

// Whether row i can be computed in memory.
bool fast_row_ok(const syntax_ctx *ctx, int i)
{
    if (!summarize_row_is_plain(ctx, i)) return false;
    const int v = ctx->varlist[i];
    return v >= 1 && v <= static_cast<int>(dsa_sys.cur->K) && storage_type_is_numeric(dsa_sys.cur->typ[v - 1]);
}

}  // namespace

int summarize_detail(syntax_ctx *ctx, int i, int var, bool format)
{
    dsa_store *s = dsa_sys.cur;
    const int index = varname_error_pending(ST_DOUBLE, true);
    if (index < 0) return -index;
    s = dsa_sys.cur;

    // First pass: the used observations, in order, into the index column.
    neumaier_sum W, S;
    int64_t count = 0;
    const int64_t N_obs = static_cast<int64_t>(dsa_sys.mirror.N);
    const int64_t first = ctx->first < 1 ? 1 : ctx->first;
    const int64_t last = ctx->last > N_obs ? N_obs : ctx->last;
    for (int64_t o = first; o <= last; ++o) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        if (ctx->has_if && expr_eval_obs(ctx, ctx->if_expr, o) == 0) continue;
        const double x = expr_cell_number(var, o);
        double w;
        const int use = weight_at(ctx, o, &w);
        if (use < 0) return -use;
        if (!use || !usable(x)) continue;
        W.add(w);
        S.add(w * x);
        ++count;
        dsa_put_double(s, index, static_cast<uint64_t>(count), static_cast<double>(o));
    }
    detail_numbers d;
    const int64_t n = d.n = count;
    d.N = static_cast<double>(count);
    d.Wt = ctx->has_weight ? W.value() : d.N;
    if (ctx->has_weight && ctx->weight_kind == WEIGHT_FW && usable(d.Wt)) d.N = std::floor(d.Wt + 0.5);
    d.sum = S.value();
    const double Wt = d.Wt;

    char vf[64];
    summarize_row_format(ctx, i, format, vf);
    if (!quiet())
        if (int rc = detail_title(ctx, i, var)) return rc;

    if (n == 0) return detail_none(d.N);

    // Second pass over the used observations: the central moments.
    const double mean = d.mean = S.value() / Wt;
    neumaier_sum SS;
    double S3 = 0, S4 = 0;
    for (int64_t k = 1; k <= n; ++k) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const int64_t o = dsa_get_double_as_int(s, index, static_cast<uint64_t>(k));
        double w;
        const int use = weight_at(ctx, o, &w);
        if (use < 0) return -use;
        const double dv = expr_cell_number(var, o) - mean;
        const double wdd = w * dv * dv;
        SS.add(wdd);
        S4 += dv * wdd * dv;
        S3 += wdd * dv;
    }
    detail_moments(SS.value(), S3, S4, &d);

    if (int rc = summ_detail.sort_index(ctx, var, index, 1, n)) return rc;
    auto at = [&](int64_t k) {
        if (k < 1 || k > n) return MISS;
        return expr_cell_number(var, dsa_get_double_as_int(s, index, static_cast<uint64_t>(k)));
    };
    for (int j = 0; j < 4; ++j) {
        d.small[j] = at(1 + j);
        d.large[j] = at(n - j);
    }
    if (int rc = pctile_kernel(ctx, var, index, n, 0, 100, Wt, 9, d.p)) return rc;
    return detail_report(ctx, vf, d);
}

int summarize_detail_all(syntax_ctx *ctx, bool format)
{
    if (ctx->has_weight && ctx->weight_kind == WEIGHT_IW) return err_msg_arg("iweights", ERR_NOT_ALLOWED, 101);
    const int rows = summarize_row_count(ctx);
    // Rows computed in memory, a batch of as many as there are processors
    // at a time (each batch holds its rows' values).
    const bool in_memory = !ctx->has_weight && !ctx->has_if && !(ctx->virtual_columns && ctx->fvlist) &&
                           summ_detail.sort_index == sort_index_by_var;
    const int batch = std::max<int32_t>(1, par_processors());
    std::vector<fast_row> fast;
    for (int i = 0; i < rows;) {
        int j = i;
        while (in_memory && j < rows && j - i < batch && fast_row_ok(ctx, j)) ++j;
        if (j > i) {
            // The arrays of one batch serve the next.
            if (fast.size() < static_cast<size_t>(j - i)) fast.resize(static_cast<size_t>(j - i));
            for (int k = i; k < j; ++k) fast[static_cast<size_t>(k - i)].var = ctx->varlist[k];
            if (fast_batch(ctx, fast.data(), j - i)) {
                result_clear_all();
                return 1;
            }
            for (int k = i; k < j; ++k) {
                const fast_row &row = fast[static_cast<size_t>(k - i)];
                const uint32_t kept = dsa_sys.cur->K;
                int rc = row.needs_sort ? summarize_detail(ctx, k, row.var, format)
                                        : fast_row_show(ctx, k, row, format);
                if (dsa_sys.cur->K > kept) dsa_drop_vars_after(dsa_sys.cur, kept, 1);
                if (rc) {
                    result_clear_all();
                    return rc;
                }
            }
            i = j;
            continue;
        }
        const uint32_t kept = dsa_sys.cur->K;
        int var = 0;
        int rc = summarize_row_source(ctx, i, &var);
        if (rc == 0) rc = summarize_detail(ctx, i, var, format);
        if (dsa_sys.cur->K > kept) dsa_drop_vars_after(dsa_sys.cur, kept, 1);
        if (rc) {
            result_clear_all();
            return rc;
        }
        ++i;
    }
    return interp.break_flag;
}
