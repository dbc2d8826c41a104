// The expression compiler's internal interface: the compile frame and its
// type stack, the process-wide mode switches, the emitter, the recursive
// parser and argument lists, literals and compile-time constants, and the
// resolvers of names, stored results and coefficients.  The function-call
// resolver and the other parts of the compiler build on these.
//
// Errors: every routine returns 0 or the code of the first failure and its
// callers pass the code up unchanged, so a failure leaves all parser levels
// at once and expr_compile_text returns it.  expr_throw prints the standard
// message of a code and returns its public code; expr_unwind returns it
// without printing (the message was printed already).  Write `return expr_throw(130);`.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/expr/compile/compiled_expr.h"

// Kinds on the compile-time type stack.
enum : int {
    ET_NUM = 0,
    ET_STR = 1,
    ET_MAT = 2,
    ET_NONE = 128,  // expr_emit pushes nothing
};

constexpr int EXPR_TYPE_DEPTH = 250;  // type-stack entries
constexpr int EXPR_LIVE_STRINGS = 10; // string entries pending at once
constexpr int EXPR_LIVE_MATRICES = 20;
constexpr int EXPR_NAME_MAX = 1337;   // characters of the name part of a primary
// Nesting of the parser (operators, brackets of calls and subscripts) at
// once: every level below the top emits at least one code word, so a
// deeper text could not compile anyway; the bound keeps the recursion off
// the end of the stack.
constexpr int EXPR_MAX_NESTING = EXPR_MAX_CODE;

// The bracket partners and quote extents of the text of one compile, found
// in one pass, so that the parser's scans step over a bracketed group or a
// quote at once instead of walking it again at every level.  Per position
// of the text:
//   jump:  an opening ( or [: its partner (either kind, as the depth
//          counters see it), -1 when none; a closing ) or ]: its opening
//          partner, -1 when none; a quote opening: the position after the
//          quote (the text's length when it does not close); inside a
//          quote: -2 - the position of its opening; else -1.
//   same:  an opening ( or [: its partner of the same kind, -1 when none.
//   depth: the bracket depth before the position, counting every ( [ up
//          and every ) ] down outside quotes.
struct expr_text_index {
    const char *base = nullptr;
    const char *end = nullptr;
    std::vector<int32_t> jump;
    std::vector<int32_t> same;
    std::vector<int32_t> depth;
};
// Fills ix for text[0, n); false (ix left empty, the scans then walk the
// text) when memory is short or the text is too long for the index.
bool expr_index_build(expr_text_index *ix, const char *text, size_t n);

// One compile (one per expr_compile_text, current for the whole compile).
struct expr_cframe {
    compiled_expr *e = nullptr;
    int32_t depth = 0;     // type-stack depth
    int32_t strings = 0;   // string entries on the type stack
    int32_t matrices = 0;  // matrix entries on the type stack
    uint8_t types[EXPR_TYPE_DEPTH] = {};
    const expr_text_index *index = nullptr;  // of the compiled text; null: none
};

// The compiler's process-wide state (main thread only; not re-entrant).
struct expr_compile_state {
    expr_cframe *frame = nullptr;  // the current compile frame
    int32_t nesting = 0;           // parser levels open now (all compiles together)
    // A part the parser is about to compile, whose operator searches below
    // known_level (and of the power operator, with known_power) are known
    // to find nothing: its text was searched as a piece of a larger one.
    const char *known_first = nullptr;
    const char *known_end = nullptr;
    uint8_t known_level = 0;
    uint8_t known_power = 0;
    uint8_t matrix_mode = 0;       // matrices may be produced and combined
    uint8_t variable_mode = 1;     // names may denote dataset variables
    uint8_t names_restricted = 0;  // names restricted to scalars and matrices
    uint8_t join_mode = 0;         // `,` and `\` join matrices
    uint8_t in_missing = 0;        // compiling the arguments of missing()
    uint8_t ts_loaded = 0;         // the time-series settings were loaded
    uint8_t constraint = 0;        // _b[...] compiles as 0.0 (constraint parsers)
    uint8_t linear_test = 0;       // linear-test mode: a coefficient reference compiles to
                                   // its mark alone, which stands for the coefficient
};
extern expr_compile_state expr_cs;

// ---- errors -------------------------------------------------------------------

// Prints the standard message of code in the error style; returns the code
// the report answers (an internal code such as 6101 gives its public 101).
int expr_throw(int code);
// Returns code without printing.
int expr_unwind(int code);
// Prints text in the error style (the output level restored afterwards).
void expr_error_text(const char *text);

// ---- emitter and type stack --------------------------------------------------

