// What the error messages, the error command and the option lookups need
// from subsystems that are not built yet: the matsize setting, the
// standard-syntax parser's by-group count, its "=exp" element and numlist
// reader, syntax words, the weight note and the varlist parser. Each
// routine here answers as its subsystem does when the object is absent
// (matsize at its default, no by-group replay, no variables); the "=exp"
// element takes numeric literals itself and hands every other expression
// to the expression compiler.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/interp/parse_ctx.h"
#include "kernel/matrix/syntax_ctx.h"

// ---- settings ------------------------------------------------------------
int setting_matsize();   // rows and columns a kernel matrix may have
int setting_maxvar();    // the ceiling on the number of variables

// ---- dataset store -------------------------------------------------------
uint64_t data_k_max();   // K_max of the current store
uint64_t data_n_max();   // _N_max of the current store

// ---- standard syntax ---------------------------------------
int syntax_by_count();   // non-zero while a kernel command is replayed over by groups

// True for an empty name and for "with", "using", "if", "in", "%", "=", ",".
bool name_is_syntax_word(const char *name);

// Reads a numlist of min..max numbers up to the stop token; the count, or a
// negative return code after numlist_error printed its message.
constexpr int NUMLIST_MISSING_OK = 0x40;
int numlist_parse_tokens(parse_ctx *tok, double out[], int min_count, int max_count, int flags, double low,
                         double high, const char *stop);

// Weight kind of a context still unset: it becomes kind, with the note
// "(<kind> weights assumed)" when a weight was typed without its kind.
int wgt_note_assumed(syntax_ctx *ctx, int kind);

// Expands the current varlist word into variable numbers appended to out
// (count: how many); 0 or a return code after its message.
int varlist_expand_word(parse_ctx *tok, std::vector<int32_t> *out, int *count, int flags);

// ---- standard-syntax parser and expressions ------------------------------
// Parses the rest of the command line into the syntax context; 0 or a
// return code after its message.
int syntax_parse(parse_ctx *ctx, syntax_ctx *sc);

// Evaluates a compiled numeric expression at one observation; an error or a
// NaN gives the missing value ".".
double expr_eval_obs(syntax_ctx *sc, compiled_expr *e, int64_t obs);
