// Sorting and filtering the observations of a store: see dsa_rows.h.
//
// The sort works on an array of keys with each observation's number from
// before the call (the value of the temporary variable "_delete", which is
// the tie-breaker). That array is shuffled by the sort generator and
// quicksorted with the last element of each range as its pivot; the records
// are then moved once into the order found. Because the tie-breaker makes
// every comparison strict, the order is the one a quicksort of the records
// themselves would give, while the comparisons read contiguous memory.
#include "kernel/data/sort/dsa_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "kernel/data/sort/sort_engine.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/interp/core/interp_break.h"

namespace {

// The most bytes of a strL the sort compares.
constexpr int64_t STRL_SORT_BYTES = 2045;

// The text of a strL cell (without a text's trailing NUL); empty when null.
std::string_view strl_text(const dsa_store *s, int v, uint64_t r)
{
    Dsablob *node = nullptr;
    gso_header *g = nullptr;
    dsa_get_strl(&node, &g, s, v, r);
    if (!g) return {};
    int64_t len = gso_text_len(g->type, g->storlen);
    if (len <= 0) return {};
    return {gso_data(g), static_cast<size_t>(len)};
}

struct num_elem {
    double key;
    int64_t pos;   // the observation's number before the sort
};
struct str_elem {
    const char *p;
    uint32_t len;
    int64_t pos;
};

inline int cmp_pos(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Unsigned bytes of the common part, then the shorter first.
inline int cmp_bytes(const char *a, uint32_t la, const char *b, uint32_t lb)
{
    uint32_t m = la < lb ? la : lb;
    int c = m ? std::memcmp(a, b, m) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

template <class Elem, class Cmp>
struct elem_seq {
    Elem *e;
    bool ascending;
    Cmp key_cmp;
    int cmp(int64_t i, int64_t j) const
    {
        int c = key_cmp(e[i], e[j]);
        if (c == 0) c = cmp_pos(e[i].pos, e[j].pos);
        return ascending ? c : -c;
    }
    void swap(int64_t i, int64_t j) const { std::swap(e[i], e[j]); }
    bool stop() const { return interp_poll_break() != 0; }
};

// Shuffles positions 1..n of the array with the sort generator (n swaps of
// two drawn positions), quicksorts it and writes the observation numbers in
// their new order to perm.
template <class Elem, class Cmp>
void sort_elems(std::vector<Elem> &e, int64_t n, bool ascending, Cmp key_cmp, int64_t *perm)
{
    Elem *a = e.data();
    bool stopped = sort_shuffle(1, n, n, [a](int64_t x, int64_t y) { std::swap(a[x - 1], a[y - 1]); });
    if (!stopped) {
        elem_seq<Elem, Cmp> seq{a, ascending, key_cmp};
        sort_quicksort(seq, 0, n - 1);
    }
    for (int64_t i = 0; i < n; ++i) perm[i] = a[i].pos;
}

} // namespace

bool dsa_sort_rows(dsa_store *s, int64_t n, int var, bool ascending)
{
    if (!s || n < 0 || static_cast<uint64_t>(n) > dsa_nobs(s)) return false;
    if (var < 1 || static_cast<uint32_t>(var) > s->K) return false;
    if (dsa_add_var(s, ST_DOUBLE, "_delete", "%10.0g") != 0) return false;
    const uint32_t kdel = s->K;
    for (int64_t i = 1; i <= n; ++i) dsa_put_double(s, static_cast<int>(kdel), static_cast<uint64_t>(i), static_cast<double>(i));

    if (n > 0) {
        std::vector<int64_t> perm(static_cast<size_t>(n));
        const storage_type t = s->typ[var - 1];
        if (storage_type_is_numeric(t)) {
            std::vector<num_elem> e(static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i)
                e[static_cast<size_t>(i)] = {sort_store_numeric_key(s, var, static_cast<uint64_t>(i + 1)), i + 1};
            sort_elems(e, n, ascending,
                       [](const num_elem &x, const num_elem &y) { return x.key < y.key ? -1 : (x.key > y.key ? 1 : 0); },
                       perm.data());
        } else {
            std::vector<str_elem> e(static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i) {
                const uint64_t r = static_cast<uint64_t>(i + 1);
                if (t == ST_STRL) {
                    std::string_view v = strl_text(s, var, r);
                    size_t len = std::min<size_t>(v.size(), STRL_SORT_BYTES);
                    e[static_cast<size_t>(i)] = {v.data(), static_cast<uint32_t>(len), i + 1};
                } else {
                    const char *p = dsa_cell_at(s, var, r);
                    e[static_cast<size_t>(i)] = {p, static_cast<uint32_t>(strnlen(p, static_cast<size_t>(t))), i + 1};
                }
            }
            sort_elems(e, n, ascending,
                       [](const str_elem &x, const str_elem &y) { return cmp_bytes(x.p, x.len, y.p, y.len); },
                       perm.data());
        }
        sort_apply_perm(s, perm.data(), 1, n, false);
    }
    dsa_truncate_vars(s, kdel - 1);
    return true;
}

namespace {

inline void fold(char *p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] - 'A' + 'a');
}

// One listed column: its variable and, for a labelled number, its set.
struct filter_col {
    int var;
    storage_type type;
    const char *format;
    const vlab_set *set;
};

// The text of a cell as the filter sees it: a string as stored, a number
// in its display format (its label when it has one), without the blanks
// the format pads it with. Points into num (for numbers) or the store.
std::string_view cell_text(const dsa_store *s, const filter_col &c, uint64_t r, char *num, size_t num_size)
{
    if (c.type == ST_STRL) return strl_text(s, c.var, r);
    if (storage_type_is_str(c.type)) {
        const char *p = dsa_cell_at(s, c.var, r);
        return {p, strnlen(p, static_cast<size_t>(c.type))};
    }
    dfmt_value_labeled_field(num, num_size, c.format, sort_store_numeric_key(s, c.var, r), c.set);
    std::string_view v(num);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v;
}

bool holds_word(std::string_view row, std::string_view w)
{
    size_t i = 0;
    while (i < row.size()) {
        while (i < row.size() && row[i] == ' ') ++i;
        size_t j = i;
        while (j < row.size() && row[j] != ' ') ++j;
        if (j > i && row.substr(i, j - i) == w) return true;
        i = j;
    }
    return false;
}

} // namespace

