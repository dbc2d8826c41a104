// What the internal stripe commands share: the matrix argument (a global
// matrix by name, r(name), e(name), e(b) for the estimation stripe), the
// first-word form of it (the "matrix not found" report is
// ms_report_matrix_not_found of ms_fvinfo.h), the raw result paragraph of
// noisily, the unmatched-parenthesis report, r() row vectors
// with default stripes, and a private copy of a stripe that lives in r(),
// so that clearing r() cannot free what a command still reads.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_types.h"

struct parse_ctx;

// The three kinds a matrix argument names.
struct ms_matdesc {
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
int ms_matdesc_parse(const char *text, ms_matdesc *out);

// The first word of the line, read up to a blank or a comma: missing gives
// "matrix name required" (100), longer than 132 bytes "invalid matrix name"
// (198).
int ms_matarg_word(parse_ctx *pc, std::string *word, size_t longest = 132, bool syntax_error = false);
// longest: the longest word taken; syntax_error: a longer word is "invalid
// syntax" (198) rather than "invalid matrix name".

// The text of the line before its first comma; the context is left at
// that comma (or at the end of the line) for the options.
std::string ms_text_before_comma(parse_ctx *pc);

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

// Stores data (rows x cols, by rows) as the r() matrix name and gives it the
// stripes the two builders make (each 0, 1 after Break, or a failure
// reported as 950). 0, 1 or 950.
using ms_stripe_builder = std::function<int(ms_stripe *)>;
int ms_store_r_matrix(const char *name, const double *data, int rows, int cols, const ms_stripe_builder &row_stripe,
                      const ms_stripe_builder &col_stripe);
// Builders: numbered names (prefix1 .. prefixN) and a single plain name.
ms_stripe_builder ms_numbered(const char *prefix);
ms_stripe_builder ms_one_name(const std::string &op, const std::string &name);

// The stripe a matrix() option names (the estimation stripe without one):
// found through a hold, so that clearing r() cannot free it. Absent: 301
// for the estimation stripe, else "matrix not found" (111). row: the row
// stripe (refused for the estimation stripe when row_refused).
struct ms_option_stripe {
    ms_matdesc desc;
    ms_stripe_hold hold;
    ms_stripe *ms = nullptr;
};
int ms_option_stripe_find(const char *matrix_arg, bool row, ms_option_stripe *out);

// The grammar version of elements typed by users: the version in force,
// never below 14.99.
int ms_user_grammar();

// How a typed name resolves among the variable and the factor terms of a
// stripe (as the varabbrev setting allows abbreviations).
enum ms_covariate_status { COV_FOUND, COV_AMBIGUOUS, COV_NOT_FOUND, COV_BOTH_EXACT };
ms_covariate_status ms_covariate_find(const ms_stripe *ms, const char *prefix, const char *name, int *term,
                                      bool *factor);
// The words of an element kind that is no covariate: "error terms",
// "latent terms", "functions", "levels of interactions", "levels of
// products"; null for variables and factor levels.
const char *ms_refused_kind_words(const ms_eldesc *desc);
// The operator prefix and name of a simple or factor term.
std::string ms_term_op(const ms_term *term);
std::string ms_term_name(const ms_term *term);
// Every element of the term is a free parameter.
bool ms_term_allfree(const ms_term *term);
