// Row names of contrasts and margins, and the pairwise (or
// against-the-base) comparison matrices of margins with their names (see
// contrast_engine.h). Element texts are written by the stripe formatter
// from an element record holding each factor's coding, level and versus
// level.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/kavu/builtins/contrast/contrast_engine.h"
#include "kernel/kavu/builtins/contrast/contrast_mat.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/interp/parse/tsop.h"

namespace {

constexpr int TEXT_CAP = 32768;   // the stripe-text size limit of one element

bool flag_at(const uint8_t *f, int i) { return f && f[i]; }

// For these codings a row is a polynomial or a user vector and not one level against another, so
// the names carry a running number in place of a level value. The range test needs the codes from
// FVC_p to FVC_qw to stay contiguous.
bool polynomial_or_user(int32_t c) { return (c >= FVC_p && c <= FVC_qw) || c == FVC_user; }

// Fills one factor part of the element record. The record is reused from row to row, so the part
// is zeroed first to keep a previous operator text or level from showing through. Callers pass
// versus -1 when there is no level to compare with.
void set_part(ms_part *p, const fv_fvar *f, int32_t coding, int32_t level, int32_t versus)
{
    std::memset(static_cast<void *>(p), 0, sizeof *p);
    p->type = MS_ST_factor;
    if (f->has_tsop) std::snprintf(p->op, sizeof p->op, "%s", ts_op_text(&f->tsop, false));
    std::snprintf(p->name, sizeof p->name, "%s", fv_record_name(f));
    p->coding = coding;
    p->level = level;
    p->versus = versus;
}

void set_var(ms_part *p, const fv_svar *s)
{
    std::memset(static_cast<void *>(p), 0, sizeof *p);
    p->type = MS_ST_variable;
    if (s->has_tsop) std::snprintf(p->op, sizeof p->op, "%s", ts_op_text(&s->tsop, false));
    std::snprintf(p->name, sizeof p->name, "%s", fv_record_name(s));
    // Zero could be read as a level, so the absence of a comparison level is set explicitly after
    // the clearing.
    p->versus = -1;
}

// The interaction's structure (factors with codings and operator bytes,
// continuous parts); levels are set per cell.
void iterm_desc(ms_eldesc *ed, const fv_iterm *it)
{
    ms_desc_clear(ed);
    ed->type = MS_TT_interaction;
    ed->nfacs = it->nfactor < MS_PARTS ? it->nfactor : MS_PARTS;
    int run_end = -1;
    for (int j = 0; j < ed->nfacs; ++j) {
        // A user contrast can span several factors: its width and number of vectors stand at its
        // first position. A width of 2 at position 1 sets run_end to 2, so the factors at 1 and 2
        // are both written with the user coding whatever their own coding is.
        if (it->ucw[j] > 0 && it->ucn[j] > 0) run_end = j + it->ucw[j] - 1;
        const int32_t coding = j <= run_end ? FVC_user : it->fvar[j]->coding;
        set_part(&ed->facs[j], it->fvar[j], coding, 0, -1);
        ed->atbar[j] = it->join[j];
        if (it->join[j]) ed->has_atbar = 1;
    }
    ed->nvars = it->ncont < MS_PARTS ? it->ncont : MS_PARTS;
    for (int c = 0; c < ed->nvars; ++c) set_var(&ed->vars[c], it->svar[c]);
}

// Writes names in step for all requested equations. The rows are stacked by equation, and `at`
// runs on across the terms; with B = 5 and E = 2, the text put at 3 goes to rows 3 and 8. The eqs
// vector is borrowed and must outlive this object.
struct names_out {
    KavuValue *v;
    int64_t B;      // rows per equation
    int64_t E;
    int64_t at = 0;
    const std::vector<std::string> *eqs;
    // Writes the text at row b of every equation.
    int put(const ms_eldesc *ed, std::vector<char> &buf)
    {
        buf[0] = '\0';
        if (int rc = ms_desc_format(ed, 2, 0, buf.data(), static_cast<int64_t>(buf.size()))) return rc;
        // B was counted before the names were written. A term that yields more names than counted
        // would run into the next equation's rows or past the end, so it stops here as an internal
        // error.
        if (at >= B) return err_report(9999);
        void **el = static_cast<void **>(v->data);
        const int32_t len = static_cast<int32_t>(std::strlen(buf.data()));
        for (int64_t e = 0; e < E; ++e) {
            const int64_t r = e * B + at;
            const std::string &q = (*eqs)[static_cast<size_t>(e)];
            // Elements are stored row by row: column 0 holds the equation and column 1 the element
            // text.
            if (kv_str_set(el, r * 2, q.c_str(), static_cast<int32_t>(q.size()))) return 950;
            if (kv_str_set(el, r * 2 + 1, buf.data(), len)) return 950;
        }
        ++at;
        return 0;
    }
};

// With _eqns among the factors, the equation already appears in the element text; eq_names uses
// this to blank the equation column for a single equation.
bool has_eqns(const fvlist *fv)
{
    for (int k = 0; k < fv->n_fvars; ++k)
        if (std::strcmp(fv_record_name(fv->fvars[k]), "_eqns") == 0) return true;
    return false;
}

// A stripe with no equation count is treated as one equation.
int stripe_neq(const ms_stripe *ms) { return ms->neq_fp > 0 ? ms->neq_fp : 1; }

// The equation texts of equations first .. end-1.
std::vector<std::string> eq_names(const ms_stripe *ms, int first, int end, const fvlist *fv, bool named)
{
    std::vector<std::string> out;
    const int neq = stripe_neq(ms);
    std::vector<char> name(MS_EQ_MAX + 1);
    for (int e = first; e < end; ++e) {
        std::string text;
        int f = 0, l = 0;
        // Equations count from 0 here but from 1 in ms_eq_range. The name is read off the
        // equation's first element.
        if (ms_eq_range(ms, e + 1, 1, &f, &l) == 0 && f < ms->nel) {
            name[0] = '\0';
            ms_element_eqname(ms, f, name.data());
            text = name.data();
        }
        // With more than one equation in the stripe the name is used in either mode; a single
        // equation is named just when named is set and it has a name.
        const bool use = named ? (neq > 1 || !text.empty()) : neq > 1;
        if (!use || (end - first == 1 && has_eqns(fv))) text.clear();
        // An entry is pushed even when the text is blank, because names_out indexes this vector by
        // equation.
        out.push_back(text);
    }
    return out;
}

// Rows of one term in the row names (contrast or margins mode).
int64_t term_rows(const fv_term *term, bool contrast_mode)
{
    if (term->kind == FVT_FACTOR)
        return contrast_op_nrows(static_cast<fv_fvar *>(term->record), contrast_mode, !contrast_mode);
    auto *it = static_cast<fv_iterm *>(term->record);
    // Margins under term tracking name every cell. Contrasts are named by
    // the rows of the Kronecker matrix, so their factors are always marked
    // and counted.
    if (!contrast_mode && fv_term_tracking()) return it->nrows;
    int64_t n = 1;
    bool passed = false;
    for (int j = 0; j < it->nfactor;) {
        if (it->ucw[j] > 0 && it->ucn[j] > 0) {
            // A user run contributes its number of vectors in place of the level counts of its
            // factors, and the loop then jumps over the whole run.
            n *= it->ucn[j];
            const int last = j + it->ucw[j] - 1;
            if (last < it->nfactor && it->join[last]) passed = true;
            j += it->ucw[j];
            continue;
        }
        // Once a joining operator has been passed, the factors to its right only condition and are
        // counted by level, not by contrast. A 3-level factor contrasted against its base @ a
        // 2-level factor with no exclusions gives 2 x 2 = 4 rows.
        n *= contrast_op_nrows(it->fvar[j], contrast_mode, !contrast_mode || passed);
        if (it->join[j]) passed = true;
        ++j;
    }
    return n;
}

// Names the levels that carry no exclusion flag, in level order. The flags must be those left by
// term_rows, or the number of names and the counted rows drift apart.
int factor_names(fv_fvar *f, ms_eldesc *ed, names_out &out, std::vector<char> &buf)
{
    ms_desc_clear(ed);
    ed->type = MS_TT_factor;
    ed->nfacs = 1;
    for (int j = 0; j < f->nlevels; ++j) {
        if (flag_at(f->omitted, j)) continue;
        // Polynomial and user rows are numbered from 1 by position; other codings show the level
        // value and the reference level it is compared with.
        if (polynomial_or_user(f->coding)) set_part(&ed->facs[0], f, f->coding, j + 1, -1);
        else set_part(&ed->facs[0], f, f->coding, f->levels[j], fvar_contrast_ref(f, j));
        if (int rc = out.put(ed, buf)) return rc;
    }
    return 0;
}

int iterm_names(fv_iterm *it, ms_eldesc *ed, names_out &out, std::vector<char> &buf)
{
    // The structure is the same for the whole term, so it is set once and the loop changes just
    // level and versus.
    iterm_desc(ed, it);
    for (int c = 0; c < it->nrows; ++c) {
        if (it->omit && it->omit[c]) continue;
        // Cells are stored with a fixed stride of FV_PARTS_MAX, whatever the number of factors in
        // the term.
        const int32_t *lv = it->levels + static_cast<size_t>(c) * FV_PARTS_MAX;
        const int32_t *li = it->level_index + static_cast<size_t>(c) * FV_PARTS_MAX;
        for (int j = 0; j < ed->nfacs;) {
            if (it->ucw[j] > 0 && it->ucn[j] > 0) {
                const int last = j + it->ucw[j] - 1;
                for (int q = j; q <= last && q < ed->nfacs; ++q) {
                    // The factors of a run share one contrast number, taken from the level index
                    // at the run's last position. If that index is 1, each of them is written as
                    // contrast 2.
                    ed->facs[q].level = li[last] + 1;
                    ed->facs[q].versus = -1;
                }
                j = last + 1;
                continue;
            }
            const fv_fvar *f = it->fvar[j];
            ed->facs[j].level = polynomial_or_user(f->coding) ? li[j] + 1 : lv[j];
            ed->facs[j].versus = polynomial_or_user(f->coding) ? -1 : fvar_contrast_ref(f, li[j]);
            ++j;
        }
        if (int rc = out.put(ed, buf)) return rc;
    }
    return 0;
}

// A string matrix of rows x 2, every element empty.
int string_shape(KavuValue *v, int64_t rows) { return contrast_value_shape(v, KV_STRING, rows, 2); }

// The comparison cells of a term: factor levels without the conditioning
// flag, or the interaction cells whose levels all lack it.
struct term_cells {
    // The number of cells also sets the column count of the comparison matrix: column j belongs to
    // cells[j], not to level j.
    int64_t n = 0;
    std::vector<int> cells;   // factor: level indices; interaction: cell numbers
};

term_cells cells_of(const fv_term *term)
{
    term_cells tc;
    if (term->kind == FVT_FACTOR) {
        const auto *f = static_cast<const fv_fvar *>(term->record);
        for (int j = 0; j < f->nlevels; ++j)
            if (!flag_at(f->ignore, j)) tc.cells.push_back(j);
    } else {
        const auto *it = static_cast<const fv_iterm *>(term->record);
        for (int c = 0; c < it->nrows; ++c) {
            const int32_t *li = it->level_index + static_cast<size_t>(c) * FV_PARTS_MAX;
            bool off = false;
            // A negative level index refers to no level, so it is tested before the flags are
            // read. One flagged level is enough to leave the whole cell out.
            for (int j = 0; j < it->nfactor && !off; ++j) off = li[j] >= 0 && flag_at(it->fvar[j]->ignore, li[j]);
            if (!off) tc.cells.push_back(c);
        }
    }
    tc.n = static_cast<int64_t>(tc.cells.size());
    return tc;
}

// The base cell's position among the term's cells (0 when none).
int64_t base_cell(const fv_term *term, const term_cells &tc)
{
    if (term->kind == FVT_FACTOR) {
        const auto *f = static_cast<const fv_fvar *>(term->record);
        // A factor without a base gives -1, which matches no cell, so the first cell becomes the
        // base. The same happens when the base level was left out for its conditioning flag.
        const int b = f->base_level >= 0 ? fvterm_level_lookup(f, f->base_level) : -1;
        for (int64_t j = 0; j < tc.n; ++j)
            if (tc.cells[static_cast<size_t>(j)] == b) return j;
        return 0;
    }
    const auto *it = static_cast<const fv_iterm *>(term->record);
    for (int64_t j = 0; j < tc.n; ++j) {
        const int32_t *li = it->level_index + static_cast<size_t>(tc.cells[static_cast<size_t>(j)]) * FV_PARTS_MAX;
        bool at = true;
        for (int k = 0; k < it->nfactor && at; ++k) {
            const fv_fvar *f = it->fvar[k];
            const int b = f->base_level >= 0 ? fvterm_level_lookup(f, f->base_level) : -1;
            // The base cell has each factor at its base; a factor with no base, or whose base is
            // not found, counts at index 0. With base indices 1 and none, the cell sought is (1,
            // 0).
            at = li[k] == (b >= 0 ? b : 0);
        }
        if (at) return j;
    }
    return 0;
}

// The same return code as a refused row count in contrast_count_rows, with a message that speaks
// of the term instead of the factor.
int one_level_refused()
{
    err_print("invalid pairwise comparison;\n");
    err_print("term with only one level not allowed\n");
    return 322;
}

// Sets the element record's levels to cell c (level) against cell v.
void cell_levels(ms_eldesc *ed, const fv_term *term, int c, int v)
{
    if (term->kind == FVT_FACTOR) {
        const auto *f = static_cast<const fv_fvar *>(term->record);
        set_part(&ed->facs[0], f, f->coding, f->levels[c], f->levels[v]);
        return;
    }
    const auto *it = static_cast<const fv_iterm *>(term->record);
    const int32_t *lc = it->levels + static_cast<size_t>(c) * FV_PARTS_MAX;
    const int32_t *lb = it->levels + static_cast<size_t>(v) * FV_PARTS_MAX;
    // An interaction changes just its levels here, because iterm_desc must already have filled in
    // names, codings and operators.
    for (int k = 0; k < ed->nfacs; ++k) {
        ed->facs[k].level = lc[k];
        ed->facs[k].versus = lb[k];
    }
}

// Looks at the contrast-exclusion flags, which are separate from the conditioning flags that
// cells_of has already applied.
bool cell_excluded(const fv_term *term, int c)
{
    if (term->kind == FVT_FACTOR) return flag_at(static_cast<const fv_fvar *>(term->record)->omitted, c);
    const auto *it = static_cast<const fv_iterm *>(term->record);
    return it->omit && it->omit[c];
}

}  // namespace

