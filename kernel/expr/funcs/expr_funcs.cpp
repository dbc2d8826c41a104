// Function calls: table lookups, argument counts and kinds, the names
// handled one by one, and the safety flags a call clears.
#include "kernel/expr/funcs/expr_funcs.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "kernel/expr/funcs/expr_functable.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/interp/core/interp_state.h"

namespace {

// Flags only ever go down here: EXPR_CLEARS_NONE leaves both as they are, every other value drops
// parallel_safe, and only EXPR_CLEARS_BOTH also drops one_pass_safe. An expression holding one
// unsafe call therefore stays marked, whatever harmless calls are compiled after it. The callers
// run this once per call, mostly after the arguments have compiled and passed their kind checks.
void clear_flags(compiled_expr *e, uint8_t clears)
{
    if (clears == EXPR_CLEARS_NONE) return;
    e->parallel_safe = 0;
    if (clears == EXPR_CLEARS_BOTH) e->one_pass_safe = 0;
}

// Reached when no table and no special case claimed the name. The message is assembled first, so
// the user sees the name as typed, followed by (), before the error code 133 is returned.
int unknown_function(const char *name)
{
    std::string msg = "unknown function ";
    msg += name;
    msg += "()\n";
    expr_error_text(msg.c_str());
    return expr_unwind(133);
}

// Counts the arguments of [first, end) without compiling them.
int count_args(const char *first, const char *end, int *count)
{
    // The 0 asks for counting only. Callers depend on this pass to reject a wrong count, or to
    // choose a form, before any instruction of the arguments has been added to the expression.
    return expr_compile_args(first, end, 0, count);
}

// Compiles the arguments, last to first (the first ends on top).
int compile_args(const char *first, const char *end)
{
    // The count is thrown away because callers have already obtained it from count_args and tested
    // it.
    int n;
    return expr_compile_args(first, end, 1, &n);
}

// Pops the arguments in source order, each of its own kind.
int pop_kinds(const int *kinds, int n)
{
    // kinds[0] is checked against the top of the type stack. That is the first argument, because
    // compile_args leaves it there. The first mismatch ends the loop and its error code goes back
    // to the caller.
    for (int i = 0; i < n; ++i)
        if (int rc = expr_pop_types(kinds[i], 1)) return rc;
    return 0;
}

// Saves and restores the name-resolution switches around argument
// compilation.
struct name_switches {
    // The member initialisers take the copies at construction, so the object has to be declared
    // before either switch is changed. Declared later, it would save the changed values and put
    // those back.
    uint8_t variable_mode = expr_cs.variable_mode;
    uint8_t names_restricted = expr_cs.names_restricted;
    // Runs on every way out of the enclosing function, early error returns included, so a failed
    // call cannot leave its restrictions in force for the names compiled next.
    ~name_switches()
    {
        expr_cs.variable_mode = variable_mode;
        expr_cs.names_restricted = names_restricted;
    }
};

// One fixed-count table row.
int call_row(compiled_expr *e, const expr_func_row *r, const char *first, const char *end)
{
    // Picks between two ways of compiling the arguments; the type check, the flags and the
    // instruction that follow are the same for both.
    if (r->count == 1) {
        // The whole bracketed text is one expression, so a comma inside it
        // fails as that expression's error.
        if (int rc = expr_parse(first, end)) return rc;
    } else {
        // Rows with no arguments or with two and more come here. The count must match exactly,
        // otherwise error 198 is raised before any code is added.
        int n;
        if (int rc = count_args(first, end, &n)) return rc;
        if (n != r->count) return expr_throw(198);
        if (n > 0)
            if (int rc = compile_args(first, end)) return rc;
    }
    // A row has one kind for all its arguments, so a single pop of r->count entries checks them
    // together. Functions that mix kinds cannot be described by such a row and go through
    // pop_kinds or a kinds string instead.
    if (r->count > 0)
        if (int rc = expr_pop_types(r->kind, r->count)) return rc;
    clear_flags(e, r->clears);
    // The operand is -1 because the opcode alone implies the number of arguments. Forms with a
    // varying number pass the count here.
    return expr_emit(r->opcode, -1, r->result);
}

// These rows use the shared row type with other meanings: count is the fewest arguments, kind the
// most (255 for no upper limit), result the kind every argument must have, and fourth the kind of
// the value returned. With count 2 and kind 255, one argument gives error 198 while 40 pass the
// test. Reading result as the return type, as call_row does, would be wrong here.
int call_variadic(compiled_expr *e, const expr_func_row *r, const char *first, const char *end)
{
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    if (n < r->count || (r->kind != 255 && n > r->kind)) return expr_throw(198);
    if (int rc = compile_args(first, end)) return rc;
    if (int rc = expr_pop_types(r->result, n)) return rc;
    clear_flags(e, r->clears);
    // n travels as the operand, since the opcode serves every count and the number of values to
    // take is known only from the call.
    return expr_emit(r->opcode, n, r->fourth);
}

// One matrix goes in and one number comes out. The name switches are narrowed while the argument
// compiles, and the matrix may be given directly or as a string holding its name.
int call_matscalar(compiled_expr *e, const expr_func_row *r, const char *first, const char *end)
{
    name_switches saved;
    expr_cs.variable_mode = 0;
    expr_cs.names_restricted = 1;
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    if (n != 1) return expr_throw(198);
    if (int rc = compile_args(first, end)) return rc;
    // Must come before the pop: it turns a string on top of the stack into the matrix of that
    // name, and the ET_MAT check on the next line would reject a string left unconverted.
    if (int rc = expr_string_to_matrix()) return rc;
    if (int rc = expr_pop_types(ET_MAT, 1)) return rc;
    clear_flags(e, EXPR_CLEARS_BOTH);
    return expr_emit(r->opcode, -1, ET_NUM);
}

// Matrix-valued functions. Unlike call_matscalar, this does no conversion from a string name and
// leaves the name switches alone, so each argument must already have the row's kind.
int call_matmatrix(compiled_expr *e, const expr_func_row *r, const char *first, const char *end)
{
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    if (n != r->count) return expr_throw(198);
    if (int rc = compile_args(first, end)) return rc;
    if (int rc = expr_pop_types(r->kind, n)) return rc;
    clear_flags(e, EXPR_CLEARS_BOTH);
    // Set because the result is itself a matrix. The other calls here that emit an instruction
    // with a matrix result, sweep() and get(), set it too.
    e->needs_matrix_work = 1;
    return expr_emit(r->opcode, -1, ET_MAT);
}

// A call whose first argument is a matrix or a matrix name given as a
// string (m/s), then the given kinds; restricted: names compiled with
// variable mode off and restricted to scalars and matrices.
int call_matrix_first(compiled_expr *e, const char *first, const char *end, const int *rest, int nrest, int op,
                      uint8_t clears, bool restricted)
{
    // Saved even when restricted is false; in that case the destructor merely writes back what was
    // there.
    name_switches saved;
    if (restricted) {
        expr_cs.variable_mode = 0;
        expr_cs.names_restricted = 1;
    }
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    // nrest leaves out the leading matrix. For el(), which passes two numeric kinds, nrest is 2
    // and exactly three arguments are accepted.
    if (n != nrest + 1) return expr_throw(198);
    if (int rc = compile_args(first, end)) return rc;
    // Works on the top of the stack, which is the first argument only because the arguments were
    // compiled last to first. It has to run before anything is popped; after a pop it would look
    // at the second argument.
    if (int rc = expr_string_to_matrix()) return rc;
    if (int rc = expr_pop_types(ET_MAT, 1)) return rc;
    if (int rc = pop_kinds(rest, nrest)) return rc;
    clear_flags(e, clears);
    return expr_emit(op, -1, ET_NUM);
}

// A call of fixed kinds with the name switches restricted.
int call_fixed_restricted(compiled_expr *e, const char *first, const char *end, const int *kinds, int nkinds, int op)
{
    name_switches saved;
    expr_cs.variable_mode = 0;
    expr_cs.names_restricted = 1;
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    if (n != nkinds) return expr_throw(198);
    if (int rc = compile_args(first, end)) return rc;
    if (int rc = pop_kinds(kinds, n)) return rc;
    return expr_emit(op, -1, ET_NUM);
}

// nullmat(name) and get(name): the text inside the parentheses, at most
// 128 characters, taken literally as a matrix name.
int call_matrix_literal(compiled_expr *e, const char *first, const char *end, bool get)
{
    // Assumes first points at the opening parenthesis and end just past the closing one, and steps
    // inside both. Only spaces are trimmed, at the two ends; a space in the middle stays part of
    // the name.
    const char *a = first + 1, *b = end - 1;
    while (a < b && *a == ' ') ++a;
    while (b > a && b[-1] == ' ') --b;
    // Measured after trimming, so surrounding spaces do not count towards the limit.
    if (b - a > 128) return expr_throw(198);
    const std::string text(a, static_cast<size_t>(b - a));
    // The text is never parsed as an expression. It is pushed as a string constant and then
    // converted by the same step that serves string arguments elsewhere, which is why the name
    // needs no quotes.
    if (int rc = expr_push_text(e, text.c_str())) return rc;
    if (int rc = expr_string_to_matrix()) return rc;
    // nullmat() ends here with the matrix entry left on the stack as its value, without an opcode
    // of its own and without touching the flags. Only get() goes on to consume that entry.
    if (!get) return 0;
    if (int rc = expr_pop_types(ET_MAT, 1)) return rc;
    e->needs_matrix_work = 1;
    clear_flags(e, EXPR_CLEARS_BOTH);
    return expr_emit(OP_get, -1, ET_MAT);
}

// A call whose argument count picks its opcode: ops[k] for k arguments
// (0: no such form). Every argument is numeric.
int call_by_count(compiled_expr *e, const char *first, const char *end, const int *ops, int nops,
                  uint8_t clears)
{
    // The count is needed before compiling, because it is the index into ops.
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    // The range test has to come first, as it guards the read of ops[n]. For runiform the list is
    // {OP_runiform0, 0, OP_runiform2}: no arguments and two are accepted, while one finds a 0 and
    // gives error 198.
    if (n < 0 || n >= nops || ops[n] == 0) return expr_throw(198);
    if (n > 0)
        if (int rc = compile_args(first, end)) return rc;
    if (n > 0)
        if (int rc = expr_pop_types(ET_NUM, n)) return rc;
    clear_flags(e, clears);
    return expr_emit(ops[n], -1, ET_NUM);
}

// A call of fixed argument kinds.
int call_fixed(compiled_expr *e, const char *first, const char *end, const int *kinds, int nkinds, int op,
               int operand, int result, uint8_t clears)
{
    // kinds must hold at least nkinds entries, in source order. The exact count test means
    // pop_kinds reads no more than that.
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    if (n != nkinds) return expr_throw(198);
    if (int rc = compile_args(first, end)) return rc;
    if (int rc = pop_kinds(kinds, n)) return rc;
    clear_flags(e, clears);
    return expr_emit(op, operand, result);
}

// The value is fixed while compiling and pushed as a plain number, so nothing is computed at run
// time and the safety flags need no clearing. Any argument at all is error 198.
int call_constant(compiled_expr *e, const char *first, const char *end, double value)
{
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    if (n != 0) return expr_throw(198);
    return expr_push_number(e, value);
}

// Emits a begin instruction, one test per argument and an end instruction that yields the number.
// The arguments are all compiled before the begin instruction, so the tests work through values
// already on the stack, the first argument first.
int call_missing(compiled_expr *e, const char *first, const char *end)
{
    // in_missing is raised only while the arguments of an outer call compile, so finding it set
    // means this call stands inside one of them.
    if (expr_cs.in_missing) {
        expr_error_text("missing() may not be nested within missing()\n");
        return expr_unwind(198);
    }
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    expr_cs.in_missing = 1;
    int rc = n > 0 ? compile_args(first, end) : 0;
    // Lowered before rc is looked at, so an error in an argument cannot leave it set and make a
    // later, unrelated missing() look nested.
    expr_cs.in_missing = 0;
    if (rc) return rc;
    if ((rc = expr_emit(EOP_MISS_BEGIN, -1, ET_NONE))) return rc;
    for (int i = 0; i < n; ++i) {
        // Each argument is judged by its own kind, so numbers and strings may be mixed in one
        // call. Anything else, such as a matrix, is error 109. Each pop exposes the next argument
        // for the following round.
        const int kind = expr_top_type(0);
        if (kind != ET_NUM && kind != ET_STR) return expr_throw(109);
        if ((rc = expr_pop_types(kind, 1))) return rc;
        if ((rc = expr_emit(kind == ET_NUM ? EOP_MISS_NUM : EOP_MISS_STR, -1, ET_NONE))) return rc;
    }
    (void)e;
    return expr_emit(EOP_MISS_END, -1, ET_NUM);
}

int call_sum(compiled_expr *e, const char *first, const char *end)
{
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    if (n != 1) return expr_throw(198);
    // The argument may hold sum() calls of its own (sum(sum(x))): the slot
    // is counted once they have taken theirs.
    if (int rc = compile_args(first, end)) return rc;
    // sum_last is the index of the highest slot taken, so the largest index allowed is
    // EXPR_MAX_SUMS - 1. The test precedes the increment; a refused call leaves the index
    // unchanged.
    if (e->sum_last >= EXPR_MAX_SUMS - 1) {
        expr_error_text("too many sum() functions\n");
        return expr_unwind(130);
    }
    if (int rc = expr_pop_types(ET_NUM, 1)) return rc;
    ++e->sum_last;
    // Only the parallel flag goes: a running total depends on the observations before it, so they
    // cannot be shared out among threads, yet it can still be built up in a single pass.
    clear_flags(e, EXPR_CLEARS_PARALLEL);
    // The operand is one more than the slot's index. If sum_last was 2 before sum(sum(x)), the
    // inner call takes index 3 and emits 4, then the outer takes index 4 and emits 5. Separate
    // slots keep the two totals apart.
    return expr_emit(EOP_RUNSUM, e->sum_last + 1, ET_NUM);
}

// cond(c, a, b[, m]): the kind of the second argument picks the form.
int call_cond(compiled_expr *e, const char *first, const char *end)
{
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    if (n != 3 && n != 4) return expr_throw(198);
    if (int rc = compile_args(first, end)) return rc;
    // Index 0 is the top of the stack and so the first argument, c; index 1 is a. The kinds are
    // only looked at here, and nothing is popped until the form is settled.
    const int kind = expr_top_type(1);
    if (kind != ET_STR) {
        // With a numeric, the condition and everything from the third argument on must be numeric
        // as well. Looking at all of them first gives error 109 for a mixture such as cond(c, 1,
        // "x").
        if (kind != ET_NUM || expr_top_type(0) != ET_NUM) return expr_throw(109);
        for (int i = 2; i < n; ++i)
            if (expr_top_type(i) != ET_NUM) return expr_throw(109);
        if (int rc = expr_pop_types(ET_NUM, n)) return rc;
        return expr_emit(OP_cond, n, ET_NUM);
    }
    // In the string form only the condition is a number. The other n - 1 arguments must be
    // strings, so m, when given, has to be a string too.
    if (int rc = expr_pop_types(ET_NUM, 1)) return rc;
    if (int rc = expr_pop_types(ET_STR, n - 1)) return rc;
    return expr_emit(OP_cond_str, n, ET_STR);
}

// A name of the forms table: the argument count picks its row.
int call_form(compiled_expr *e, const expr_form_row *first_row, const char *first, const char *end)
{
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    // Relies on the rows of one name standing next to each other in the table, with first_row the
    // earliest of them.
    const expr_form_row *r = first_row;
    // The length of kinds is the argument count of a row, so "ns" serves calls with two arguments.
    // The opcode is tested first because a row with opcode 0 ends the table and its name must not
    // be read. If two rows of a name had equally long kinds, only the earlier would ever be
    // chosen.
    while (r->opcode != 0 && std::strcmp(r->name, first_row->name) == 0 && std::strlen(r->kinds) != static_cast<size_t>(n))
        ++r;
    // The search failed if it hit the end of the table or ran on into the rows of another name;
    // either way the name exists but not with this many arguments.
    if (r->opcode == 0 || std::strcmp(r->name, first_row->name) != 0) return expr_throw(198);
    if (n > 0)
        if (int rc = compile_args(first, end)) return rc;
    // Character i of kinds belongs to argument i + 1, as the first argument is on top. Only 's'
    // means a string; every other letter is treated as numeric.
    for (int i = 0; i < n; ++i)
        if (int rc = expr_pop_types(r->kinds[i] == 's' ? ET_STR : ET_NUM, 1)) return rc;
    clear_flags(e, r->clears);
    return expr_emit(r->opcode, -1, r->result);
}

// inlist(z, a1, ..., ak) with 2 to 255 arguments and inrange(z, a, b):
// the kind of the second argument picks the numeric or the string form,
// and every argument must have that kind.
int call_inlist_inrange(compiled_expr *e, const char *name, const char *first, const char *end, bool inlist)
{
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    // The bounds for inlist include z itself, so 255 arguments means z and 254 values to compare
    // it with.
    if (inlist ? (n < 2 || n > 255) : n != 3) return expr_throw(198);
    if (int rc = compile_args(first, end)) return rc;
    // Anything that is not a string selects the numeric form. A matrix in second place is thus not
    // singled out here but meets the numeric check of the pop below.
    const int kind = expr_top_type(1) == ET_STR ? ET_STR : ET_NUM;
    if (int rc = expr_pop_types(kind, n)) return rc;
    (void)e;
    (void)name;
    // inlist passes n because its length varies; inrange always has three arguments and passes -1.
    // Both string forms still return a number.
    if (kind == ET_STR) return inlist ? expr_emit(OP_inlist_str, n, ET_NUM) : expr_emit(OP_inrange_str, -1, ET_NUM);
    return expr_emit(inlist ? OP_inlist : OP_inrange, inlist ? n : -1, ET_NUM);
}

// scalar(x), matrix(x), variable(x): x compiled with the name switches
// set; no instruction of their own.
int call_restricted(const char *first, const char *end, uint8_t variable_mode)
{
    // Has to live until the return at the end: the argument is compiled while that return
    // expression is evaluated, with the switches still set, and only then does the destructor put
    // the old values back.
    name_switches saved;
    expr_cs.variable_mode = variable_mode;
    expr_cs.names_restricted = 1;
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    if (n != 1) return expr_throw(198);
    // Whatever the argument leaves on the stack, of whatever kind, becomes the value of the call.
    return compile_args(first, end);
}

// Entries left out of an initialiser are zero, which is what marks a count as having no form. The
// eight places cover 0 to 7 arguments; a longer form would need a larger array and a matching
// change to the 8 that call_form passes on.
struct count_form {
    const char *name;
    int op[8];  // opcode by argument count (0: no such form)
};

// Compiles a call of the form of that name in the list; false when name is
// none of them.
template <size_t N>
bool call_form(const count_form (&forms)[N], compiled_expr *e, const char *name, const char *first,
               const char *end, uint8_t clears, int *rc)
{
    for (const count_form &f : forms) {
        if (std::strcmp(f.name, name) != 0) continue;
        *rc = call_by_count(e, first, end, f.op, 8, clears);
        // True means the name was recognised, not that the call compiled; a wrong count or a bad
        // argument is reported through *rc.
        return true;
    }
    // *rc has not been written at this point, so callers may read it only after a true result.
    return false;
}

// The two-argument opcode of the date-text readers (date(), daily(),
// clock(), Clock(), yearly() .. weekly()), whose three-argument form (with
// a topyear) is the next opcode; 0 for other names. date() and daily()
// read by mask below version 10.
int date_text_opcode(const char *name, int version)
{
    static const struct {
        const char *name;
        int op;
    } readers[] = {
        {"clock", OP_clock2},       {"Clock", OP_Clock2},         {"yearly", OP_yearly2},
        {"halfyearly", OP_halfyearly2}, {"quarterly", OP_quarterly2}, {"monthly", OP_monthly2},
        {"weekly", OP_weekly2},
    };
    // Versions are held as a hundred times their number, so 1000 is version 10 and 950 would be
    // 9.5.
    if (!std::strcmp(name, "date") || !std::strcmp(name, "daily")) return version < 1000 ? OP_date_old2 : OP_date2;
    for (const auto &r : readers)
        if (!std::strcmp(name, r.name)) return r.op;
    // Serves as "not a date reader" in the caller's if, so none of the opcodes returned above may
    // be 0.
    return 0;
}

// Settles the opcode from the number of arguments, then hands over to call_fixed, which counts
// them again. Counting twice does no harm, as it adds no code.
int call_date_text(compiled_expr *e, int op, const char *first, const char *end)
{
    int n;
    if (int rc = count_args(first, end, &n)) return rc;
    // The two-argument form uses only the first two entries, since n is passed as the number of
    // kinds.
    const int k[] = {ET_STR, ET_STR, ET_NUM};
    if (n != 2 && n != 3) return expr_throw(198);
    // Depends on the order of the opcode list: each three-argument opcode must directly follow its
    // two-argument one. The old date reader is the exception and is named outright, so inserting
    // an opcode between such a pair would silently change what the longer form runs.
    const int three = op == OP_date_old2 ? OP_date_old3 : op + 1;
    // Clock() may load the leap-second tables: one thread only.
    const uint8_t clears = (op == OP_Clock2) ? EXPR_CLEARS_PARALLEL : EXPR_CLEARS_NONE;
    return call_fixed(e, first, end, k, n, n == 2 ? op : three, -1, ET_NUM, clears);
}

// The Weibull, exponential and logistic families and trinormal, whose argument
// count picks the opcode; false when name is none of them.
bool dist_by_count(compiled_expr *e, const char *name, const char *first, const char *end, int *rc)
{
    // The position in the braces is the argument count. For weibull the first three places are 0,
    // so it takes three or four arguments; logistic takes one, two or three.
    static const count_form forms[] = {
        {"weibull", {0, 0, 0, OP_weibull3, OP_weibull4}},
        {"weibulltail", {0, 0, 0, OP_weibulltail3, OP_weibulltail4}},
        {"weibullden", {0, 0, 0, OP_weibullden3, OP_weibullden4}},
        {"invweibull", {0, 0, 0, OP_invweibull3, OP_invweibull4}},
        {"invweibulltail", {0, 0, 0, OP_invweibulltail3, OP_invweibulltail4}},
        {"weibullph", {0, 0, 0, OP_weibullph3, OP_weibullph4}},
        {"weibullphtail", {0, 0, 0, OP_weibullphtail3, OP_weibullphtail4}},
        {"weibullphden", {0, 0, 0, OP_weibullphden3, OP_weibullphden4}},
        {"invweibullph", {0, 0, 0, OP_invweibullph3, OP_invweibullph4}},
        {"invweibullphtail", {0, 0, 0, OP_invweibullphtail3, OP_invweibullphtail4}},
        {"exponential", {0, 0, OP_exponential}},
        {"exponentialtail", {0, 0, OP_exponentialtail}},
        {"exponentialden", {0, 0, OP_exponentialden}},
        {"invexponential", {0, 0, OP_invexponential}},
        {"invexponentialtail", {0, 0, OP_invexponentialtail}},
        {"trinormal", {0, 0, 0, 0, 0, 0, OP_trinormal6, OP_trinormal7}},
        {"logistic", {0, OP_logistic1, OP_logistic2, OP_logistic3}},
        {"logisticden", {0, OP_logisticden1, OP_logisticden2, OP_logisticden3}},
        {"logistictail", {0, OP_logistictail1, OP_logistictail2, OP_logistictail3}},
        {"invlogistic", {0, OP_invlogistic1, OP_invlogistic2, OP_invlogistic3}},
        {"invlogistictail", {0, OP_invlogistictail1, OP_invlogistictail2, OP_invlogistictail3}},
    };
    return call_form(forms, e, name, first, end, EXPR_CLEARS_NONE, rc);
}

// The random-number functions by argument count, under their plain names
// and the _kiss32, _mt64 and _mt64s names. A draw changes a generator's
// unlocked state and the draws must follow observation order, so every
// form clears both safety flags.
bool random_by_count(compiled_expr *e, const char *name, const char *first, const char *end, int *rc)
{
    // Position again gives the argument count. uniform shares the opcode of runiform without
    // arguments but lists no other form, so uniform(0, 1) is error 198 where runiform(0, 1)
    // compiles.
    static const count_form forms[] = {
        {"runiform", {OP_runiform0, 0, OP_runiform2}},
        {"uniform", {OP_runiform0}},
        {"runiform_kiss32", {OP_runiform_kiss320, 0, OP_runiform_kiss322}},
        {"runiform_mt64", {OP_runiform_mt640, 0, OP_runiform_mt642}},
        {"runiform_mt64s", {OP_runiform_mt64s0, 0, OP_runiform_mt64s2}},
        {"__sys_rndobs", {0, 0, OP_sys_rndobs}},
        {"__sys_kiss64", {0, 0, OP_sys_kiss64}},
        {"runiformint", {0, 0, OP_runiformint}},
        {"runiformint_kiss32", {0, 0, OP_runiformint_kiss32}},
        {"runiformint_mt64", {0, 0, OP_runiformint_mt64}},
        {"runiformint_mt64s", {0, 0, OP_runiformint_mt64s}},
        {"rnormal", {OP_rnormal0, OP_rnormal1, OP_rnormal2}},
        {"rnormal_kiss32", {OP_rnormal_kiss320, OP_rnormal_kiss321, OP_rnormal_kiss322}},
        {"rnormal_mt64", {OP_rnormal_mt640, OP_rnormal_mt641, OP_rnormal_mt642}},
        {"rnormal_mt64s", {OP_rnormal_mt64s0, OP_rnormal_mt64s1, OP_rnormal_mt64s2}},
        {"rbeta", {0, 0, OP_rbeta}},
        {"rbeta_kiss32", {0, 0, OP_rbeta_kiss32}},
        {"rbeta_mt64", {0, 0, OP_rbeta_mt64}},
        {"rbeta_mt64s", {0, 0, OP_rbeta_mt64s}},
        {"rgamma", {0, 0, OP_rgamma}},
        {"rgamma_kiss32", {0, 0, OP_rgamma_kiss32}},
        {"rgamma_mt64", {0, 0, OP_rgamma_mt64}},
        {"rgamma_mt64s", {0, 0, OP_rgamma_mt64s}},
        {"rchi2", {0, OP_rchi2}},
        {"rchi2_kiss32", {0, OP_rchi2_kiss32}},
        {"rchi2_mt64", {0, OP_rchi2_mt64}},
        {"rchi2_mt64s", {0, OP_rchi2_mt64s}},
        {"rt", {0, OP_rt}},
        {"rt_kiss32", {0, OP_rt_kiss32}},
        {"rt_mt64", {0, OP_rt_mt64}},
        {"rt_mt64s", {0, OP_rt_mt64s}},
        {"rpoisson", {0, OP_rpoisson}},
        {"rpoisson_kiss32", {0, OP_rpoisson_kiss32}},
        {"rpoisson_mt64", {0, OP_rpoisson_mt64}},
        {"rpoisson_mt64s", {0, OP_rpoisson_mt64s}},
        {"rbinomial", {0, 0, OP_rbinomial}},
        {"rbinomial_kiss32", {0, 0, OP_rbinomial_kiss32}},
        {"rbinomial_mt64", {0, 0, OP_rbinomial_mt64}},
        {"rbinomial_mt64s", {0, 0, OP_rbinomial_mt64s}},
        {"rhypergeometric", {0, 0, 0, OP_rhypergeometric}},
        {"rhypergeometric_kiss32", {0, 0, 0, OP_rhypergeometric_kiss32}},
        {"rhypergeometric_mt64", {0, 0, 0, OP_rhypergeometric_mt64}},
        {"rhypergeometric_mt64s", {0, 0, 0, OP_rhypergeometric_mt64s}},
        {"rnbinomial", {0, 0, OP_rnbinomial}},
        {"rnbinomial_kiss32", {0, 0, OP_rnbinomial_kiss32}},
        {"rnbinomial_mt64", {0, 0, OP_rnbinomial_mt64}},
        {"rnbinomial_mt64s", {0, 0, OP_rnbinomial_mt64s}},
        {"rlogistic", {OP_rlogistic0, OP_rlogistic1, OP_rlogistic2}},
        {"rlogistic_kiss32", {OP_rlogistic_kiss320, OP_rlogistic_kiss321, OP_rlogistic_kiss322}},
        {"rlogistic_mt64", {OP_rlogistic_mt640, OP_rlogistic_mt641, OP_rlogistic_mt642}},
        {"rlogistic_mt64s", {OP_rlogistic_mt64s0, OP_rlogistic_mt64s1, OP_rlogistic_mt64s2}},
        {"rweibull", {0, 0, OP_rweibull2, OP_rweibull3}},
        {"rweibull_kiss32", {0, 0, OP_rweibull_kiss322, OP_rweibull_kiss323}},
        {"rweibull_mt64", {0, 0, OP_rweibull_mt642, OP_rweibull_mt643}},
        {"rweibull_mt64s", {0, 0, OP_rweibull_mt64s2, OP_rweibull_mt64s3}},
        {"rweibullph", {0, 0, OP_rweibullph2, OP_rweibullph3}},
        {"rweibullph_kiss32", {0, 0, OP_rweibullph_kiss322, OP_rweibullph_kiss323}},
        {"rweibullph_mt64", {0, 0, OP_rweibullph_mt642, OP_rweibullph_mt643}},
        {"rweibullph_mt64s", {0, 0, OP_rweibullph_mt64s2, OP_rweibullph_mt64s3}},
        {"rexponential", {0, OP_rexponential}},
        {"rexponential_kiss32", {0, OP_rexponential_kiss32}},
        {"rexponential_mt64", {0, OP_rexponential_mt64}},
        {"rexponential_mt64s", {0, OP_rexponential_mt64s}},
        {"rigaussian", {0, 0, OP_rigaussian}},
        {"rigaussian_kiss32", {0, 0, OP_rigaussian_kiss32}},
        {"rigaussian_mt64", {0, 0, OP_rigaussian_mt64}},
        {"rigaussian_mt64s", {0, 0, OP_rigaussian_mt64s}},
        {"rlaplace", {0, 0, OP_rlaplace}},
        {"rlaplace_kiss32", {0, 0, OP_rlaplace_kiss32}},
        {"rlaplace_mt64", {0, 0, OP_rlaplace_mt64}},
        {"rlaplace_mt64s", {0, 0, OP_rlaplace_mt64s}},
        {"rcauchy", {0, 0, OP_rcauchy}},
        {"rcauchy_kiss32", {0, 0, OP_rcauchy_kiss32}},
        {"rcauchy_mt64", {0, 0, OP_rcauchy_mt64}},
        {"rcauchy_mt64s", {0, 0, OP_rcauchy_mt64s}},
    };
    return call_form(forms, e, name, first, end, EXPR_CLEARS_BOTH, rc);
}

// The text of the last top-level argument of (first, end), blanks trimmed
// (quotes skipped as the argument splitter skips them).
void last_argument(const char *first, const char *end, const char **a, const char **b)
{
    // Works with or without the enclosing parentheses. They have to go, because otherwise every
    // comma would lie at depth 1 and no argument would be split off.
    if (end - first >= 2 && *first == '(' && end[-1] == ')') {
        ++first;
        --end;
    }
    // Moves to just after each comma found at depth 0, so it ends at the last argument. For (x,
    // "%9.2f") the result is "%9.2f" with its quotes; without such a comma it is the whole text.
    const char *start = first;
    int depth = 0;
    for (const char *p = first; p < end;) {
        // Commas and brackets inside a quoted string are skipped, so a format containing a comma
        // is not cut in two. An unclosed quote simply runs to the end of the range.
        if (*p == '"') {
            ++p;
            while (p < end && *p != '"') ++p;
            if (p < end) ++p;
            continue;
        }
        // Compound quotes can nest, so openings and closings are counted and the string ends only
        // when the count is back to zero.
        if (*p == '`' && p + 1 < end && p[1] == '"') {
            p += 2;
            int nest = 1;
            while (p < end && nest > 0) {
                if (p + 1 < end && p[0] == '`' && p[1] == '"') {
                    ++nest;
                    p += 2;
                } else if (p + 1 < end && p[0] == '"' && p[1] == '\'') {
                    --nest;
                    p += 2;
                } else {
                    ++p;
                }
            }
            continue;
        }
        // Round and square brackets share one counter, which is enough to tell whether a comma
        // belongs to a nested call or subscript, as in string(x[1], f(a, b)).
        if (*p == '(' || *p == '[') ++depth;
        else if (*p == ')' || *p == ']') --depth;
        else if (*p == ',' && depth == 0) start = p + 1;
        ++p;
    }
    while (start < end && *start == ' ') ++start;
    while (end > start && end[-1] == ' ') --end;
    *a = start;
    *b = end;
}

// Whether string(x, fmt) may render on several threads at once: fmt is a
// plain quoted literal (the same text at every observation) that is no
// business-calendar format (whose parse may load the calendar) and no
// leap-second clock format (whose rendering may load the leap seconds).
// Every other format reaches only the per-call buffers of the renderer.
bool reentrant_format(const compiled_expr *e, int32_t start, const char *first, const char *end)
{
    // start is where the call's first instruction went. The format is compiled before the number,
    // so a literal format shows up there as a string push, with at least one more instruction
    // after it. This test alone is not enough, since a longer string expression can begin with a
    // push as well.
    if (e->code_last < start + 1 || e->code[start] != EOP_PUSH_STR) return false;
    const char *a, *b;
    last_argument(first, end, &a, &b);
    if (b - a < 2 || *a != '"' || b[-1] != '"') return false;
    // Refuses text such as "%9" + ".2f", which also begins and ends with a quote but is not a
    // single literal.
    if (std::memchr(a + 1, '"', static_cast<size_t>(b - a - 2))) return false;
    const char *q = a + 1;
    // Steps over an optional percent sign and one alignment mark, so "%-tbcal" is judged by its
    // tb. The closing quote is still in range and is not a t, so an empty literal ends the test
    // below without reading past it.
    if (*q == '%') ++q;
    if (*q == '-' || *q == '~') ++q;
    // Refuses "%tb..." and "%tC", and accepts others such as "%td" or "%9.2f".
    return !(q[0] == 't' && (q[1] == 'b' || q[1] == 'C'));
}

bool is_one_of(const char *name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (std::strcmp(name, n) == 0) return true;
    return false;
}

// The names handled one by one; *handled is false when name is none of
// them.
int special(compiled_expr *e, const char *name, const char *first, const char *end, bool *handled)
{
    *handled = true;
    // Several older names below are accepted only up to a given version, compared in hundredths.
    const int version = interp.version;
    if (!std::strcmp(name, "cond")) return call_cond(e, first, end);
    if (is_one_of(name, {"string", "strofreal"})) {
        // Only a count of one is split off. Every other count goes on to the two-argument form,
        // where call_fixed raises error 198 unless it is exactly two.
        int n;
        if (int rc = count_args(first, end, &n)) return rc;
        if (n == 1) {
            const int k[] = {ET_NUM};
            return call_fixed(e, first, end, k, 1, OP_string, 1, ET_STR, EXPR_CLEARS_BOTH);
        }
        // The format (the last argument) is compiled first.
        const int k[] = {ET_NUM, ET_STR};
        // Taken before anything is compiled, so that afterwards it is the index of the first
        // instruction this call added, which reentrant_format inspects.
        const int32_t start = e->code_last + 1;
        // Passes EXPR_CLEARS_NONE because the right flags can be decided only once the code
        // exists; they are set just below.
        if (int rc = call_fixed(e, first, end, k, 2, OP_string, 2, ET_STR, EXPR_CLEARS_NONE)) return rc;
        // Clears one_pass_safe but leaves parallel_safe as it was. clear_flags offers no such
        // combination, so the field is written directly.
        if (reentrant_format(e, start, first, end)) e->one_pass_safe = 0;
        else clear_flags(e, EXPR_CLEARS_BOTH);
        return 0;
    }
    if (!std::strcmp(name, "sum")) return call_sum(e, first, end);
    if (is_one_of(name, {"scalar", "matrix"})) return call_restricted(first, end, 0);
    if (!std::strcmp(name, "variable")) return call_restricted(first, end, 1);
    // The letter tells expr_stored_result which set of results is meant; r() and return() differ
    // only in its case.
    if (!std::strcmp(name, "r")) return expr_stored_result(e, 'r', first, end);
    if (!std::strcmp(name, "return")) return expr_stored_result(e, 'R', first, end);
    if (!std::strcmp(name, "e")) return expr_stored_result(e, 'e', first, end);
    if (!std::strcmp(name, "s")) return expr_stored_result(e, 's', first, end);
    if (!std::strcmp(name, "_caller")) {
        // The version of the unit that called the running one; at the
        // prompt, where nothing called, the version in force.
        const int v = interp.do_depth > 0 ? interp.caller_version : interp.version;
        // The stored version is in hundredths, so 1450 comes out as 14.5.
        return call_constant(e, first, end, v / 100.0);
    }
    if (!std::strcmp(name, "has_eprop")) return expr_has_eprop(e, first, end);
    if (is_one_of(name, {"missing", "mi"})) return call_missing(e, first, end);
    if (!std::strcmp(name, "normalden") || (version < 1000 && is_one_of(name, {"normd", "normden"}))) {
        const int ops[] = {0, OP_normalden1, OP_normalden2, OP_normalden3};
        return call_by_count(e, first, end, ops, 4, EXPR_CLEARS_NONE);
    }
    if (is_one_of(name, {"lnnormalden", "lnormalden", "lnnormald", "lnormald"})) {
        const int ops[] = {0, OP_lnnormalden1, OP_lnnormalden2, OP_lnnormalden3};
        return call_by_count(e, first, end, ops, 4, EXPR_CLEARS_NONE);
    }
    if (int op = date_text_opcode(name, version)) return call_date_text(e, op, first, end);
    if (!std::strcmp(name, "bofd")) {
        const int k[] = {ET_STR, ET_NUM};
        return call_fixed(e, first, end, k, 2, OP_bofd, -1, ET_NUM, EXPR_CLEARS_BOTH);
    }
    if (!std::strcmp(name, "dofb")) {
        const int k[] = {ET_NUM, ET_STR};
        return call_fixed(e, first, end, k, 2, OP_dofb, -1, ET_NUM, EXPR_CLEARS_BOTH);
    }
    // The test of name[0] is needed because strchr also finds the terminating zero, so an empty
    // name would otherwise match. name[1] must be zero, which keeps longer names starting with one
    // of these letters out.
    if (name[0] && !name[1] && std::strchr("dhmqwy", name[0])) return expr_date_literal(e, name[0], first, end);
    // The same guard for the second letter. The check that name[2] is zero lets tin pass on to its
    // own branch below.
    if (name[0] == 't' && name[1] && !name[2] && std::strchr("cCdhmqw", name[1]))
        return expr_datetime_literal(e, name[1], first, end);
    if (!std::strcmp(name, "tin")) return expr_time_range(e, 0, first, end);
    if (!std::strcmp(name, "twithin")) return expr_time_range(e, 1, first, end);
    if (!std::strcmp(name, "byteorder")) return call_constant(e, first, end, 2);
    double value;
    if (expr_constant_function(name, &value)) return call_constant(e, first, end, value);
    if (!std::strcmp(name, "c")) return expr_c_value(e, first, end);
    if (!std::strcmp(name, "invnorm")) {
        const int k[] = {ET_NUM};
        return call_fixed(e, first, end, k, 1, OP_invnormal, -1, ET_NUM, EXPR_CLEARS_NONE);
    }
    if (!std::strcmp(name, "inlist")) return call_inlist_inrange(e, name, first, end, true);
    if (!std::strcmp(name, "inrange")) return call_inlist_inrange(e, name, first, end, false);
    // Both names go through one branch; the second letter is o only in norm, so it selects the
    // opcode.
    if (version < 1000 && is_one_of(name, {"norm", "lnfact"})) {
        const int k[] = {ET_NUM};
        return call_fixed(e, first, end, k, 1, name[1] == 'o' ? OP_normal : OP_lnfactorial, -1, ET_NUM,
                          EXPR_CLEARS_NONE);
    }
    // This bound includes version 10 itself, unlike the tests against 1000 above. The comparison
    // is case-sensitive, so only the capitalised name is taken here.
    if (version <= 1000 && !std::strcmp(name, "Binomial")) {
        const int k[] = {ET_NUM, ET_NUM, ET_NUM};
        return call_fixed(e, first, end, k, 3, OP_binomialtail, -1, ET_NUM, EXPR_CLEARS_NONE);
    }
    // rc is declared inside the if and is returned only when the function reports a match, the one
    // case in which it has been filled.
    if (int rc; dist_by_count(e, name, first, end, &rc)) return rc;
    if (int rc; random_by_count(e, name, first, end, &rc)) return rc;
    if (is_one_of(name, {"rownumb", "colnumb", "roweqnumb", "coleqnumb"})) {
        // One matrix followed by one string. The fourth letter is n in rownumb and colnumb and e
        // in the eq names, and the first letter separates rows from columns.
        const int k[] = {ET_STR};
        const int op = name[3] == 'n' ? (name[0] == 'r' ? OP_rownumb : OP_colnumb)
                                      : (name[0] == 'r' ? OP_roweqnumb : OP_coleqnumb);
        return call_matrix_first(e, first, end, k, 1, op, EXPR_CLEARS_NONE, false);
    }
    // No arguments follow the matrix, so a null list is passed with length 0 and pop_kinds never
    // reads it.
    if (is_one_of(name, {"rownfreeparms", "colnfreeparms"}))
        return call_matrix_first(e, first, end, nullptr, 0, name[0] == 'r' ? OP_rownfreeparms : OP_colnfreeparms,
                                 EXPR_CLEARS_NONE, false);
    if (!std::strcmp(name, "el")) {
        const int k[] = {ET_NUM, ET_NUM};
        return call_matrix_first(e, first, end, k, 2, OP_el, EXPR_CLEARS_BOTH, false);
    }
    if (!std::strcmp(name, "mreldif")) {
        const int k[] = {ET_MAT, ET_MAT};
        // Done here because call_fixed_restricted does not deal with the flags.
        clear_flags(e, EXPR_CLEARS_BOTH);
        return call_fixed_restricted(e, first, end, k, 2, OP_mreldif);
    }
    // The third letter, w or i, tells the two names apart.
    if (is_one_of(name, {"lnwishartden", "lniwishartden"})) {
        const int k[] = {ET_NUM, ET_MAT, ET_MAT};
        return call_fixed_restricted(e, first, end, k, 3, name[2] == 'w' ? OP_lnwishartden : OP_lniwishartden);
    }
    if (!std::strcmp(name, "lnmvnormalden")) {
        const int k[] = {ET_MAT, ET_MAT, ET_MAT};
        return call_fixed_restricted(e, first, end, k, 3, OP_lnmvnormalden);
    }
    if (!std::strcmp(name, "bstrlen")) {
        const int k[] = {ET_STR};
        return call_fixed(e, first, end, k, 1, OP_length, -1, ET_NUM, EXPR_CLEARS_NONE);
    }
    *handled = false;
    // The value has no meaning when handled is false; expr_resolve_function ignores it then and
    // reports the name as unknown.
    return 0;
}

}  // namespace

