// The grouping of design columns for the cross-product engine, the
// summary of a list that _fvsum prints, and the note on a column without
// observations.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

// Sorts design columns into eleven groups for the cross-product engine, and prints a list's
// counts, terms and columns. The ordering writes 1-based column numbers into table group by group
// and leaves each group's size in counts, so table can be walked with counts alone. The printing
// goes through put and line_end, which set interp.output_level before each piece of text, so the
// level left behind is that of the last piece. Terms are listed in every state, columns only in
// state 5.
int fvlist_column_order(const fvlist *fv, bool with_cons, bool cons_last, int from, int32_t *table, int ncols,
                        int32_t *counts)
{
    constexpr int GROUPS = 11;
    for (int g = 0; g < GROUPS; ++g) counts[g] = 0;
    // Omission is tested first, so an omitted interaction lands in group 10 whatever its factors
    // are. An interaction of two factors and one or more continuous variables gets 2 + 1 = 3;
    // columns of other terms, or without a term, get 0.
    auto group_of = [&](int j) {
        const fv_ivar *col = fv->ivars[j];
        if (col->omitted) return 10;
        if (col->term && col->term->kind == FVT_ITERM) {
            const auto *it = static_cast<const fv_iterm *>(col->term->record);
            return it->nfactor + (it->ncont > 0 ? 1 : 0);
        }
        return 0;
    };
    int k = 0;
    // With from 0, ncols 3, a leading constant and the columns two-factor interaction, plain
    // variable, omitted, table becomes 4, 2, 1, 3 and counts holds 2 for group 0 and 1 for groups
    // 2 and 10. The constant is numbered ncols + 1 and counts towards the group it is written in.
    for (int g = 0; g < GROUPS; ++g) {
        const int start = k;
        if (g == 0 && with_cons && !cons_last) table[k++] = ncols + 1;
        for (int j = from; j < ncols && j < fv->n_ivars; ++j)
            if (group_of(j) == g) table[k++] = j + 1;
        if (g == 10 && with_cons && cons_last) table[k++] = ncols + 1;
        counts[g] = k - start;
    }
    return 0;
}

namespace {

constexpr uint8_t RESULT = 0, TEXT = 1, COMMAND = 4;

void put(uint8_t level, const std::string &text)
{
    interp.output_level = level;
    disp_text(text.c_str());
}

void line_end()
{
    interp.output_level = TEXT;
    disp_text_mode("\n", 1);
}

std::string g9(double x) { return dfmt_number("%9.0g", x, 0); }

std::string f9(double x) { return dfmt_number("%9.0f", x, 0); }

std::string field(const char *name)
{
    char b[32];
    std::snprintf(b, sizeof b, "  %-8s = ", name);
    return b;
}

}  // namespace

int fvlist_summary(const fvlist *fv, std::string *buf, size_t cap)
{
    char n[32];
    std::snprintf(n, sizeof n, "%9" PRId64, fv->n_obs);
    put(TEXT, "No. of observations       = ");
    put(RESULT, n);
    line_end();
    put(TEXT, "Sum of weights            = ");
    put(RESULT, g9(fv->sum_weights));
    line_end();
    const struct {
        const char *label;
        int32_t value;
    } counts[] = {{"No. of terms              = ", fv->n_terms},
                  {"No. of variables          = ", fv->n_variable_terms},
                  {"No. of factor variables   = ", fv->n_factor_terms},
                  {"No. of interaction terms  = ", fv->n_iterms},
                  {"No. of implied variables  = ", fv->n_ivars},
                  {"No. of bound lists        = ", fv->n_bound_lists}};
    for (const auto &c : counts) {
        put(TEXT, c.label);
        put(RESULT, f9(c.value));
        line_end();
    }
    for (int i = 0; i < fv->n_terms; ++i) {
        put(TEXT, "Term " + std::to_string(i + 1) + ":");
        line_end();
        put(TEXT, field("spec"));
        buf->clear();
        // buf is scratch space, cleared for each term; a failure here ends the listing with the
        // earlier lines already shown.
        if (int rc = fvterm_text(fv->terms[i], buf, cap)) return rc;
        put(COMMAND, *buf);
        line_end();
    }
    if (fv->state != 5) return 0;
    for (int j = 0; j < fv->n_ivars; ++j) {
        const fv_ivar *col = fv->ivars[j];
        put(TEXT, "IVar " + std::to_string(j + 1) + ":");
        line_end();
        put(TEXT, field("omit"));
        put(RESULT, col->omitted ? "yes" : "no");
        line_end();
        put(TEXT, field("id"));
        std::string name;
        fvcol_name(col, &name, cap, true, true);
        put(RESULT, name);
        line_end();
        const fv_term *t = col->term;
        // A column without a term takes the latent path, which prints nothing beyond omit and id
        // and keeps t->record from being read through null.
        switch (t ? t->kind : FVT_LATENT) {
        case FVT_VAR:
            put(TEXT, field("mean"));
            put(RESULT, g9(static_cast<const fv_svar *>(t->record)->mean));
            line_end();
            break;
        case FVT_FACTOR: {
            const auto *f = static_cast<const fv_fvar *>(t->record);
            // The level indexes the per-level arrays, so a level outside 0 to nlevels - 1, or an
            // absent array, prints 0x1p1023 instead of reading out of bounds.
            const bool known = col->level >= 0 && col->level < f->nlevels;
            put(TEXT, field("mean"));
            put(RESULT, g9(known && f->means ? f->means[col->level] : 0x1p1023));
            line_end();
            put(TEXT, field("sumw"));
            put(RESULT, g9(known && f->freq ? f->freq[col->level] : 0x1p1023));
            line_end();
            break;
        }
        case FVT_ITERM: {
            const auto *it = static_cast<const fv_iterm *>(t->record);
            const bool known = col->level >= 0 && col->level < it->nrows;
            put(TEXT, field("mean"));
            put(RESULT, g9(known && it->row_sum ? it->row_sum[col->level] : 0x1p1023));
            line_end();
            put(TEXT, field("sumw"));
            put(RESULT, g9(known && it->row_freq ? it->row_freq[col->level] : 0x1p1023));
            line_end();
            break;
        }
        default: break;
        }
        if (interp.output_level >= interp.quiet_level) disp_flush();
    }
    return 0;
}

void fv_note_no_obs(const char *name)
{
    interp.output_level = TEXT;
    disp_set_style();
    disp_text_mode("{p 0 6 2}", 1);
    disp_text((std::string("note: ") + name + " identifies no observations in the sample").c_str());
    disp_text_mode("{p_end}\n", 1);
}