// Works in passes whose order matters: count the rows (which in contrast mode also sets the level
// flags), derive the cell flags from them, size the output, then write the names. The terms are
// walked in the same order when counting and when writing.
int contrast_build_all(const ms_stripe *ms, int first, int end, fvlist *fv, bool contrast_mode, bool named_eqs,
                       KavuValue *out)
{
    const std::vector<std::string> eqs = eq_names(ms, first, end, fv, named_eqs);
    int64_t B = 0;
    for (int t = 0; t < fv->n_terms; ++t) {
        const fv_term *term = fv->terms[t];
        // The kinds are checked before anything is written, so the naming loop can treat whatever
        // is not a factor as an interaction.
        if (term->kind != FVT_FACTOR && term->kind != FVT_ITERM) return err_report(9999);
        B += term_rows(term, contrast_mode);
    }
    // Must follow the counting loop, since the cell flags are built from the level flags that loop
    // may have set; iterm_names then reads the result.
    contrast_mark_excluded_cells(fv);
    const int64_t E = end - first;
    if (string_shape(out, E * B)) return 950;
    ms_desc_scope scope;
    if (!scope.p) return err_report(909);
    std::vector<char> buf(TEXT_CAP);
    names_out w{out, B, E, 0, &eqs};
    for (int t = 0; t < fv->n_terms; ++t) {
        const fv_term *term = fv->terms[t];
        const int rc = term->kind == FVT_FACTOR
                           ? factor_names(static_cast<fv_fvar *>(term->record), scope.p, w, buf)
                           : iterm_names(static_cast<fv_iterm *>(term->record), scope.p, w, buf);
        if (rc) return rc;
    }
    return 0;
}