bool dsa_filter_rows(const dsa_store *s, int64_t *rows, dsa_filter_request *req)
{
    if (!s || !req) return false;
    // The search text and its words.
    char text[256];
    std::memcpy(text, req->text, 255);
    text[255] = '\0';
    const size_t tlen = std::strlen(text);
    if (!req->match_case) fold(text, tlen);
    std::vector<std::string_view> words;
    for (size_t i = 0; i < tlen;) {
        while (i < tlen && text[i] == ' ') ++i;
        size_t j = i;
        while (j < tlen && text[j] != ' ') ++j;
        if (j > i) words.emplace_back(text + i, j - i);
        i = j;
    }
    const int mode = req->mode;
    // In mode 3 with match_all the whole text is one word.
    if (mode == DSA_FILTER_EQUALS && req->match_all && !words.empty()) words.assign(1, std::string_view(text, tlen));

    std::vector<filter_col> cols;
    for (int i = 0; i < DSA_FILTER_COLUMNS; ++i) {
        int v = req->columns[i];
        if (v < 1 || static_cast<int64_t>(v) > static_cast<int64_t>(s->K) - 1) break;
        const storage_type t = s->typ[v - 1];
        const char *lname = dsa_slot(s->lbl, static_cast<uint32_t>(v - 1));
        const vlab_set *set = storage_type_is_numeric(t) && lname[0] ? vlab_find(lname) : nullptr;
        cols.push_back({v, t, dsa_slot(s->fmt, static_cast<uint32_t>(v - 1)), set});
    }

    const size_t cap = static_cast<size_t>(4 * s->lrec) + 1;
    char *buf = static_cast<char *>(std::malloc(cap));
    if (!buf) return false;
    char num[2100];
    const uint64_t N = dsa_nobs(s);
    int64_t found = 0;
    for (uint64_t r = 1; r <= N; ++r) {
        bool match;
        if (words.empty()) {
            match = true;
        } else if (mode == DSA_FILTER_CONTAINS || mode == DSA_FILTER_WORD) {
            size_t len = 0;
            for (const filter_col &c : cols) {
                std::string_view v = cell_text(s, c, r, num, sizeof num);
                if (len + v.size() + 1 >= cap) {
                    std::free(buf);
                    return false;
                }
                // An empty cell may have no text at all to copy from.
                if (!v.empty()) std::memcpy(buf + len, v.data(), v.size());
                len += v.size();
                buf[len++] = ' ';
            }
            if (!req->match_case) fold(buf, len);
            std::string_view row(buf, len);
            match = req->match_all != 0;
            for (std::string_view w : words) {
                bool hit = mode == DSA_FILTER_CONTAINS ? row.find(w) != std::string_view::npos : holds_word(row, w);
                if (hit != (req->match_all != 0)) {
                    match = hit;
                    break;
                }
            }
        } else {
            // Each value on its own, folded into the buffer when needed.
            std::vector<std::string_view> vals;
            vals.reserve(cols.size());
            size_t len = 0;
            for (const filter_col &c : cols) {
                std::string_view v = cell_text(s, c, r, num, sizeof num);
                if (len + v.size() >= cap) {
                    std::free(buf);
                    return false;
                }
                if (!v.empty()) std::memcpy(buf + len, v.data(), v.size());
                if (!req->match_case) fold(buf + len, v.size());
                vals.emplace_back(buf + len, v.size());
                len += v.size();
            }
            match = req->match_all != 0;
            for (std::string_view w : words) {
                bool hit = false;
                for (std::string_view v : vals) {
                    if (mode == DSA_FILTER_BEGINS) hit = v.size() >= w.size() && v.compare(0, w.size(), w) == 0;
                    else if (mode == DSA_FILTER_ENDS) hit = v.size() >= w.size() && v.compare(v.size() - w.size(), w.size(), w) == 0;
                    else hit = v == w;
                    if (hit) break;
                }
                if (hit != (req->match_all != 0)) {
                    match = hit;
                    break;
                }
            }
        }
        if (match) rows[found++] = static_cast<int64_t>(r);
    }
    std::free(buf);
    req->found = static_cast<int32_t>(found);
    return true;
}
