// The matrix subcommands that build a global matrix from sums over the
// observations of the dataset: matrix accum (X'X, constant last, with
// deviations, means() and absorb()), matrix vecaccum (y'X), matrix glsaccum
// (the sum over groups of X_g' W_g X_g) and matrix opaccum (the sum over
// groups of X_g' e_g e_g' X_g). Each builds its result under a scratch name
// and gives it the target name only when every step succeeded, so a
// failure leaves the target as it was.
#pragma once
#include <cstdint>
#include <string>

struct syntax_ctx;

// matrix accum A = [varlist] [if] [in] [weight] [, noconstant deviations
// means(name) absorb(varname) oldbuildraw]; work: (matsize + 1)^2 doubles
// of row stride matsize.
int mat_accum_cmd(double *work);
// matrix vecaccum a = y [varlist] [if] [in] [weight] [, noconstant
// oldbuildraw anysumok]; work: matsize doubles.
int mat_vecaccum_cmd(double *work);
// matrix glsaccum A = [varlist] [if] [in] [weight], group() glsmat() row()
// [noconstant]
int mat_glsaccum_cmd();
int glsaccum_run(double *result, double *x_cur, double *x_partner);
// matrix opaccum A = [varlist] [if] [in], group() opvar() [noconstant]
int mat_opaccum_cmd();
int opaccum_run(double *result, double *x_cur, double *x_partner);

// ---- shared by the four ---------------------------------------------------------

// The common start: the target name (matrix-name rules, not a reserved
// word), "=", a Break poll, and the rest of the line parsed by the standard
// syntax with weights as allowed (a weight typed without a kind is an
// analytic weight, with its note) and a factor-variable varlist when fv.
int accum_prologue(std::string *target, bool fv, bool weights);
// Gives the scratch matrix its row (which 0) or column (which 1) stripe:
// the context's columns (factor-variable aware, with time-series operator
// prefixes) and "_cons" with the constant; 950 when it cannot be made.
int accum_stripe(const char *scratch, int which, bool constant);
// The target takes the scratch matrix with its stripes; the target's old
// matrix, stripes and same-named scalar go.
int accum_publish(const std::string &target, const char *scratch);
// A stored sum: one that overflowed, or that a missing square root made
// missing, would read as a missing code or infinity; it is stored as ".".
double accum_clean(double v);

// Whether an observation continues the current run of a group variable.
struct group_state {
    int var = 0;
    int kind = 0;          // 0 number, 1 fixed-length string, 2 strL
    std::string text;      // the previous value of a string variable
    double number = 0;     // the previous value of a numeric variable
};
// With a negative obs, initialises the state for var's kind (the previous
// value the empty text, or "."); otherwise true when the value at obs
// equals the previous one, else it becomes the previous value and false.
bool group_same(group_state *g, int var, int64_t obs);
