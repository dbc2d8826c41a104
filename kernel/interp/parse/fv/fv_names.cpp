// Names of design columns (1.a, 2b.a, 1bn.a, 3o.a#2.b, co.x) and texts of
// terms (ib(freq).a, i(1 2 4).a, a#c.x) as users see them in coefficient
// tables, stripes, r() results and list summaries.
//
// Marks after a level: "b" the base level, "bn" no base, "o" omitted. A
// continuous part inside an interaction is written c., with o and its
// time-series operator in front of the full stop. Under emptycells drop,
// levels and cells without observations are left out.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/tsop.h"

int fv_text::put(char c)
{
    if (s->size() + 1 >= cap) return 1000;
    *s += c;
    return 0;
}

int fv_text::put(const char *t)
{
    const size_t n = std::strlen(t);
    if (s->size() + n >= cap) return 1000;
    *s += t;
    return 0;
}

int fv_text::num(int64_t v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%lld", static_cast<long long>(v));
    return put(b);
}

namespace {

#define PUT(x)                            \
    do {                                  \
        if (int rc_ = (x)) return rc_;    \
    } while (0)

bool drop_empty() { return perm_settings.emptycells == 0; }

const char *name_of(const void *rec) { return fv_record_name(rec); }

const char *op_text(const ts_operator &op, uint8_t has) { return has ? ts_op_text(&op, false) : ""; }

const int32_t *row_of(const fv_iterm *it, int r) { return it->levels + static_cast<size_t>(r) * FV_PARTS_MAX; }

int level_index_at(const fv_iterm *it, int r, int j)
{
    if (!it->level_index) return -1;
    return it->level_index[static_cast<size_t>(r) * FV_PARTS_MAX + j];
}

bool row_omitted(const fv_iterm *it, int r)
{
    return it->omit && r >= 0 && static_cast<size_t>(r) < nobj_record(it->omit)->length && it->omit[r] != 0;
}

bool any_row_omitted(const fv_iterm *it)
{
    if (!it->omit) return false;
    const size_t len = nobj_record(it->omit)->length;
    const size_t n = it->nrows > 0 ? static_cast<size_t>(it->nrows) : 1;
    for (size_t r = 0; r < n && r < len; ++r)
        if (it->omit[r]) return true;
    return false;
}

// The part's operator text, "." and its name.
int part_tail(const fv_fvar *f, fv_text &t)
{
    PUT(t.put(op_text(f->tsop, f->has_tsop)));
    PUT(t.put('.'));
    return t.put(name_of(f));
}

// The frequency of level value v of f, or -1 when unknown.
double level_freq(const fv_fvar *f, int32_t v)
{
    const int i = fvterm_level_lookup(f, v);
    return i >= 0 && f->freq ? f->freq[i] : -1;
}

// Separator before factor position j (not the first written).
char join_before(const fv_iterm *it, int prev)
{
    return prev >= 0 && it->join[prev] ? static_cast<char>(it->join[prev]) : '#';
}

// A continuous part of an interaction: c, o, its operator, ".", its name.
int cont_part(const fv_svar *s, bool omit, fv_text &t)
{
    PUT(t.put('c'));
    if (omit) PUT(t.put('o'));
    PUT(t.put(op_text(s->tsop, s->has_tsop)));
    PUT(t.put('.'));
    return t.put(name_of(s));
}

// The level of factor position j in a written cell: under term tracking
// or when the cells were built, its value with the b, bn and o marks;
// otherwise "i" (with the omitted levels when asked) and the base operator.
int cell_part(const fv_iterm *it, int row, int j, bool with_omits, fv_text &t)
{
    const fv_fvar *f = it->fvar[j];
    const bool has_row = row >= 0 && row < it->nrows && it->levels;
    if (has_row && (it->fixed[j] || it->compute)) {
        const int32_t level = row_of(it, row)[j];
        PUT(t.num(level));
        if (it->distinct[j] >= 2) {
            if (level == f->base_level) PUT(t.put('b'));
            else if (f->base_rule == FVR_NOBASE && level_index_at(it, row, j) <= 0) PUT(t.put("bn"));
        }
        if (row_omitted(it, row) && level != f->base_level) PUT(t.put('o'));
    } else {
        PUT(t.put('i'));
        if (with_omits && has_row && any_row_omitted(it) && row_of(it, row)[j] != f->base_level) {
            PUT(t.put('o'));
            PUT(t.num(row_of(it, row)[j]));
        }
        PUT(fvname_base_spec(f, t));
    }
    return part_tail(f, t);
}

// The continuous parts (marked o when omit) and the latent parts that
// follow the factor parts, each after a "#" when something was written.
int other_parts(const fv_iterm *it, bool with_cont, bool with_latent, bool omit, bool wrote, fv_text &t)
{
    for (int c = 0; with_cont && c < it->ncont; ++c) {
        if (wrote) PUT(t.put('#'));
        PUT(cont_part(it->svar[c], omit, t));
        wrote = true;
    }
    for (int l = 0; with_latent && l < it->nlatent; ++l) {
        if (wrote) PUT(t.put('#'));
        PUT(fvterm_name(it->lvar[l], t));
        wrote = true;
    }
    return 0;
}

}  // namespace

