// rdiscrete(r, c, p) and its generator twins: r x c category numbers 1..k
// drawn from the probabilities p by Walker's alias method, the table built
// fresh for each call; mt64bits(r, c) and kiss32bits(r, c): the raw output
// words of the two generators as strings of 0 and 1, most significant bit
// first.
#include <cmath>
#include <string>
#include <vector>

#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_mt64.h"
#include "kernel/kavu/builtins/math/kbi_apply.h"
#include "kernel/kavu/builtins/math/kbi_random.h"
#include "kernel/expr/rvlib/rv_common.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

constexpr int64_t MAX_TABLE = 10000;

bool fail(int32_t code)
{
    kv_vm.error_word = code;
    return true;
}

bool refuse(const char *line)
{
    kbi_error_line(line);
    return fail(3300);
}

struct alias_table {
    std::vector<double> threshold;
    std::vector<int64_t> alias;
};

// Builds the table of the k probabilities of p; false on failure (the
// error word set, its line printed).
bool alias_table_build(const KavuValue *p, int64_t k, alias_table *t)
{
    std::vector<double> e(static_cast<size_t>(k));
    double sum = 0;
    for (int64_t j = 0; j < k; ++j) {
        const double x = kbi_elem(p, j);
        if ((!(x >= 0) || x > 1) && refuse("probabilities must be in [0,1]")) return false;
        e[static_cast<size_t>(j)] = x;
        sum += x;
    }
    if (std::fabs(sum - 1) > rv::TOL && refuse("sum of the probabilities must be 1")) return false;
    const double mean = sum / static_cast<double>(k);
    t->threshold.assign(static_cast<size_t>(k), 0.0);
    t->alias.resize(static_cast<size_t>(k));
    std::vector<int64_t> small, large;
    for (int64_t j = 0; j < k; ++j) {
        t->alias[static_cast<size_t>(j)] = j;
        double &x = e[static_cast<size_t>(j)];
        x -= mean;
        if (x < -rv::TOL) small.push_back(j);
        else if (x > rv::TOL) large.push_back(j);
    }
    size_t si = 0, li = 0;
    int64_t pending = -1;  // a large entry that fell below: processed next
    int32_t polls = 0;
    for (;;) {
        const int64_t s = pending >= 0 ? pending : si < small.size() ? small[si] : -1;
        if (s < 0) break;
        if (li >= large.size() && fail(3498)) return false;
        const int64_t g = large[li];
        const double h = e[static_cast<size_t>(s)];
        e[static_cast<size_t>(s)] = 0;
        e[static_cast<size_t>(g)] += h;
        t->threshold[static_cast<size_t>(s)] = h / mean + 1;
        t->alias[static_cast<size_t>(s)] = g;
        if (pending >= 0) pending = -1;
        else ++si;
        if (e[static_cast<size_t>(g)] <= rv::TOL) {
            ++li;
            if (e[static_cast<size_t>(g)] < -rv::TOL) pending = g;
        }
        if (kbi_poll_500(&polls)) return false;
    }
    // Work left on the large side with no small entry to take it.
    for (; li < large.size(); ++li)
        if (std::fabs(e[static_cast<size_t>(large[li])]) > rv::TOL && fail(3498)) return false;
    return true;
}

