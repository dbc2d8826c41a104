// Variables named by macros, matrix elements read with bounds, and the
// count of the moment walk; see gllamm.h.
#include <cstdio>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/multilevel/gllamm.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/output/text/disp.h"

std::string gllamm_macro_text(const char *name)
{
    const char *v = mac_value(name);
    return v ? std::string(v) : std::string();
}

int gllamm_global_missing(const char *name)
{
    // The text is taken whole: a text too long for a variable name gets the
    // lookup's own message rather than being cut.
    const std::string text = gllamm_macro_text(name);
    if (text.empty()) {
        interp.output_level = 3;
        disp_text(("Global macro " + std::string(name) + " missing").c_str());
        return -198;
    }
    return varname_lookup(text.c_str(), 1, !interp.varabbrev, dsa_sys.mirror.nam,
                          static_cast<int>(dsa_sys.mirror.K));
}

int gllamm_macro_var_n(const char *stem, int a, int b, int c)
{
    std::string name = stem;
    for (int x : {a, b, c})
        if (x >= 0) name += std::to_string(x);
    return gllamm_global_missing(name.c_str());
}

double gllamm_mat_at(const matrix_handle *h, int64_t row, int64_t col)
{
    if (!h || !h->payload || row < 1 || col < 1 || row > h->rows || col > h->cols) return 0x1p1023;
    return mat_el(h, static_cast<int32_t>(row - 1), static_cast<int32_t>(col - 1));
}

int32_t gllamm_mat_int(const matrix_handle *h, int64_t row, int64_t col)
{
    return sf_round_to_int(gllamm_mat_at(h, row, col));
}

int64_t gllamm_moment_count(int64_t n, int64_t tprf)
{
    // Latent variable k contributes its mean and the pairs (j, k) for
    // j = k .. tprf - 1, at least (k, k): 1 + max(1, tprf - k) entries.
    if (n <= 1) return 0;
    const int64_t last = n - 1;
    int64_t count = 0;
    // Those k below tprf - 1 have tprf - k pairs; the others one.
    const int64_t wide = tprf - 2 < last ? tprf - 2 : last;  // k = 1 .. wide have tprf - k >= 2
    if (wide >= 1) count += wide + (wide * (2 * tprf - wide - 1)) / 2;
    const int64_t narrow = last - (wide > 0 ? wide : 0);
    count += 2 * narrow;
    if (count > 2147483647) return -1;
    return count;
}

std::vector<std::string> gllamm_words(const char *text)
{
    std::vector<std::string> words;
    std::string copy = text ? text : "";
    parse_ctx pc;
    parse_ctx_point(&pc, copy.data());
    for (;;) {
        const char *w = tok_next(&pc, TOK_SEP_COMMAND);
        if (!*w) break;
        words.emplace_back(w);
    }
    return words;
}