// ---- column names --------------------------------------------------------------------

int fvterm_level_number(const fv_fvar *f, int i, bool omit, bool bn, fv_text &t)
{
    const int32_t level = i >= 0 && i < f->nlevels && f->levels ? f->levels[i] : 0;
    PUT(t.num(level));
    if (f->base_level < 0 && i == 0) {
        if (bn && f->base_rule == FVR_NOBASE) PUT(t.put("bn"));
        if (omit) PUT(t.put('o'));
    } else if (level == f->base_level) {
        PUT(t.put('b'));
    } else if (omit) {
        PUT(t.put('o'));
    }
    return t.put(op_text(f->tsop, f->has_tsop));
}

int fvterm_level_dot(const fv_fvar *f, int i, bool omit, bool bn, fv_text &t)
{
    PUT(fvterm_level_number(f, i, omit, bn, t));
    PUT(t.put('.'));
    return t.put(name_of(f));
}

int iterm_cell_name(const fv_iterm *it, int row, bool omit, bool bn, fv_text &t)
{
    bool wrote = false;
    for (int j = 0; j < it->nfactor; ++j) {
        if (j > 0) PUT(t.put(join_before(it, j - 1)));
        const fv_fvar *f = it->fvar[j];
        const int idx = level_index_at(it, row, j);
        if (idx < 0 || it->explicit_cells[1]) {
            const int32_t level = it->levels ? row_of(it, row)[j] : 0;
            PUT(t.num(level));
            if (level == f->base_level && it->distinct[j] > 1) {
                PUT(t.put('b'));
            } else {
                if (bn && idx <= 0 && f->base_level < 0 && f->base_rule == FVR_NOBASE) PUT(t.put("bn"));
                if (omit && row_omitted(it, row)) PUT(t.put('o'));
            }
            PUT(part_tail(f, t));
        } else {
            PUT(fvterm_level_dot(f, idx, omit, bn, t));
        }
        wrote = true;
    }
    return other_parts(it, true, true, omit, wrote, t);
}

int iterm_cell_label(const fv_iterm *it, int row, bool omit, bool, fv_text &t)
{
    std::string local;
    fv_text w{&local, t.cap < 20 ? t.cap : 20};
    for (int j = 0; j < it->nfactor; ++j) {
        if (j > 0) PUT(w.put('#'));
        const int idx = level_index_at(it, row, j);
        if (idx >= 0) PUT(fvterm_level_number(it->fvar[j], idx, omit, true, w));
        else PUT(w.num(it->levels ? row_of(it, row)[j] : 0));
    }
    for (int c = 0; c < it->ncont; ++c) {
        PUT(w.put('#'));
        PUT(w.put('c'));
        if (omit) PUT(w.put('o'));
        PUT(w.put(op_text(it->svar[c]->tsop, it->svar[c]->has_tsop)));
    }
    return t.put(local);
}

