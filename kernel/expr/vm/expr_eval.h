// Evaluation entry points: the only way commands run a compiled
// expression.  Each fills the record's observation fields for the window
// that applies, runs the evaluator loop, turns an infinite or NaN number
// into "." and reports the record's stop code.
//
// Per-observation entries may run on several threads at once when each
// thread has its own byte copy of the record whose
// pool_id names that thread's string pool, and only when the record's
// parallel_safe flag is set; expr_eval_obs_range does exactly that.
#pragma once
#include <cstdint>

#include "kernel/data/store/strval.h"

struct compiled_expr;
struct syntax_ctx;

// Smallest buffer expr_eval_string writes into.
constexpr int EXPR_STRING_BUF = 2046;

// The entries that take a syntax context (expr_eval_obs_rc, expr_eval_obs,
// expr_eval_window, expr_eval_obs_range) read its in range; they are
// defined beside the context, in kernel/interp/parse/syntax_eval.cpp.
//
// A number for one observation of a command's range: range_first and
// range_last come from the command range of sc (the by-group window when sc
// is null), group_first and group_last from the by-group window.  A record
// that failed before is not run: *number_out is then 0.0 (stop_gives_zero)
// or ".".  Returns the record's stop code.
int expr_eval_obs_rc(syntax_ctx *sc, compiled_expr *e, int64_t obs, double *number_out);
// The same without the check of an earlier failure; returns the number.
double expr_eval_obs(syntax_ctx *sc, compiled_expr *e, int64_t obs);
// Runs with the observation fields as they stand; returns the number.
double expr_eval_scalar(compiled_expr *e, int64_t obs);
// A string value (or the value naming a result matrix) for obs, the
// observation fields filled from the by-group range and window.  A record
// that failed before gives an empty value without running.  Returns the
// stop code; *value_out belongs to the caller (strval_free with the
// record's pool_id).
int expr_eval_value(compiled_expr *e, int64_t obs, strval *value_out);
// The observation fields of e filled as expr_eval_obs_rc (sc given) or
// expr_eval_value (sc null) fill them before each run, for a loop of
// expr_eval_scalar or expr_eval_value_at calls over one command's
// observations (and for the byte copies a parallel loop makes of e).
void expr_eval_window(syntax_ctx *sc, compiled_expr *e);
// expr_eval_obs_rc with the observation fields as they stand.
int expr_eval_obs_at(compiled_expr *e, int64_t obs, double *number_out);
// expr_eval_value with the observation fields as they stand.
int expr_eval_value_at(compiled_expr *e, int64_t obs, strval *value_out);
// Evaluates observations first..last in order with the observation fields
// as they stand, as a loop of expr_eval_obs_at or expr_eval_value_at calls
// would, handing each result to the sink (expr_vm.h: expr_run_values).
struct expr_value_sink;
void expr_eval_values(compiled_expr *e, int64_t first, int64_t last, const expr_value_sink &sink);
// The result's text copied into buffer (at least EXPR_STRING_BUF bytes; at
// most 2,045 bytes of text and a NUL) and the result released.  Returns
// the record's stop code, so that a failed evaluation is reported as its
// code rather than taken for an empty text (the buffer then holds "").
int expr_eval_string(compiled_expr *e, int64_t obs, char *buffer);
// The return code a command gives for an evaluation that stopped with
// stop (a record's stop code, 0 for none): a failure of the string store
// (1 no memory, 2 no temporary disk, 3 an I/O error, the others internal;
// also as the return codes 950, 699 and 691) is reported with the store's
// message and becomes 950, 699, 691 or 9377; a 1 while Break is pending
// is the Break, and every other code (already reported) passes unchanged.
int expr_stop_error(int stop);
// Matrix expressions are evaluated by expr_eval_matrix
// (kernel/matrix/ops/expr_matrix_ops.h).

// Evaluates e for every observation first..last of the command range into
// out[0 .. last-first], on up to `threads` threads when the record is
// parallel_safe and the range is large enough, otherwise on this thread.
// Every thread evaluates its own borrowed copy of e with its own string
// pool, each over a contiguous chunk, so the results are those of one
// thread.  Returns the stop code of the first failing observation (also
// left in e->stop_code), or 0.
int expr_eval_obs_range(syntax_ctx *sc, compiled_expr *e, int64_t first, int64_t last, double *out,
                        int threads);
// The same with the command's in range range_first..range_last given
// (command set) or the by-group window (command clear) in place of sc.
int expr_eval_obs_range_in(bool command, int64_t range_first, int64_t range_last, compiled_expr *e,
                           int64_t first, int64_t last, double *out, int threads);

// A byte copy of e for the thread running now, taking its temporary
// strings from that thread's pool (none past the pools there are); null
// when memory runs out. The copy owns no literals: release it with
// expr_thread_copy_free.
compiled_expr *expr_thread_copy(const compiled_expr *e);
void expr_thread_copy_free(compiled_expr *copy);
