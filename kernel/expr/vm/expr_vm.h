// The expression evaluator: one run of a compiled program for one
// observation, on three local stacks.
//
// Operators, data access, by-group values, missing(), the string cond() and
// the simplest numeric and string built-ins are computed in the loop
// itself.  Every other built-in is a call through the built-in handler
// table below: the loop hands the handler its frame, whose stack pointers
// address the top entries, and the handler takes its arguments and leaves
// its result as the instruction set says (the first argument is on top:
// f->n[0] is the first numeric argument, f->n[-1] the second, and likewise
// f->s[0], f->s[-1] for strings).  The power operator's handler (EOP_POW)
// is the one operator among them: its base is f->n[-1] and its exponent
// f->n[0], and the loop has already given "." for a missing operand; the
// loop likewise gives "." for a missing argument of exp, tan, asin, acos,
// lngamma, digamma, trigamma, normal and invnormal, and keeps a missing
// argument of trunc, before their handlers are called.
//
// String operands are read in place where they can be: a str# cell whose
// text ends inside the cell and a short literal are pushed as shared text
// values (releasing them does nothing) whose payload is the cell's or the
// literal's own bytes; handlers read them as any value and never keep or
// change an argument. A run's result is always its caller's own value,
// except for the consumers of expr_run_values, which are handed such a
// value as it is, for the length of their call.
//
// Only the evaluation entry points (expr_eval.h) call expr_run.
#pragma once
#include <atomic>
#include <cstdint>

#include "kernel/expr/vm/expr_ops.h"
#include "kernel/data/store/strval.h"

struct compiled_expr;

// Size of the text buffers into which built-ins that take plain text copy
// their first and second string argument (at most 2,047 bytes each).
constexpr int EXPR_TEXT_BUF = 2048;

// The run's state as a built-in handler sees it.
struct expr_frame {
    compiled_expr *e;           // the record (pool_id, observation fields, literals)
    int64_t obs;                // the observation being evaluated
    double *n;                  // top entry of N (one below the base when empty)
    strval *s;                  // top entry of S (one below the base when empty)
    char (*m)[EXPR_M_SLOT];     // top slot of M (one below the base when empty)
    char text1[EXPR_TEXT_BUF];  // plain-text copy of the first string argument
    char text2[EXPR_TEXT_BUF];  // plain-text copy of the second string argument
};

// A built-in's call: takes its arguments from the frame's stacks, leaves
// its result in their place, and returns 0, or the code that stops the run
// (1 when memory ran out, for instance when a string kernel returned no
// value).  operands points at the instruction's operand words.
using expr_builtin = int (*)(expr_frame *f, const int32_t *operands);

// The evaluator's process-wide state: the handler table, filled once by the
// built-in function table's installer, the call counter of the
// invokememoryerror() test hook and the saved results. The table is only
// read once `installed` is set (with release order, after the last row was
// written), so a thread that sees it set sees every handler.
struct expr_vm_state {
    expr_builtin builtins[EOP_MAX_CODE + 1] = {};
    std::atomic<bool> installed{false};
    int32_t memerror_count = 0;
    // The kernel's table of 21 saved results that _result(n) reads and
    // commands fill.
    double saved_results[21] = {};
};
extern expr_vm_state expr_vm;

// The handler of string(x) and string(x, fmt) (the operand word is the
// argument count): x rendered with the format while the decimal-comma
// setting is off, leading blanks dropped, at most 2,045 bytes; an invalid
// format gives "".
int expr_string_handler(expr_frame *f, const int32_t *operands);

// Sets the handler of opcode op; 198 for an opcode outside 1..634. Used by
// the installers, and by the registration of the areas above the language
// for the built-ins that read their stores (matrices, Kavu views, sersets,
// the Java bridge, the dataset's names): those register at start-up,
// before any evaluation, opcodes the filling leaves alone. Any other
// caller replaces a handler only after expr_builtins_ready (the filling
// would replace it otherwise), and not while threads evaluate.
int expr_builtin_register(int32_t op, expr_builtin fn);