int iterm_var_names(const fv_iterm *it, fv_text &t)
{
    for (int j = 0; j < it->nfactor; ++j) {
        if (j > 0) PUT(t.put('#'));
        PUT(t.put(name_of(it->fvar[j])));
    }
    for (int c = 0; c < it->ncont; ++c) {
        if (it->nfactor > 0 || c > 0) PUT(t.put('#'));
        PUT(t.put(name_of(it->svar[c])));
    }
    return 0;
}

int fvterm_name_level(const fv_svar *s, bool omit, bool cont, fv_text &t)
{
    if (cont) PUT(t.put('c'));
    if (omit) PUT(t.put('o'));
    PUT(t.put(op_text(s->tsop, s->has_tsop)));
    if (cont || omit || s->has_tsop) PUT(t.put('.'));
    return t.put(name_of(s));
}

int fvcol_name(const fv_ivar *col, std::string *out, size_t cap, bool show_omit, bool show_bn)
{
    out->clear();
    fv_text t{out, cap};
    const fv_term *term = col->term;
    switch (term->kind) {
    case FVT_VAR: {
        const auto *s = static_cast<const fv_svar *>(term->record);
        const bool o = show_omit && col->omitted;
        if (o) PUT(t.put('o'));
        PUT(t.put(op_text(s->tsop, s->has_tsop)));
        if (o || s->has_tsop) PUT(t.put('.'));
        return t.put(name_of(s));
    }
    case FVT_FACTOR: {
        const auto *f = static_cast<const fv_fvar *>(term->record);
        const bool o = show_omit && f->omitted && f->omitted[col->level];
        return fvterm_level_dot(f, col->level, o, show_bn, t);
    }
    case FVT_LATENT: return fvterm_name(static_cast<const fv_lvar *>(term->record), t);
    case FVT_ITERM: {
        const auto *it = static_cast<const fv_iterm *>(term->record);
        return iterm_cell_name(it, col->level, show_omit && row_omitted(it, col->level), show_bn, t);
    }
    default: return 0;
    }
}

// ---- texts of terms --------------------------------------------------------------------

int fvname_level_list(const fv_fvar *f, fv_text &t)
{
    const bool many = f->nlevels > 1;
    const bool skip_empty = drop_empty() && f->levels_known && f->freq;
    if (many) PUT(t.put('('));
    bool wrote = false;
    for (int i = 0; i < f->nlevels; ++i) {
        if (wrote) PUT(t.put(' '));
        if (skip_empty && f->freq[i] == 0) continue;
        PUT(t.num(f->levels[i]));
        wrote = true;
    }
    if (many) PUT(t.put(')'));
    return 0;
}

int fvname_base_spec(const fv_fvar *f, fv_text &t)
{
    if (!f->levels_known) {
        switch (f->base_rule) {
        case FVR_FIRST: return t.put("b(first)");
        case FVR_FREQ: return t.put("b(freq)");
        case FVR_LAST: return t.put("b(last)");
        case FVR_NTH:
            if (f->base_arg == 1) return 0;
            PUT(t.put("b(#"));
            PUT(t.num(f->base_arg));
            return t.put(')');
        case FVR_VALUE:
            PUT(t.put('b'));
            return t.num(f->base_arg);
        case FVR_NOBASE: return t.put("bn");
        default: return 0;
        }
    }
    if (f->base_rule == FVR_NOBASE) return t.put("bn");
    // A variable whose base is not settled has no base to write.
    if (f->nlevels == 1 || f->base_level < 0) return 0;
    if (drop_empty() && level_freq(f, f->base_level) == 0) return 0;
    PUT(t.put('b'));
    return t.num(f->base_level);
}

