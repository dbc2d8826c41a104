// Variable, observation and select-variable selections of the Kavu
// dataset built-ins.
#include "kernel/kavu/builtins/bridge/kbi_datasel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/estimation/results/esample_drop.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/compiler/kvc_dataset_names.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/text_trim.h"

namespace {

// Two to the power 1023, the number a string cell reads as in kbi_cell_number.
constexpr double MISSING = 0x1p1023;

// Gives 0 when there is no dataset, so the range 1..K is empty and every variable number is
// refused.
int64_t nvars() { return dsa_sys.cur ? static_cast<int64_t>(dsa_sys.cur->K) : 0; }
int64_t nobs() { return dsa_sys.cur ? static_cast<int64_t>(dsa_nobs(dsa_sys.cur)) : 0; }

// Whether the string cell (var, obs) is empty; numeric cells count as
// empty.
bool cell_empty(const dsa_store *s, int var, uint64_t obs)
{
    const storage_type t = s->typ[var - 1];
    if (storage_type_is_numeric(t)) return true;
    // A str# cell is empty exactly when its first byte is NUL.
    if (storage_type_is_str(t)) return *dsa_cell_at(s, var, obs) == '\0';
    int64_t n = 0;
    bool binary = false;
    // A strL may hold binary bytes, so its length decides; a leading NUL alone would not make it
    // empty.
    dsa_str_cell_bytes(s, var, obs, &n, &binary);
    return n == 0;
}

}  // namespace