// Defined beside the built-in function table (in the same source file as
// the table, so that linking the compiler links it): registers the handler
// of every built-in the table holds whose kernel the language has (the
// others are registered by their areas).  Called once, by
// expr_builtins_ready.
void expr_builtins_install();

// Fills the handler table unless that was done: exactly once in the
// process, whichever threads ask at the same time (those wait until the
// table is complete).
void expr_builtins_ready();

// The handler of opcode op (null when it has none), the table filled first
// when it is not yet. Safe on any thread.
inline expr_builtin expr_builtin_of(int32_t op)
{
    if (!expr_vm.installed.load(std::memory_order_acquire)) expr_builtins_ready();
    return expr_vm.builtins[op];
}

// Runs the program of e for observation obs: a numeric result goes to
// *numeric_out, a string result (or the value naming a result matrix) to
// *value_out.  Failures are recorded in e->stop_code (the first one wins);
// the result is then 0.0 (stop_gives_zero) or "." for a number, an empty
// short value for a string.  Either out pointer may be null when the
// caller does not want that kind.
void expr_run(compiled_expr *e, int64_t obs, double *numeric_out, strval *value_out);

// The consumer of a run over many observations (expr_run_values).
// before (may be null): 1 to evaluate the observation, 0 to pass over it,
// -1 to end the run there. take: the observation's result, a number (an
// infinity or NaN made ".") or a string value; a string is the consumer's
// to release with strval_free and is valid only until the next
// observation's run (copy what is kept). take returns false to end the
// run.
// records (may be null): the record of each observation of the run,
// records[obs - first], which the run may then read its cells from.
struct expr_value_sink {
    int (*before)(void *ctx, int64_t obs);
    bool (*take)(void *ctx, int64_t obs, double x, strval v);
    void *ctx;
    char *const *records = nullptr;
};

// Runs the program for observations first..last in order exactly as a call
// of expr_run per observation would (the same instructions in the same
// order), on one set of stacks, handing each result to sink.take. Stops at
// a failure (recorded in e->stop_code as expr_run records it; the failing
// observation's result is not handed on) and does not start on a record
// that failed before.
void expr_run_values(compiled_expr *e, int64_t first, int64_t last, const expr_value_sink &sink);

// The block evaluator for plain numeric programs (numeric literals,
// numeric variables, the arithmetic, comparison and logical operators,
// normal() and at most one random-number call, whose draws are made
// observation by observation):
// each instruction runs over a block of observations at a time, so the
// dispatch and the cell addresses are paid once per block rather than once
// per observation and value.  Results equal those of expr_run bit for bit.
//
// expr_block_depth: the program's deepest numeric stack when e is such a
// program with a numeric result, else 0 (use expr_run).
int expr_block_depth(const compiled_expr *e);
// Evaluates observations first .. first + count - 1 of such a program of
// stack depth depth; out[i] gets what expr_run would deliver for
// observation first + i, an infinity or NaN made "." (as the evaluation
// routines deliver results).  Never fails (none of its instructions can
// stop).
void expr_run_block(compiled_expr *e, int depth, int64_t first, int64_t count, double *out);

// The value of a numeric cell of the current dataset, converted from its
// storage type with the missing-value rules of the evaluator: extended
// missing values of every width keep their letter, the single-missing
// types give ".", and string types give ".".
double expr_cell_number(int v, int64_t obs);

// Helpers for handlers of numeric built-ins with k arguments: the
// arguments in source order are f->n[0], f->n[-1], ... f->n[-(k-1)]; the
// result replaces the deepest one.
inline void expr_frame_num_result(expr_frame *f, int k, double r)
{
    if (k == 0) {
        *++f->n = r;
    } else {
        f->n -= k - 1;
        *f->n = r;
    }
}
