// What the error messages, the error command and the option lookups need
// from subsystems that are not built yet: the matsize setting, the
// standard-syntax parser's by-group count and numlist reader and the
// weight note. Each routine here answers as its subsystem does when the
// object is absent (matsize at its default, no by-group replay).
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/expr/expr_eval.h"
#include "kernel/interp/parse_ctx.h"
#include "kernel/interp/varlist_parse.h"
#include "kernel/matrix/std_syntax.h"
#include "kernel/matrix/syntax_ctx.h"

// ---- settings ------------------------------------------------------------
int setting_matsize();   // rows and columns a kernel matrix may have
int setting_maxvar();    // the ceiling on the number of variables

// ---- dataset store -------------------------------------------------------
uint64_t data_k_max();   // K_max of the current store
uint64_t data_n_max();   // _N_max of the current store

// ---- standard syntax ---------------------------------------

// The numlist readers (numlist_parse_tokens and its flags).
#include "kernel/matrix/numlist.h"

// Weight kind of a context still unset: it becomes kind, with the note
// "(<kind> weights assumed)" when a weight was typed without its kind.
int wgt_note_assumed(syntax_ctx *ctx, int kind);