// Entry point for a call: first and end enclose the argument text with its parentheses. The
// lookups run in a fixed order and the first match wins, so a name in an earlier table hides the
// same name further down. Once a name has matched, an error in its arguments is returned at once
// and no later table is tried.
int expr_resolve_function(compiled_expr *e, const char *name, const char *first, const char *end)
{
    if (const expr_func_row *r = expr_func_find(expr_main_table, name)) return call_row(e, r, first, end);
    // Old names are looked up only below version 7, and each row carries the last version that
    // still accepts it. At version 6.5 a row whose limit is 600 is passed over and the search
    // continues.
    if (interp.version < 700) {
        if (const expr_func_row *r = expr_func_find(expr_oldname_table, name))
            if (r->highest_version >= interp.version) return call_row(e, r, first, end);
    }
    if (const expr_func_row *r = expr_func_find(expr_variadic_table, name)) return call_variadic(e, r, first, end);
    if (const expr_func_row *r = expr_func_find(expr_matscalar_table, name))
        return call_matscalar(e, r, first, end);
    // The names in this block exist only while a matrix expression is being compiled. Elsewhere
    // they fall through to the later lookups.
    if (expr_cs.matrix_mode) {
        if (const expr_func_row *r = expr_func_find(expr_matmatrix_table, name))
            return call_matmatrix(e, r, first, end);
        // Written out by hand because its arguments are a matrix and a number, whereas a matrix
        // table row holds a single kind for all of them.
        if (!std::strcmp(name, "sweep")) {
            int n;
            if (int rc = count_args(first, end, &n)) return rc;
            if (n != 2) return expr_throw(198);
            if (int rc = compile_args(first, end)) return rc;
            const int k[] = {ET_MAT, ET_NUM};
            if (int rc = pop_kinds(k, 2)) return rc;
            clear_flags(e, EXPR_CLEARS_BOTH);
            e->needs_matrix_work = 1;
            return expr_emit(OP_sweep, -1, ET_MAT);
        }
        if (!std::strcmp(name, "nullmat")) return call_matrix_literal(e, first, end, false);
        if (!std::strcmp(name, "get")) return call_matrix_literal(e, first, end, true);
    }
    // The row found must be the first one of that name, since call_form only searches forward from
    // it.
    if (const expr_form_row *r = expr_form_find(name)) return call_form(e, r, first, end);
    bool handled;
    // Tried last because it compares names one after another; handled, not rc, says whether the
    // name was known.
    int rc = special(e, name, first, end, &handled);
    if (handled) return rc;
    return unknown_function(name);
}
