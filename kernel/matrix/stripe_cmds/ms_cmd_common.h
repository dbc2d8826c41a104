// What the internal stripe commands share: the matrix argument (a global
// matrix by name, r(name), e(name), e(b) for the estimation stripe), the
// first-word form of it (the "matrix not found" report is
// ms_report_matrix_not_found of ms_fvinfo.h), the raw result paragraph of
// noisily, the unmatched-parenthesis report, r() row vectors
// with default stripes, and a private copy of a stripe that lives in r(),
// so that clearing r() cannot free what a command still reads.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_types.h"

struct parse_ctx;

// The three kinds a matrix argument names.
struct ms_matspec {
    int matrix_kind = 9;
    int row_kind = 10;
    int col_kind = 11;
    std::string name;         // the matrix's name in its class ("colnames" for the estimation stripe)
    std::string matrix_name;  // the matrix object's name ("_b", "VCE" in the estimation class)
    bool estimation() const { return row_kind == 49; }
};

// name, r(name), e(name); e(b), e(_b), e(V) and e(VCE) are the estimation
// results. e(Cns), another letter before "(", a form without ")" last or
// without a name inside: "invalid syntax" (198).
int ms_matspec_parse(const char *text, ms_matspec *out);

// The first word of the line, read up to a blank or a comma: missing gives
// "matrix name required" (100), longer than 132 bytes "invalid matrix name"
// (198).
int ms_matarg_word(parse_ctx *pc, std::string *word);

// A result text under noisily or debug: "{res}{p 2 2 2}", the text,
// "{p_end}".
void ms_show_paragraph(const std::string &text);

// "invalid at() specification;" then "unmatched open parenthesis" (depth
// above 0) or "unmatched close parenthesis"; 198.
int at_spec_error(int depth);

// Stores values (1 x n) as r(name) with default stripes. 0 or 950.
int ms_store_r_row(const char *name, const double *values, int n);

// A stripe the command may read after clearing r(): the stripe itself, or
// for a stripe of r() a private copy that the holder drops again.
class ms_stripe_hold {
public:
    // 0, or 950 when the copy cannot be made.
    int take(ms_stripe *ms, int kind);
    ~ms_stripe_hold();
    ms_stripe *get() const { return ms_; }

private:
    ms_stripe *ms_ = nullptr;
    bool copy_ = false;
};
