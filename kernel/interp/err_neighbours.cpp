// Neighbouring services of the error messages and the option lookups, as
// far as those subsystems are not built yet. Each answers as its subsystem
// does when the object it reads is absent.
#include "kernel/interp/err_neighbours.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/dsa_store.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/kernel_startup.h"
#include "kernel/interp/names.h"
#include "kernel/output/disp.h"
#include "kernel/output/numfmt.h"

// ---- settings: `set matsize` is not built, so its default is in force ------
int setting_matsize() { return 400; }
int setting_maxvar() { return ksettings.maxvar; }

// ---- dataset store --------------------------------------------------------
// Without a current store the limits of a new store apply.
uint64_t data_k_max() { return dsa_sys.cur ? dsa_sys.cur->K_max : dsa_store{}.K_max; }
uint64_t data_n_max() { return dsa_sys.cur ? dsa_sys.cur->_N_max : dsa_store{}._N_max; }

// ---- standard syntax: later by-groups replay the first group's parse ------
int syntax_by_count() { return interp.by_phase == 2; }

// The numlist reader of the standard-syntax parser reads numbers, ranges
// and steps; until it is built this reads lists of single numbers (blanks
// or commas between them), the part of the numlist form that needs no
// range arithmetic, and refuses the rest as an invalid numlist.
int numlist_parse_tokens(parse_ctx *tok, double out[], int min_count, int max_count, int flags, double low,
                         double high, const char *stop)
{
    int n = 0;
    for (;;) {
        const char *t = tok_next(tok, " ,()");
        if (std::strcmp(t, ",") == 0) continue;
        if (!*t || std::strcmp(t, stop) == 0) break;
        double v;
        if (num_text_to_double_opt(t, &v, true)) return -numlist_error(121, false);
        if (!(v < 0x1p1023) && !(flags & NUMLIST_MISSING_OK)) return -numlist_error(127, false);
        if (v < low || v > high) return -numlist_error(125, false);
        if (n >= max_count) return -numlist_error(123, false);
        out[n++] = v;
    }
    if (n < min_count) return -numlist_error(122, false);
    return n;
}

int wgt_note_assumed(syntax_ctx *ctx, int kind)
{
    if (ctx->weight_kind != 0) return 0;
    ctx->weight_kind = kind;
    if (ctx->has_weight && ctx->weight_typed == 0) {
        const char *name = kind == 1 ? "analytic" : kind == 2 ? "frequency" : kind == 8 ? "importance" : "sampling";
        std::string note = std::string("(") + name + " weights assumed)\n";
        interp.output_level = 1;
        disp_text(note.c_str());
    }
    return 0;
}
