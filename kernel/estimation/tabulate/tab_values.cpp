// The shared services of the frequency tables; see tab_values.h.
#include "kernel/estimation/tabulate/tab_values.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/data/store/strval.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Gives the frequency tables their common parts: reading options, numbering the distinct values of
// a variable, deciding which observations count and with what weight, and printing cells. A
// registry must go through tab_registry_init before any look-up; each new value then gets the next
// index from 0 on, and the caller's first array remembers an observation that holds it. String
// look-ups and the sort read values again through that observation, so the data must not change in
// between.
constexpr uint8_t LEVEL_TEXT = 1;
constexpr int STRVAL_CELL_MAX = 2044;

bool is_string_var(int var)
{
    const storage_type t = dsa_sys.mirror.typ[var - 1];
    return storage_type_is_str(t) || t == ST_STRL;
}

// The key of a number: its bits, with -0 taken as 0 so that the two
// zeros, which compare equal, are one value.
uint64_t number_key(double x) { return std::bit_cast<uint64_t>(x == 0 ? 0.0 : x); }

// Different strings can share a key, which is why lookup also compares lengths and bytes. The cast
// keeps bytes above 127 from being sign-extended into the upper bits.
uint64_t bytes_key(const char *p, int64_t n)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (int64_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 0x100000001b3ull;
    }
    return h;
}

// A slot of the hash index for a key.
uint64_t mix(uint64_t k)
{
    // Small whole numbers stored as doubles differ only in their high bits: 1.0 and 2.0 would both
    // land in slot 0 under the mask. The shifts bring the high bits down.
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    return k;
}

// Negated so that an error cannot be mistaken for an index, which is 0 or more.
int too_many() { return -err_report(134); }

// Registers the value at obs under key after a failed look-up that ended
// at slot s. The new index, or -134.
int add_value(tab_registry *reg, uint64_t s, uint64_t key, int64_t obs)
{
    const int32_t idx = reg->last + 1;
    // With limit 300 the indices are 0 to 299, and the next new value fails before the registry
    // has changed.
    if (idx >= reg->limit) return too_many();
    reg->first[idx] = obs;
    reg->keys[static_cast<size_t>(idx)] = key;
    reg->slots[s] = idx;
    reg->last = idx;
    reg->cached_key = key;
    reg->cached = idx;
    return idx;
}

}  // namespace

bool tab_weights_frequency(const syntax_ctx *ctx) { return ctx->has_weight && ctx->weight_kind == WEIGHT_FW; }
bool tab_weights_analytic(const syntax_ctx *ctx) { return ctx->has_weight && ctx->weight_kind == WEIGHT_AW; }

// The result is the number of the one variable named, or 0 when the option is absent, its list
// fails to parse or the count is not 1.
int tab_subpop_option(parse_ctx *tok, syntax_ctx *ctx)
{
    const int idx = opt_find(tok, ctx, "subpop", 3, true);
    if (!idx) return 0;
    int32_t vars[2] = {};
    int count = 0;
    if (varlist_parse_ctx(tok, vars, &count, 1) != 0) {
        ctx->option_flags[idx - 1] = OPT_SEEN;
        return 0;
    }
    return count == 1 ? vars[0] : 0;
}

int tab_name_option(parse_ctx *tok, syntax_ctx *ctx, const char *name, int min, char *dst, int size)
{
    // Cleared first, because an index left by an earlier option would look like a match for this
    // one.
    interp.opt_last_matched = 0;
    opt_string_arg(tok, ctx, name, min, dst, size, 1);
    // A malformed argument is left to the left-over check.
    const int idx = interp.opt_last_matched;
    if (!idx || !(ctx->option_flags[idx - 1] & OPT_USED)) return 0;
    return name_check(dst, true);
}

double tab_number_at(int var, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
}

int tab_str_bytes(int var, int64_t obs, const char **bytes, int64_t *length, bool *binary)
{
    const dsa_store *s = dsa_sys.cur;
    if (s->typ[var - 1] == ST_STRL) {
        const Dsablob *node = dsa_get_strl_cell(s, var, static_cast<uint64_t>(obs));
        // The look-up can hand back a status code in place of a pointer, so it is tested before
        // any use as a node. The outputs then describe an empty string, so callers that ignore the
        // return code, such as tab_value_compare, still read valid memory.
        if (node && strl_is_status(node)) {
            *bytes = "";
            *length = 0;
            *binary = false;
            return strl_memory_error(static_cast<int>(reinterpret_cast<uintptr_t>(node)));
        }
    }
    *bytes = dsa_str_cell_bytes(s, var, static_cast<uint64_t>(obs), length, binary);
    return 0;
}

// ---- the registry --------------------------------------------------------------------