int kbi_var_index(const KavuValue *which, int64_t k, int mode)
{
    const int64_t K = nvars();
    if (which->eltype == KV_REAL) {
        const double x = kbi_real_flat(which, k);
        // The bounds are tested before the cast, which cuts toward zero: with K = 5, 2.9 names
        // variable 2 and 5.5 is refused.
        if (x >= 1 && x <= static_cast<double>(K)) return static_cast<int>(x);
        // In mode 0 a missing value gets past this line and ends in error 3300.
        if (mode != 0 && kbi_missing(x)) return 0;
        if (mode == 3 && x == 0) return -1;
        kv_vm.error_word = 3300;
        return -2;
    }
    const kbi_text t = kbi_text_at(which, k);
    std::string name(t.p, static_cast<size_t>(t.n));
    // Cuts the name at its first NUL byte, so that the length tests below see the same text as the
    // lookup.
    name.resize(std::strlen(name.c_str()));
    size_t b = 0;
    while (b < name.size() && name[b] == ' ') ++b;
    name.erase(0, b);
    // Leading blanks are gone by now but trailing ones are not, so trailing blanks still count
    // toward this limit.
    if (name.size() >= 258) {
        kv_vm.error_word = 3500;
        return -2;
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (mode != 0 && name.empty()) return 0;
    const int v = kbi_var_lookup(name.c_str(), true, true);
    if (v < 0) {
        kv_vm.error_word = 3500;
        return -2;
    }
    return v;
}

namespace {

// Only a real 1 x 1 missing value stands for all variables. A missing value inside a longer row is
// an ordinary element, which kbi_var_index refuses in mode 0.
bool all_variables(const KavuValue *which)
{
    return which->eltype == KV_REAL && which->rows == 1 && which->cols == 1 && kbi_missing(kbi_real_flat(which, 0));
}

}  // namespace

// More than a query: the all-variables form can renumber the dataset's variables, so numbers
// looked up before the call may no longer fit.
int64_t kbi_var_count(const KavuValue *which)
{
    // The hidden estimation-sample variable goes behind the others, so
    // that the visible ones are 1..V.
    if (all_variables(which)) return esample_var_drop();
    return which->cols;
}

// The order of the tests decides which code is reported when several arguments are wrong. A j with
// no columns or an i with no rows passes, and gives an empty selection later.
int kbi_block_checks(const KavuValue *i, const KavuValue *j, const KavuValue *sel)
{
    auto real_or_string = [](const KavuValue *v) { return v->eltype == KV_REAL || v->eltype == KV_STRING ? 0 : 3255; };
    if (int rc = kbi_need_value(j)) return rc;
    if (int rc = kbi_need_array(j)) return rc;
    if (int rc = real_or_string(j)) return rc;
    if (j->rows != 1) return 3202;
    if (int rc = kbi_need_value(i)) return rc;
    if (int rc = kbi_need_array(i)) return rc;
    if (int rc = kbi_need_real(i)) return rc;
    if (i->cols != 1 && i->cols != 2) return 3203;
    if (!sel) return 0;
    if (int rc = kbi_need_value(sel)) return rc;
    if (int rc = kbi_need_array(sel)) return rc;
    if (int rc = real_or_string(sel)) return rc;
    return kbi_need_scalar(sel);
}

bool kbi_var_list(const KavuValue *which, std::vector<int32_t> *list)
{
    // The count has to come first: only after the hidden variable has moved are the numbers
    // 1..count the visible variables.
    const int64_t count = kbi_var_count(which);
    list->clear();
    list->reserve(static_cast<size_t>(count));
    if (all_variables(which)) {
        for (int64_t v = 1; v <= count; ++v) list->push_back(static_cast<int32_t>(v));
        return true;
    }
    for (int64_t k = 0; k < count; ++k) {
        const int v = kbi_var_index(which, k, 0);
        // The list keeps the elements before the failing one, so a caller must not use it after
        // false.
        if (v < 0) return false;
        list->push_back(v);
    }
    return true;
}

bool kbi_obs_range(const KavuValue *which, int64_t r, int64_t *first, int64_t *last)
{
    const int64_t N = nobs();
    const double a = kbi_real_at(which, r, 0);
    if (which->cols == 1) {
        // With one column a missing value means the whole dataset. When N is 0 this gives 1..0, a
        // valid empty range.
        if (kbi_missing(a)) {
            *first = 1;
            *last = N;
            return true;
        }
        // Written as a negated test so that a NaN fails as well. Fractions are cut: 2.7 names
        // observation 2.
        if (!(a >= 1 && a <= static_cast<double>(N))) return false;
        *first = *last = static_cast<int64_t>(a);
        return true;
    }
    // With two columns a missing value in either place means N, not everything: for N = 10, (8, .)
    // is 8..10 and (., .) is observation 10 alone.
    const double b = kbi_real_at(which, r, 1);
    if (kbi_missing(a)) {
        *first = N;
    } else {
        // A start of N + 1 and, below, an end of 0 are let through so that a row can name an empty
        // range, such as (11, 10) or (1, 0) when N is 10.
        if (!(a >= 1 && a <= static_cast<double>(N) + 1)) return false;
        *first = static_cast<int64_t>(a);
    }
    if (kbi_missing(b)) {
        *last = N;
    } else {
        if (!(b >= 0 && b <= static_cast<double>(N))) return false;
        *last = static_cast<int64_t>(b);
    }
    // A length of zero is valid and a negative one is not: (5, 4) passes as empty, (5, 3) fails.
    return *last - *first + 1 >= 0;
}

double kbi_cell_number(const dsa_store *s, int var, uint64_t obs)
{
    const storage_type t = s->typ[var - 1];
    // The type is tested before the cell is read, so callers may pass string variables without
    // checking them first.
    if (!storage_type_is_numeric(t)) return MISSING;
    return dsa_cell_number(t, dsa_cell_at(s, var, obs));
}

std::string kbi_cell_text(const dsa_store *s, int var, uint64_t obs)
{
    const storage_type t = s->typ[var - 1];
    if (t == ST_STRL) {
        int64_t n = 0;
        bool binary = false;
        const char *p = dsa_str_cell_bytes(s, var, obs, &n, &binary);
        // Built from pointer and length, so NUL bytes inside a binary strL survive; a null pointer
        // gives empty text.
        return std::string(p ? p : "", p ? static_cast<size_t>(n) : 0);
    }
    if (!storage_type_is_str(t) && t != ST_FILEPOS) return std::string();
    // The text reader writes a str# field or 2045 bytes of a file-position
    // strL, and its NUL.
    char buf[2048];
    // Makes the buffer a valid empty text before the reader gets it.
    buf[0] = '\0';
    const char *p = dsa_get_str(s, var, obs, buf);
    // Copies the text before buf goes out of scope, up to the first NUL.
    return std::string(p ? p : "");
}

bool kbi_obs_has_missing(bool string_mode, const std::vector<int32_t> &list, uint64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    for (int32_t v : list) {
        // A variable of the wrong kind counts as missing here: a numeric one in string mode, a
        // string one in numeric mode. With an empty list nothing is missing, and the observation
        // is kept under code -1.
        if (string_mode ? cell_empty(s, v, obs) : kbi_missing(kbi_cell_number(s, v, obs))) return true;
    }
    return false;
}

bool kbi_obs_kept(bool string_mode, int code, const std::vector<int32_t> &list, uint64_t obs)
{
    if (code == 0) return true;
    if (code == -1) return !kbi_obs_has_missing(string_mode, list, obs);
    // Missing values are not 0, so they keep the observation; a string select variable reads as
    // MISSING throughout and therefore keeps every one.
    return kbi_cell_number(dsa_sys.cur, code, obs) != 0.0;
}

bool kbi_obs_kept_by_kind(int code, const std::vector<int32_t> &numeric, const std::vector<int32_t> &strings,
                          uint64_t obs)
{
    if (code == 0) return true;
    // Each list is tested in its own mode, so a mixed selection does not lose every observation as
    // it would under kbi_obs_kept.
    if (code == -1) return !kbi_obs_has_missing(false, numeric, obs) && !kbi_obs_has_missing(true, strings, obs);
    return kbi_cell_number(dsa_sys.cur, code, obs) != 0.0;
}

void kbi_split_by_kind(const std::vector<int32_t> &list, std::vector<int32_t> *numeric, std::vector<int32_t> *strings)
{
    // Appends without clearing, so both output lists must start empty. Every type that is not
    // numeric, strL included, goes to strings.
    for (int32_t v : list) (storage_type_is_numeric(dsa_sys.cur->typ[v - 1]) ? numeric : strings)->push_back(v);
}

namespace {

// Shared by all pieces of one walk. Everything is read only except pieces, where each piece
// appends to its own list, so no lock is needed.
struct walk_ctx {
    const std::vector<std::pair<int64_t, int64_t>> *ranges;  // [first, last] of each row
    const std::vector<int64_t> *starts;                       // position of each range's first item
    kbi_keep_fn keep;
    const void *keep_data;
    std::vector<std::vector<int64_t>> *pieces;
};

// Observation at position k of the ranges laid end to end.
void walk_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    walk_ctx &w = *static_cast<walk_ctx *>(data);
    std::vector<int64_t> &out = (*w.pieces)[static_cast<size_t>(piece)];
    // Finds the range holding position lo. For the ranges 5..7 and 1..2 the starts are 0 and 3; lo
    // = 4 gives r = 1, and begin below becomes 1 + (4 - 3) = 2. This needs strictly rising starts,
    // hence no empty ranges in the list.
    size_t r = static_cast<size_t>(std::upper_bound(w.starts->begin(), w.starts->end(), lo) - w.starts->begin()) - 1;
    int64_t k = lo;
    while (k < hi) {
        const auto &[first, last] = (*w.ranges)[r];
        const int64_t begin = first + (k - (*w.starts)[r]);
        // Stops at the end of the range or of the piece, whichever comes first.
        const int64_t end = std::min(last, begin + (hi - k) - 1);
        for (int64_t o = begin; o <= end; ++o)
            if (w.keep(o, w.keep_data)) out.push_back(o);
        // Either the range is used up and the next one follows, or k has reached hi and the loop
        // ends.
        k += end - begin + 1;
        ++r;
    }
}

}  // namespace