int fvname_omit_list(const fv_fvar *f, fv_text &t)
{
    const bool skip_base = f->levels_known || f->base_rule == FVR_VALUE;
    const int32_t base = f->levels_known ? f->base_level : f->base_arg;
    const bool skip_empty = drop_empty() && f->levels_known && f->freq;
    std::string list;
    int count = 0;
    for (int i = 0; i < f->nlevels && f->omitted; ++i) {
        if (!f->omitted[i]) continue;
        if (skip_base && f->levels[i] == base) continue;
        if (skip_empty && f->freq[i] == 0) continue;
        if (count++) list += ' ';
        list += std::to_string(f->levels[i]);
    }
    if (count == 0) return 0;
    PUT(t.put('o'));
    if (count > 1) PUT(t.put('('));
    PUT(t.put(list));
    if (count > 1) PUT(t.put(')'));
    return 0;
}

int fvterm_level_text(const fv_fvar *f, fv_text &t)
{
    if (drop_empty() && f->levels_known && f->freq) {
        bool all_empty = true;
        for (int i = 0; i < f->nlevels && all_empty; ++i) all_empty = f->freq[i] == 0;
        if (all_empty) return 0;
    }
    PUT(t.put('i'));
    if (f->levels_fixed) PUT(fvname_level_list(f, t));
    PUT(fvname_base_spec(f, t));
    PUT(fvname_omit_list(f, t));
    return part_tail(f, t);
}

int fvterm_name(const fv_lvar *l, fv_text &t)
{
    if (l->has_tsop) PUT(t.put(ts_op_text(&l->tsop, true)));
    if (l->flag) PUT(t.put("e."));
    PUT(t.put(name_of(l)));
    if (l->nlv <= 0) return 0;
    PUT(t.put('['));
    for (int i = 0; i < l->nlv && i < FV_PARTS_MAX; ++i) {
        if (i > 0 && l->lv_sep[i - 1]) PUT(t.put(static_cast<char>(l->lv_sep[i - 1])));
        if (l->lv_kind[i] == 2) {
            PUT(t.put("_all"));
        } else if (l->lv_kind[i] == 3) {
            PUT(t.put("_n"));
        } else {
            const int v = l->lv_var[i];
            const char *n = v >= 1 && v <= static_cast<int>(dsa_sys.mirror.K)
                                ? dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT
                                : "";
            PUT(t.put(n));
        }
    }
    return t.put(']');
}

int iterm_part_omits(const fv_iterm *it, int j, fv_text &t)
{
    if (!it->omit || !it->levels) return 0;
    const size_t len = nobj_record(it->omit)->length;
    std::string list;
    int count = 0;
    int32_t only = 0;
    for (int r = 0; r < it->nrows && static_cast<size_t>(r) < len; ++r) {
        if (!it->omit[r]) continue;
        only = row_of(it, r)[j];
        if (count++) list += ' ';
        list += std::to_string(only);
    }
    if (count == 0 || (count == 1 && only == it->fvar[j]->base_level)) return 0;
    PUT(t.put('o'));
    if (count > 1) PUT(t.put('('));
    PUT(t.put(list));
    if (count > 1) PUT(t.put(')'));
    return 0;
}

int iterm_part_text(const fv_iterm *it, int j, fv_text &t)
{
    const fv_fvar *f = it->fvar[j];
    PUT(t.put('i'));
    if (f->levels_fixed) PUT(fvname_level_list(f, t));
    PUT(fvname_base_spec(f, t));
    PUT(iterm_part_omits(it, j, t));
    return part_tail(f, t);
}

int iterm_text(const fv_iterm *it, fv_text &t)
{
    bool wrote = false;
    for (int j = 0; j < it->nfactor; ++j) {
        if (j > 0) PUT(t.put(join_before(it, j - 1)));
        PUT(iterm_part_text(it, j, t));
        wrote = true;
    }
    const bool omitted = any_row_omitted(it);
    return other_parts(it, true, true, omitted, wrote, t);
}