void rdiscrete_fill(int32_t n, int gen, const char *name)
{
    kv_vm.running_builtin = name;
    if (n != 3 && fail(3001)) return;
    const KavuValue *p = kv_arg(3, 3);
    if (kbi_refuse_function(p)) return;
    if (p->eltype != 0 && fail(3253)) return;
    if (p->rows != 1 && p->cols != 1 && fail(3201)) return;
    int64_t r = 0, c = 0;
    if (!rv_dim_arg(kv_arg(3, 1), 0, &r) || !rv_dim_arg(kv_arg(3, 2), 1, &c)) return;
    const int64_t k = p->rows * p->cols;
    // A vector of fewer than two probabilities (1 x 1, 1 x 0 or 0 x 1)
    // describes no distribution to draw from.
    if (k < 2 && refuse("invalid distribution")) return;
    if (k > MAX_TABLE && refuse("exceeded maximum table size of 10000")) return;
    KavuValue *out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    if (!out) return;
    if (r > 0 && c > 0) {
        alias_table t;
        if (!alias_table_build(p, k, &t)) {
            kv_free_value(out);
            return;
        }
        double *o = kv_real(out);
        int32_t polls = 0;
        for (int64_t m = 0; m < r * c; ++m) {
            const double u1 = rv::U(gen);
            int64_t i = static_cast<int64_t>(std::floor(u1 * static_cast<double>(k)));
            if (i >= k) i = k - 1;
            const double u2 = rv::U(gen);
            if (u2 >= t.threshold[static_cast<size_t>(i)]) i = t.alias[static_cast<size_t>(i)];
            o[m] = static_cast<double>(i + 1);
            if (kv_vm.error_word || kbi_poll_500(&polls)) {
                kv_free_value(out);
                return;
            }
        }
    }
    kv_builtin_return(3, out);
}

void kb_rdiscrete(int32_t n, int32_t) { rdiscrete_fill(n, 0, "rdiscrete()"); }
void kb_rdiscrete_kiss32(int32_t n, int32_t) { rdiscrete_fill(n, 1, "rdiscrete_kiss32()"); }
void kb_rdiscrete_mt64(int32_t n, int32_t) { rdiscrete_fill(n, 2, "rdiscrete_mt64()"); }
void kb_rdiscrete_mt64s(int32_t n, int32_t) { rdiscrete_fill(n, 3, "rdiscrete_mt64s()"); }

// A count of mt64bits()/kiss32bits(): a value (3102), 1 x 1 (3204), real
// (3253), truncated toward zero (a missing value reads as 0).
bool bits_count(const KavuValue *v, int64_t *count)
{
    if (kbi_refuse_function(v)) return false;
    if ((v->rows != 1 || v->cols != 1) && fail(3204)) return false;
    if (v->eltype != 0 && fail(3253)) return false;
    const double x = kbi_elem(v, 0);
    // Counts past 2^62 cannot be allocated: held at 2^62, the constructor refuses them.
    *count = !(x >= 1 && x < 0x1p1023) ? 0 : x >= 0x1p62 ? (int64_t{1} << 62) : static_cast<int64_t>(std::trunc(x));
    return true;
}

template <int BITS>
void bits(int32_t n, const char *name)
{
    kv_vm.running_builtin = name;
    if (n != 2 && fail(3001)) return;
    int64_t r = 0, c = 0;
    if (!bits_count(kv_arg(2, 1), &r) || !bits_count(kv_arg(2, 2), &c)) return;
    if ((r < 1 || c < 1) && fail(3001)) return;
    KavuValue *out = kv_new_matrix(KV_STRING, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    if (!out) return;
    char text[BITS];
    for (int64_t m = 0; m < r * c; ++m) {
        const uint64_t w = BITS == 64 ? mt64_next() : kiss32_step();
        for (int b = 0; b < BITS; ++b) text[b] = (w >> (BITS - 1 - b)) & 1 ? '1' : '0';
        if (kv_str_set(static_cast<void **>(out->data), m, text, BITS)) {
            kv_free_value(out);
            return;
        }
    }
    kv_builtin_return(2, out);
}

void kb_mt64bits(int32_t n, int32_t) { bits<64>(n, "mt64bits()"); }
void kb_kiss32bits(int32_t n, int32_t) { bits<32>(n, "kiss32bits()"); }

}  // namespace

const KavuBuiltinImpl kbi_family_rdiscrete[] = {
    {"rdiscrete", kb_rdiscrete},
    {"rdiscrete_kiss32", kb_rdiscrete_kiss32},
    {"rdiscrete_mt64", kb_rdiscrete_mt64},
    {"rdiscrete_mt64s", kb_rdiscrete_mt64s},
    {"mt64bits", kb_mt64bits},
    {"kiss32bits", kb_kiss32bits},
    {nullptr, nullptr},
};