// Appends op, then operand unless it is -1, then pushes kind (ET_NONE:
// nothing).  130 when a word would lie at index 2400 or beyond.
int expr_emit(int op, int operand, int kind);
// Appends one further operand word; no type pushed.  130 when full.
int expr_emit_word(int word);
// Pushes a kind (ET_NONE does nothing); 130 past the depth or the live
// string/matrix limits.
int expr_push_type(int kind);
// Pops n entries, each of which must be of kind (else 109).
int expr_pop_types(int kind, int n);
// The kind on top of the type stack (depth - 1 - k for k below the top);
// ET_NONE when there is no such entry.
int expr_top_type(int k = 0);
// A string on top becomes a matrix reference (EOP_MNAME_STR); else nothing.
int expr_string_to_matrix();

// ---- parser -------------------------------------------------------------------

// Compiles the text [first, end) and leaves exactly one new type entry;
// 130 when the parser would nest deeper than EXPR_MAX_NESTING levels.
int expr_parse(const char *first, const char *end);
// The bracketed list [first, end): one enclosing pair stripped when the
// whole text is enclosed, split at the top-level commas; with compile set,
// each argument parsed, last to first.  *count receives the count.
int expr_compile_args(const char *first, const char *end, int compile, int *count);
// p opens a bracket at the top level of a scan of [first, end): the position
// past its partner (end when that is not before end), or null when the
// compile's text index does not cover the scan.
const char *expr_group_end(const char *first, const char *p, const char *end);
// The commas of [first, end) outside quotes and brackets, in order.
void expr_top_level_commas(const char *first, const char *end, std::vector<const char *> *cuts);
// True when [first, end) starts with ( or [ and its partner is the last
// character.
bool expr_enclosed(const char *first, const char *end);
// The rightmost occurrence of op strictly after first and before end - 1,
// outside quotes and at bracket depth 0 (signs only as binary operators);
// null when none.
const char *expr_find_operator(const char *first, const char *end, const char *op);
// False when the sign at p is unary or the sign of a number's exponent.
bool expr_sign_is_operator(const char *p, const char *first, const char *end);
// The matrix form of + - * / (numeric opcode given).
int expr_matrix_operator(int op);

// ---- literals and compile-time constants ----------------------------------------

// Finds or adds x; *index receives its pool index.  301st value: "too many
// numeric literals", 130.
int expr_numeric_literal(compiled_expr *e, double x, int *index);
// Finds or adds a string value; the record takes it over (see the record's
// ownership rules).  Null value: "invalid NULL string literal", 9567.
int expr_string_value_literal(compiled_expr *e, strval v, int *index);
// A string value made from text, added; keep_scratch: the text was the
// caller's workbuf reservation, released afterwards.
int expr_text_literal(compiled_expr *e, const char *text, int keep_scratch, int *index);
// Emits EOP_PUSH_NUM for x (numeric kind pushed).
int expr_push_number(compiled_expr *e, double x);
// Emits EOP_PUSH_STR for text (string kind pushed).
int expr_push_text(compiled_expr *e, const char *text);
// A quoted literal [first, end) (simple or compound form, optionally
// followed by :label).
int expr_string_literal(compiled_expr *e, const char *first, const char *end);
// Reads the text of a date or time literal for letter (c or C for clock
// values); missing when it cannot be read.
double expr_parse_literal(char letter, const char *first, const char *end);
// d(...) h(...) m(...) q(...) w(...) y(...): letter and the bracketed part.
int expr_date_literal(compiled_expr *e, char letter, const char *first, const char *end);
// tc(...) tC(...) td(...) ...: the letter after t and the bracketed part.
int expr_datetime_literal(compiled_expr *e, char letter, const char *first, const char *end);

// ---- names, stored results and coefficients ---------------------------------

// A primary that is a name (possibly followed by [...]) and not a call.
int expr_resolve_name(compiled_expr *e, const char *first, const char *end);
// Looks a name up in the record's name table: the 1-based variable number,
// 0 when nothing matches, -1 when ambiguous.
int expr_find_variable(const compiled_expr *e, const char *name);
// Compiles a reference to variable v (EOP_NVAR/EOP_SVAR), adding it to the
// collector (909 on failure).
int expr_emit_variable(compiled_expr *e, int v);
// c(name): the bracketed part [first, end).
int expr_c_value(compiled_expr *e, const char *first, const char *end);
// r(name), return(name), e(name), s(name): cls 'r', 'R', 'e' or 's'.
int expr_stored_result(compiled_expr *e, char cls, const char *first, const char *end);
// has_eprop(name).
int expr_has_eprop(compiled_expr *e, const char *first, const char *end);
// tin(a,b) (within 0) and twithin(a,b) (within 1).
int expr_time_range(compiled_expr *e, int within, const char *first, const char *end);

// ---- built by the function-call resolver ------------------------------------

// A name followed by its bracketed argument part [first, end): decides
// which built-in it is, compiles its arguments, emits its instruction and
// pushes its result kind; "unknown function %s()" (133) when none.
int expr_resolve_function(compiled_expr *e, const char *name, const char *first, const char *end);