int iterm_cells_text(const fv_iterm *it, fv_text &t)
{
    const int rows = it->nrows > 0 && it->levels ? it->nrows : 1;
    const bool skip_empty = it->compute && drop_empty() && it->row_freq;
    // A position that is neither fixed nor built writes the same text
    // for every row, so rows can read alike; each text is written once.
    std::unordered_set<std::string> seen;
    bool first_row = true;
    for (int r = 0; r < rows; ++r) {
        const int row = it->nrows > 0 && it->levels ? r : -1;
        if (skip_empty && row >= 0 && it->row_freq[row] == 0) continue;
        std::string text;
        fv_text one{&text, t.cap};
        bool wrote = false;
        for (int j = 0; j < it->nfactor; ++j) {
            if (j > 0) PUT(one.put(join_before(it, j - 1)));
            PUT(cell_part(it, row, j, true, one));
            wrote = true;
        }
        PUT(other_parts(it, true, true, row_omitted(it, row), wrote, one));
        if (!seen.insert(text).second) continue;
        if (!first_row) PUT(t.put(' '));
        first_row = false;
        PUT(t.put(text));
    }
    return 0;
}

int fvterm_text(const fv_term *term, std::string *out, size_t cap)
{
    out->clear();
    fv_text t{out, cap};
    switch (term->kind) {
    case FVT_VAR: {
        const auto *s = static_cast<const fv_svar *>(term->record);
        if (term->flag) PUT(t.put('o'));
        PUT(t.put(op_text(s->tsop, s->has_tsop)));
        if (term->flag || s->has_tsop) PUT(t.put('.'));
        return t.put(name_of(s));
    }
    case FVT_FACTOR: return fvterm_level_text(static_cast<const fv_fvar *>(term->record), t);
    case FVT_LATENT: return fvterm_name(static_cast<const fv_lvar *>(term->record), t);
    case FVT_ITERM: {
        const auto *it = static_cast<const fv_iterm *>(term->record);
        return fv_term_tracking() ? iterm_cells_text(it, t) : iterm_text(it, t);
    }
    default: return 0;
    }
}

// ---- the observed or latent parts alone -----------------------------------------------------

namespace {

bool part_of(const fv_fvar *f, int which) { return (f->latent ? 1 : 0) == which; }

}  // namespace

int fvterm_kavu_levels(const fv_iterm *it, int which, fv_text &t)
{
    bool wrote = false;
    int prev = -1;
    for (int j = 0; j < it->nfactor; ++j) {
        if (!part_of(it->fvar[j], which)) continue;
        if (prev >= 0) PUT(t.put(join_before(it, prev)));
        PUT(iterm_part_text(it, j, t));
        prev = j;
        wrote = true;
    }
    const bool omitted = any_row_omitted(it);
    return other_parts(it, which == 0, which == 1, omitted, wrote, t);
}

int fvterm_kavu_name(const fv_iterm *it, int row, int which, fv_text &t)
{
    if (it->nrows > 0 && (row < 0 || row >= it->nrows)) return err_report(170);
    bool wrote = false;
    int prev = -1;
    for (int j = 0; j < it->nfactor; ++j) {
        if (!part_of(it->fvar[j], which)) continue;
        if (prev >= 0) PUT(t.put(join_before(it, prev)));
        PUT(cell_part(it, it->nrows > 0 ? row : -1, j, false, t));
        prev = j;
        wrote = true;
    }
    return other_parts(it, which == 0, which == 1, row_omitted(it, row), wrote, t);
}

int fvterm_kavu_text(const fv_iterm *it, int row, int which, bool omit, fv_text &t)
{
    bool wrote = false;
    int prev = -1;
    for (int j = 0; j < it->nfactor; ++j) {
        const fv_fvar *f = it->fvar[j];
        if (!part_of(f, which)) continue;
        if (prev >= 0) PUT(t.put(join_before(it, prev)));
        prev = j;
        const int idx = level_index_at(it, row, j);
        if (idx < 0) {
            PUT(t.num(it->levels ? row_of(it, row)[j] : 0));
            if (row_omitted(it, row)) PUT(t.put('o'));
            PUT(part_tail(f, t));
        } else {
            PUT(fvterm_level_dot(f, idx, omit, true, t));
        }
        wrote = true;
    }
    return other_parts(it, which == 0, which == 1, omit, wrote, t);
}
