// The columns of a kernel command's standard-syntax context. A context
// works either on its own varlist (plain mode: column j is entry j) or on
// the design columns of its factor-variable list (virtual mode: column j is
// design column j); syn_fv_needs_columns chooses once, and every accessor
// follows the mode.
//
// Calling order in a command: parse, mark the sample, syn_fv_expand
// (optionally syn_add_constant_var before it, while the list is only
// parsed, and syn_fv_tsop_temps), then the accessors or syn_column_list.
#pragma once
#include <cstdint>

#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/syntax_ctx.h"

struct Dsablob;
struct gso_header;

// The context's list has factor-variable features ("/", factor, latent or
// interaction terms, o.-marked plain terms).
bool syn_has_fv_parts(const syntax_ctx *ctx);
// Decides the mode (virtual when keep or the list has such features);
// 0 or 171.
int syn_fv_needs_columns(syntax_ctx *ctx, bool keep);
// Expands the list over the sample (touse, weight: the marker and weight
// variables) or turns it into a plain varlist.
int syn_fv_expand(syntax_ctx *ctx, int touse, int weight, bool keep);
// Puts the sample marker in front of the columns as the constant.
int syn_add_constant_var(syntax_ctx *ctx);
// Replaces the operated variables by temporaries holding their values.
int syn_fv_tsop_temps(syntax_ctx *ctx);
// The list's plain variable terms as the varlist, refusing factor
// variables (101) and interactions (101); the list is then dropped.
int syn_vars_from_fvlist_checked(syntax_ctx *ctx, fvlist *fv);

double syn_value(const syntax_ctx *ctx, int j, int64_t obs);
double syn_value_ts(const syntax_ctx *ctx, int j, int64_t obs);
int syn_column_var(const syntax_ctx *ctx, int j);
int syn_column_var_any(const syntax_ctx *ctx, int j);
const char *syn_column_format(const syntax_ctx *ctx, int j);
double syn_column_total(const syntax_ctx *ctx, int j);
void syn_drop_column(syntax_ctx *ctx, int j);
int syn_note_omitted(syntax_ctx *ctx, int j, bool noisy, int *changed);
fvcol_list *syn_column_list(const syntax_ctx *ctx, int split);

// Texts of terms from..to-1 (to < 0: all) with a scratch buffer from the
// interpreter's stack; 9710 when none is left.
int fvlist_terms_text_scratch(const fvlist *fv, std::string *out, int from, int to);
int fvlist_terms_text_all(const fvlist *fv, std::string *out);

// Key variables of the group scans: the value of var at obs (a fixed
// string into buf, a strL as its cell and value, a number into out), and
// whether the value at obs differs from one fetched before (-1, 0 or 1 for
// strings, the strL order for strL, 1 or 0 for numbers).
void xaccum_key_get(char *buf, Dsablob **cell, gso_header **bytes, double *out, int64_t obs, int var, bool is_str,
                    bool is_strl);
int xaccum_key_differs(const char *text, char *spare, gso_header *strl, double x, int64_t obs, int var, bool is_str,
                       bool is_strl);