bool kbi_walk_ranges(const KavuValue *irows, kbi_keep_fn keep, const void *keep_data, std::vector<int64_t> *obs)
{
    obs->clear();
    // Every range first: the total tells the size of the list, or of the
    // work of the test when observations are selected.
    std::vector<std::pair<int64_t, int64_t>> ranges;
    std::vector<int64_t> starts;
    int64_t total = 0;
    for (int64_t r = 0; r < irows->rows; ++r) {
        int64_t first, last;
        // An invalid row anywhere fails the whole walk before keep is called, and obs stays empty.
        if (!kbi_obs_range(irows, r, &first, &last)) {
            kv_vm.error_word = 3300;
            return false;
        }
        // An empty range would share its start with the next one and upset the search in
        // walk_piece.
        if (last < first) continue;
        ranges.emplace_back(first, last);
        starts.push_back(total);
        total += last - first + 1;
    }
    // Without a test the final size is known, so the list is filled directly, with no cell read.
    if (!keep) {
        obs->resize(static_cast<size_t>(total));
        int64_t *p = obs->data();
        for (const auto &[first, last] : ranges)
            for (int64_t o = first; o <= last; ++o) *p++ = o;
        return true;
    }
    // Selected observations: the test reads cells only, so large walks
    // run in pieces whose lists are joined in order.
    int64_t chunk = 0;
    bool parallel = false;
    par_partition_long(total, par_thresholds.MIN_GEN, &chunk, &parallel);
    const int32_t threads = parallel ? par.threads : 1;
    // A serial walk is one piece over everything. The chunk is at least 1 so that the division
    // below is defined when total is 0.
    if (!parallel || chunk <= 0) chunk = total > 0 ? total : 1;
    // Rounds up: 10 positions in chunks of 4 make 3 pieces, and a total of 0 makes none.
    std::vector<std::vector<int64_t>> pieces(static_cast<size_t>((total + chunk - 1) / chunk));
    walk_ctx w{&ranges, &starts, keep, keep_data, &pieces};
    par_for_chunks(total, chunk, threads, walk_piece, &w);
    size_t n = 0;
    for (const auto &p : pieces) n += p.size();
    obs->reserve(n);
    // Joining in piece order restores the order of irows, whichever thread finished first.
    for (const auto &p : pieces) obs->insert(obs->end(), p.begin(), p.end());
    return true;
}

