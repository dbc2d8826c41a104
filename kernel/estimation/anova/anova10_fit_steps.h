// Steps of the version-10 fits that _anova10 and _manova10 share: the
// term-language token reader, cell reads, the Break poll, the e(sample)
// marks and the design column of an observation in one term.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace anova10_steps {

// The separators of the term language; "~" is not one, so that a name may
// be a "~" pattern.
constexpr char SEPS[] = " \\\"'`:;,<>/?!@|#$%^&*()-+=[]{}";

inline parse_ctx *tok() { return &interp.parse; }

// The words that end a term list.
inline bool list_end(const std::string &t)
{
    return t.empty() || t == "[" || t == "with" || t == "using" || t == "if" || t == "in" || t == "%" || t == "=" ||
           t == ",";
}

// The next word of the line; *before the position it starts at.
inline std::string next(char **before)
{
    *before = tok()->position;
    const char *t = tok_next(tok(), SEPS);
    return t ? t : "";
}

inline double cell(int v, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, (uint64_t)obs));
}

inline bool broke()
{
    return interp_poll_break(winpoll.pollrate[0]) != 0;
}

inline void mark_sample(int esv, int64_t obs, bool on)
{
    dsa_store *ds = dsa_sys.cur;
    switch (ds->typ[esv - 1]) {
    case ST_BYTE: dsa_store_val(ds, esv, (uint64_t)obs, (int8_t)on); break;
    case ST_INT: dsa_store_val(ds, esv, (uint64_t)obs, (int16_t)on); break;
    case ST_LONG: dsa_store_val(ds, esv, (uint64_t)obs, (int32_t)on); break;
    case ST_FLOAT: dsa_store_val(ds, esv, (uint64_t)obs, on ? 1.0f : 0.0f); break;
    case ST_DOUBLE: dsa_store_val(ds, esv, (uint64_t)obs, on ? 1.0 : 0.0); break;
    default: break;
    }
}

// The design column of observation i in term t of m: the cell of its
// level codes (continuous variables give the missing code and multiply
// *cont), made by add(vals) when the term has no such cell yet (*added
// then set). add returns the new column or minus a code.
template <class Add>
int32_t obs_cell(const anova10_model *m, int32_t t, int64_t i, double *cont, bool *added, Add add)
{
    const int nv = anova10_term_nv(m, t);
    float vals[ANOVA_MAX_VARS];
    const float fmiss = anova_missing_f32();
    double x = 1;
    for (int j = 0; j < nv; ++j) {
        const int32_t pos = anova10_term_pos(m, t, j);
        const double v = cell(m->vars[(size_t)pos], i);
        if (m->kinds[(size_t)pos] == 1) {
            vals[j] = fmiss;
            x *= v;
        } else {
            vals[j] = (float)v;
        }
    }
    *cont = x;
    *added = false;
    const int32_t nc = anova10_term_ncells(m, t);
    for (int32_t c = 0; c < nc; ++c) {
        bool same = true;
        for (int j = 0; j < nv && same; ++j) same = anova10_cell_value(m, t, c, j) == vals[j];
        if (same) return anova10_cell_col(m, t, c);
    }
    *added = true;
    return add(vals);
}

}  // namespace anova10_steps