// Takes two walks over the terms, one for the matrices and one for their names. Both go through
// the cell pairs in the same order, so a change to one loop has to be repeated in the other.
int contrast_pairwise_build_all(const ms_stripe *ms, int first, int end, fvlist *fv, bool versus_base,
                                KavuValue *mats, KavuValue *names)
{
    const int N = fv->n_terms;
    const int64_t E = end - first;
    if (contrast_value_shape(mats, KV_POINTER, static_cast<int64_t>(N) * E, 1)) return 950;
    std::vector<term_cells> cells;
    int64_t T = 0;
    for (int t = 0; t < N; ++t) {
        const fv_term *term = fv->terms[t];
        if (term->kind != FVT_FACTOR && term->kind != FVT_ITERM) return err_report(9999);
        cells.push_back(cells_of(term));
        const int64_t n = cells.back().n;
        if (n < 2) return one_level_refused();
        // A term with 4 cells gives 3 comparisons against the base, or 4 x 3 / 2 = 6 pairwise
        // ones.
        T += versus_base ? n - 1 : n * (n - 1) / 2;
    }
    int64_t total = 0;
    for (int t = 0; t < N; ++t) {
        const term_cells &tc = cells[static_cast<size_t>(t)];
        const int64_t n = tc.n;
        const int64_t b = base_cell(fv->terms[t], tc);
        int64_t rows;
        if (versus_base) {
            // As n is at least 2 here this gives n - 1 rows; the call also checks that the base
            // position lies within the cells.
            const int r = contrast_count_rows(static_cast<int32_t>(n), nullptr, static_cast<int32_t>(b), true);
            if (r < 0) return -r;
            rows = r;
        } else {
            rows = n * (n - 1) / 2;
            // The number of pairs grows with the square of n, so the limit is tested before the
            // matrix is allocated.
            if (rows > setting_matsize()) return err_report(908);
        }
        total += rows;
        // The names of all terms and equations share one matrix, so the running total times E must
        // fit the limit as well.
        if (total * E > setting_matsize()) return err_report(908);
        KavuValue *m = kv_new_matrix(KV_REAL, static_cast<uint64_t>(rows), static_cast<uint64_t>(n));
        if (!m) return 950;
        double *d = kv_real(m);
        for (int64_t k = 0; k < rows * n; ++k) d[k] = 0;
        int64_t r = 0;
        if (versus_base) {
            // With n = 3 and b = 0 the rows are (-1, 1, 0) and (-1, 0, 1).
            for (int64_t j = 0; j < n; ++j) {
                if (j == b) continue;
                d[r * n + b] = -1;
                d[r * n + j] = 1;
                ++r;
            }
        } else {
            // The earlier cell is subtracted from the later one: n = 3 gives (-1, 1, 0), (-1, 0,
            // 1) and (0, -1, 1).
            for (int64_t j = 0; j + 1 < n; ++j)
                for (int64_t k = j + 1; k < n; ++k) {
                    d[r * n + j] = -1;
                    d[r * n + k] = 1;
                    ++r;
                }
        }
        // The equations share this one matrix by reference; it is not copied for each.
        contrast_store_each_eq(mats, t, N, static_cast<int>(E), m);
    }
    // Passing false for named leaves the equation column blank when the stripe has a single
    // equation, even a named one.
    const std::vector<std::string> eqs = eq_names(ms, first, end, fv, false);
    if (string_shape(names, E * T)) return 950;
    ms_desc_scope scope;
    if (!scope.p) return err_report(909);
    std::vector<char> buf(TEXT_CAP);
    names_out w{names, T, E, 0, &eqs};
    for (int t = 0; t < N; ++t) {
        const fv_term *term = fv->terms[t];
        const term_cells &tc = cells[static_cast<size_t>(t)];
        ms_eldesc *ed = scope.p;
        if (term->kind == FVT_FACTOR) {
            ms_desc_clear(ed);
            ed->type = MS_TT_factor;
            ed->nfacs = 1;
        } else {
            iterm_desc(ed, static_cast<const fv_iterm *>(term->record));
        }
        const int64_t b = base_cell(term, tc);
        // Turns a position among the comparison cells into the level index or cell number that the
        // term's own arrays use.
        auto cell = [&](int64_t j) { return tc.cells[static_cast<size_t>(j)]; };
        if (versus_base) {
            for (int64_t j = 0; j < tc.n; ++j) {
                if (j == b || cell_excluded(term, cell(j))) continue;
                cell_levels(ed, term, cell(j), cell(b));
                if (int rc = w.put(ed, buf)) return rc;
            }
        } else {
            for (int64_t i = 0; i + 1 < tc.n; ++i)
                for (int64_t j = i + 1; j < tc.n; ++j) {
                    if (cell_excluded(term, cell(i)) || cell_excluded(term, cell(j))) continue;
                    // The later cell comes first and the earlier one is the versus side, matching
                    // the 1 and -1 of the pairwise matrix rows.
                    cell_levels(ed, term, cell(j), cell(i));
                    if (int rc = w.put(ed, buf)) return rc;
                }
        }
    }
    return 0;
}