namespace {

// Holds only a pointer to the list, which must outlive the walk.
struct kept_ctx {
    bool string_mode;
    int code;
    const std::vector<int32_t> *list;
};

bool kept_by_code(int64_t o, const void *data)
{
    const kept_ctx &k = *static_cast<const kept_ctx *>(data);
    return kbi_obs_kept(k.string_mode, k.code, *k.list, static_cast<uint64_t>(o));
}

}  // namespace

bool kbi_obs_walk(const KavuValue *irows, bool string_mode, int code, const std::vector<int32_t> &list,
                  std::vector<int64_t> *obs)
{
    const kept_ctx k{string_mode, code, &list};
    // Code 0 passes no test at all, which selects the direct fill in kbi_walk_ranges.
    return kbi_walk_ranges(irows, code == 0 ? nullptr : kept_by_code, &k, obs);
}

namespace {

struct kind_ctx {
    int code;
    std::vector<int32_t> numeric, strings;
};

bool kept_by_kind(int64_t o, const void *data)
{
    const kind_ctx &k = *static_cast<const kind_ctx *>(data);
    return kbi_obs_kept_by_kind(k.code, k.numeric, k.strings, static_cast<uint64_t>(o));
}

}  // namespace

bool kbi_obs_walk_by_kind(const KavuValue *irows, int code, const std::vector<int32_t> &list,
                          std::vector<int64_t> *obs)
{
    kind_ctx k{code, {}, {}};
    // The split is done once here, so the kinds need not be worked out again for each observation.
    kbi_split_by_kind(list, &k.numeric, &k.strings);
    return kbi_walk_ranges(irows, code == 0 ? nullptr : kept_by_kind, &k, obs);
}

bool kbi_walk_break(uint32_t *tick)
{
    // The counter may wrap: 2^32 is a multiple of 65,536, so the polling interval stays even.
    return (++*tick & 0xFFFFu) == 0 && kbi_break_pending();
}

int kbi_obs_count_kept(const KavuValue *irows, int code, const std::vector<int32_t> &numeric,
                       const std::vector<int32_t> &strings, int64_t cap, int64_t *count)
{
    int64_t total = 0;
    uint32_t tick = 0;
    *count = 0;
    for (int64_t r = 0; r < irows->rows; ++r) {
        int64_t first = 0, last = 0;
        // Returns the code without setting the error word, unlike kbi_walk_ranges; *count is still
        // 0 on this and the Break returns.
        if (!kbi_obs_range(irows, r, &first, &last)) return 3300;
        if (kbi_walk_break(&tick)) return 1;
        if (code == 0) {
            // Without a test the whole range is added at once, so the count can pass cap by a lot:
            // cap 5 and a range of 100 give 100, where the tested loop below stops at 6.
            total += last >= first ? last - first + 1 : 0;
        } else {
            for (int64_t o = first; o <= last && total <= cap; ++o) {
                if (kbi_walk_break(&tick)) return 1;
                if (kbi_obs_kept_by_kind(code, numeric, strings, static_cast<uint64_t>(o))) ++total;
            }
        }
        // Later rows are neither counted nor checked, so a count above cap means only "too many",
        // and an invalid row after this point goes unreported.
        if (total > cap) break;
    }
    *count = total;
    return 0;
}

int kbi_fill_selection(KavuValue *vars, const KavuValue *obs, const KavuValue *sel, KavuValue **numbers,
                       KavuValue **made)
{
    *numbers = vars;
    *made = nullptr;
    // Names are resolved before obs and sel are looked at, so an unknown name is reported ahead of
    // a bad shape there.
    if (vars->eltype == KV_STRING) {
        KavuValue *row = kv_new_matrix(KV_REAL, 1, static_cast<uint64_t>(vars->cols));
        if (!row) return -1;
        for (int64_t k = 0; k < vars->cols; ++k) {
            const void *e = static_cast<void *const *>(vars->data)[k];
            const std::string name = text_trim(std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e))).c_str());
            const int num = varname_find_checked(name.c_str(), false);
            if (num <= 0) {
                // *made is still null here, so the row must be freed on the spot.
                kv_free_value(row);
                return -3001;
            }
            kv_real(row)[k] = num;
        }
        *numbers = *made = row;
    }
    // From here on an error return can leave *made set, so the caller has to free it on failure as
    // well as on success.
    if (obs->cols != 1 && obs->cols != 2) return 3203;
    if (sel) {
        if (int rc = kbi_need_value(sel)) return rc;
        if (sel->eltype != KV_REAL && sel->eltype != KV_STRING) return 3255;
        if (int rc = kbi_need_scalar(sel)) return rc;
        if (int rc = kbi_need_array(sel)) return rc;
    }
    return 0;
}