int tab_registry_init(tab_registry *reg, int var, int64_t *first, int32_t limit)
{
    reg->var = var;
    const storage_type t = dsa_sys.mirror.typ[var - 1];
    reg->is_strl = t == ST_STRL;
    reg->is_str = is_string_var(var);
    reg->first = first;
    reg->last = -1;
    reg->limit = limit;
    reg->cached = -1;
    // A power of two lets the mask replace a modulo, and twice the limit keeps at least half the
    // slots empty, so each probe in lookup comes to an end. Limit 300 asks for 600 and gets 1,024
    // slots.
    uint64_t size = 64;
    while (size < 2 * static_cast<uint64_t>(limit)) size <<= 1;
    try {
        reg->slots.assign(size, -1);
        reg->keys.assign(static_cast<size_t>(limit), 0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    reg->mask = size - 1;
    return 0;
}

namespace {

// The index of the value under key (at obs); when absent, registered
// (insert) or -1.
int lookup(tab_registry *reg, uint64_t key, int64_t obs, const char *p, int64_t n, bool insert)
{
    // Equal keys mean equal numbers, so a run of one value skips the probe; for strings the bytes
    // must still be compared.
    if (reg->cached >= 0 && key == reg->cached_key && !reg->is_str) return reg->cached;
    // The first empty slot proves the key absent, which holds because entries are never removed,
    // and it is the slot add_value fills.
    for (uint64_t s = mix(key) & reg->mask;; s = (s + 1) & reg->mask) {
        const int32_t idx = reg->slots[s];
        if (idx < 0) return insert ? add_value(reg, s, key, obs) : -1;
        if (reg->keys[static_cast<size_t>(idx)] != key) continue;
        if (reg->is_str) {
            const char *q;
            int64_t m;
            bool binary;
            if (int rc = tab_str_bytes(reg->var, reg->first[idx], &q, &m, &binary)) return -rc;
            if (m != n || std::memcmp(p, q, static_cast<size_t>(n)) != 0) continue;
        }
        reg->cached_key = key;
        reg->cached = idx;
        return idx;
    }
}

int lookup_obs(tab_registry *reg, int64_t obs, bool insert)
{
    if (!reg->is_str) return lookup(reg, number_key(tab_number_at(reg->var, obs)), obs, nullptr, 0, insert);
    const char *p;
    int64_t n;
    bool binary;
    if (int rc = tab_str_bytes(reg->var, obs, &p, &n, &binary)) return -rc;
    return lookup(reg, bytes_key(p, n), obs, p, n, insert);
}

}  // namespace

// x must be the value stored at obs, since tab_value_sort reads it back from there, and the
// variable must be numeric.
int tab_value_slot_number(tab_registry *reg, double x, int64_t obs)
{
    return lookup(reg, number_key(x), obs, nullptr, 0, true);
}

int tab_value_slot(tab_registry *reg, int64_t obs) { return lookup_obs(reg, obs, true); }

int tab_value_find(tab_registry *reg, int64_t obs) { return lookup_obs(reg, obs, false); }

int tab_value_compare(int var, bool is_str, int64_t a, int64_t b)
{
    if (!is_str) {
        const double x = tab_number_at(var, a), y = tab_number_at(var, b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const char *p, *q;
    int64_t n, m;
    bool binary;
    tab_str_bytes(var, a, &p, &n, &binary);
    tab_str_bytes(var, b, &q, &m, &binary);
    // Strings order by unsigned bytes; when one is the beginning of the other, the shorter comes
    // first, as "ab" before "abc".
    const int c = std::memcmp(p, q, static_cast<size_t>(n < m ? n : m));
    if (c) return c < 0 ? -1 : 1;
    return n == m ? 0 : n < m ? -1 : 1;
}

int tab_value_sort(const tab_registry *reg, int32_t *order)
{
    const int32_t n = reg->last + 1;
    for (int32_t i = 0; i < n; ++i) order[i] = i;
    // The extra entry maps n to itself, so order needs room for n + 1 entries. Values met as 3, 1,
    // 2 give 1, 2, 0, 3.
    order[n] = n;
    if (!reg->is_str) {
        std::vector<double> v(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = tab_number_at(reg->var, reg->first[i]);
        std::sort(order, order + n, [&](int32_t a, int32_t b) { return v[static_cast<size_t>(a)] < v[static_cast<size_t>(b)]; });
        return 0;
    }
    std::sort(order, order + n, [&](int32_t a, int32_t b) {
        return tab_value_compare(reg->var, true, reg->first[a], reg->first[b]) < 0;
    });
    return 0;
}

// ---- the observation test ----------------------------------------------------------------

int tab_obs_weights(syntax_ctx *ctx, bool keep_missing, int64_t lo, int n, double *w, double *const values[2], int *rc)
{
    *rc = 0;
    const int64_t hi = lo + n - 1;
    // These buffers hold one block, so n may not exceed TAB_BLOCK. From here on a negative w[i]
    // marks an observation left out.
    static thread_local double cond[TAB_BLOCK], scratch[TAB_BLOCK];
    for (int i = 0; i < n; ++i) w[i] = 1.0;
    if (ctx->has_if) {
        expr_eval_obs_range(ctx, ctx->if_expr, lo, hi, cond, 1);
        // Only a result of 0 leaves an observation out, so a missing condition counts as true.
        for (int i = 0; i < n; ++i)
            if (cond[i] == 0) w[i] = -1;
    }
    const dsa_store *s = dsa_sys.cur;
    for (int k = 0; k < ctx->var_count; ++k) {
        const int v = ctx->varlist[k];
        if (!is_string_var(v)) {
            // The caller's buffers are filled for the whole block, left-out observations included.
            double *x = k < 2 && values[k] ? values[k] : scratch;
            dsa_read_numbers(s, v, lo, hi, x);
            if (!keep_missing)
                for (int i = 0; i < n; ++i)
                    if (!(x[i] < TAB_MISSING)) w[i] = -1;
            continue;
        }
        if (keep_missing) continue;
        for (int i = 0; i < n; ++i) {
            if (w[i] < 0) continue;
            const char *p;
            int64_t len;
            bool binary;
            tab_str_bytes(v, lo + i, &p, &len, &binary);
            if (len == 0) w[i] = -1;
        }
    }
    int stop = n;
    if (ctx->has_weight) {
        expr_eval_obs_range(ctx, ctx->exp_expr, lo, hi, scratch, 1);
        const bool fw = ctx->weight_kind == WEIGHT_FW;
        for (int i = 0; i < n; ++i) {
            // Tested before the weight, so a bad weight on an observation already left out raises
            // no error.
            if (w[i] < 0) continue;
            const double x = scratch[i];
            if (!(x < TAB_MISSING) || x == 0) {
                w[i] = -1;
                continue;
            }
            if (x < 0 || (fw && x != std::floor(x))) {
                // Only the observations before stop have final weights; w[i] itself still holds 1,
                // so the caller must go by the returned count. Frequency weights 2, 0, 1.5 give w
                // = 2, -1, a return value of 2 and code 401.
                stop = i;
                *rc = err_report(x < 0 ? 402 : 401);
                break;
            }
            w[i] = x;
        }
    }
    win_poll_n(winpoll.pollrate[0], n);
    // A weight error keeps its code even when a break is pending.
    if (*rc == 0 && interp.break_flag) *rc = 1;
    return stop;
}

// ---- cell printers -----------------------------------------------------------------------

int tab_print_strval(int var, int64_t obs, int width, bool left, bool markdown)
{
    if (width > STRVAL_CELL_MAX) width = STRVAL_CELL_MAX;
    if (width < 0) width = 0;
    int rc = 0;
    strval v = dsa_get_str_tmp(-1, var, static_cast<uint64_t>(obs), &rc);
    if (rc) {
        strval_free(-1, v);
        return strl_memory_error(rc);
    }
    strval fitted = nullptr;
    strval_fit_width(&fitted, v, width, 0);
    strval_free(-1, v);
    std::string t(strval_data(fitted), static_cast<size_t>(strval_length(fitted)));
    strval_free(-1, fitted);
    // Padding counts display columns, since a UTF-8 character can take several bytes in one
    // column. The markdown escape takes a column too: "_abc" in width 10 gets 10 - 4 - 1 = 5
    // blanks.
    const int64_t shown = ustr_display_width(t.c_str(), static_cast<int64_t>(t.size()), 0);
    const std::string escape = markdown && !t.empty() && (t[0] == '_' || t[0] == '*') ? "\\" : "";
    const int64_t pad = width - shown - static_cast<int64_t>(escape.size());
    const std::string blanks(pad > 0 ? static_cast<size_t>(pad) : 0, ' ');
    disp_text_at(LEVEL_TEXT, left ? escape + t + blanks : blanks + escape + t);
    return 0;
}

namespace {

void print_freq(int width, double x, bool commas)
{
    const bool eleven = width == 11;
    // The wider format is tried first and used if its text fits once the leading blanks are gone.
    // The fallback has 11 columns for width 11 and 10 for every other width, and is printed
    // without further padding.
    const char *wide = commas ? (eleven ? "%13.0gc" : "%12.0gc") : (eleven ? "%13.0g" : "%12.0g");
    const char *narrow = commas ? (eleven ? "%11.0gc" : "%10.0gc") : (eleven ? "%11.0g" : "%10.0g");
    const char *t = dfmt_number(wide, x, 0);
    while (*t == ' ') ++t;
    const int len = static_cast<int>(std::strlen(t));
    if (len <= width) {
        disp_text((std::string(static_cast<size_t>(width - len), ' ') + t).c_str());
        return;
    }
    disp_text(dfmt_number(narrow, x, 0));
}

}  // namespace

void tab_print_freq_c(int width, double x) { print_freq(width, x, true); }
void tab_print_freq(int width, double x) { print_freq(width, x, false); }
