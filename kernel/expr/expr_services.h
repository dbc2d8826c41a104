// What the expression language asks of the areas above it, as a table that
// those areas fill in their registration: the estimation results
// (coefficient references, their equations, the names e(b) and e(V) stand
// for, stored scalars), the named-matrix store, the c() values, the
// settings the compiler and the generators read, and the syntax parser's
// time-series operators, kept revar copies and factor-variable terms.
//
// The compiler reads its entries once per name it compiles. The evaluator
// reaches one entry per observation only for a term with a time-series
// operator, whose operator text it parses at every observation anyway.
// An entry left empty is what the language does without that area.
#pragma once
#include <cstdint>

#include "kernel/data/store/strval.h"

struct parse_ctx;
struct expr_fvterm;

// What an entry reads while its area has not filled it: a setting that is
// off, and no operator known (every operated value ".").
extern const uint8_t expr_setting_off;
double expr_no_ts_value(const char *op, int var, int64_t obs);

struct expr_services_table {
    // ---- estimation results --------------------------------------------------------
    // The 0-based equation of an [eq] reference among the equations of the
    // current coefficient vector; -1 when there is none of that name.
    int (*coef_equation)(const char *name) = nullptr;
    // The value and 0-based position of a coefficient reference (see
    // coef_ref_lookup, kernel/expr/compile/expr_names.h).
    int (*coef_lookup)(const char *text, const char *end, int kind, int hint, double *value,
                       int *column) = nullptr;
    // The stored-results name of e(b), e(V) or e(Cns); null for any other.
    const char *(*ematrix_canon)(const char *name) = nullptr;
    // The value of the stored scalar `name` (a number or a string), owned by
    // the caller; 0 or a code (its message printed when report is set).
    int (*scalar_value)(strval *out, const char *name, bool report) = nullptr;

    // ---- named matrices ------------------------------------------------------------
    // Element (r, c) (1-based, truncated) of the global matrix `matrix`;
    // false when there is no such matrix or the position lies outside it.
    bool (*matrix_element)(const char *matrix, double r, double c, double *out) = nullptr;

    // ---- settings ------------------------------------------------------------------
    // c(name): 1 a number in *number, 2 a text in text (size bytes), 0 none.
    int (*c_value)(const char *name, char *text, int size, double *number) = nullptr;
    // set expr_revar and set irngalways64: names read as factor-variable
    // terms take kept revar copies; integer draws always take the 64-bit
    // generator.
    const uint8_t *expr_revar = &expr_setting_off;
    const uint8_t *irngalways64 = &expr_setting_off;
    // The separators of the set command's tokens: all punctuation, and the
    // same without minus and plus (so that a sign stays inside a number).
    // Only set handlers read them, which the settings area alone runs.
    const char *set_separators = nullptr;
    const char *set_number_separators = nullptr;

    // ---- the syntax parser ---------------------------------------------------------
    // Reads the time-series settings (tsset) for the terms of one compile;
    // 0 or a code after its message.
    int (*ts_load)() = nullptr;
    // The variable kept as a revar copy of `text` filled over first..last
    // (its name into name_out, 129 bytes), or null.
    const char *(*find_revar)(char *name_out, const char *text, int64_t first, int64_t last,
                              bool any_revar) = nullptr;
    // The value at obs of variable var under the operator text op (L, L2D,
    // S12, ... without the period); "." when the text is no operator. Safe
    // on any thread.
    double (*ts_value)(const char *op, int var, int64_t obs) = expr_no_ts_value;
    // Reads one term in stripe notation (2.grp, 1.a#c.x, L.x) at the
    // tokenizer into *out, its variables looked up in names (129-byte
    // slots, nnames of them); quiet prints nothing. 0, -1 when its work
    // record cannot be had, else 111 for a name not in the table, 176 for
    // a text that is no term, or the parser's code.
    int (*read_term)(parse_ctx *tok, int quiet, const char *names, int nnames, expr_fvterm *out) = nullptr;
};
extern expr_services_table expr_services;
