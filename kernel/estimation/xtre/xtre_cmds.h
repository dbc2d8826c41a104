// The internal commands of the random-effects estimators (_GetAdap,
// _GetQuad, _GetRho, _XTLLCalc) and the pieces of them that other
// random-effects code shares: the body of _GetAdap, the stripes of a posted
// gradient or Hessian, and the finish of _GetRho after its rho search.
#pragma once
#include <cstdint>

struct ms_stripe;
struct mlk_context;
struct syntax_ctx;

// Shared pieces of the commands' option handling. A message in the error
// style (flushed when asked); the code.
int xtre_fail(const char *text, int code, bool flush = false);
// The one existing variable an option names: its number; 0 when the option
// is absent, empty, names more than one variable or holds a word that
// names no variable (after the lookup's message), the option then marked
// incorrectly specified; minus the code of a Break or a refused allocation.
int xtre_one_var(syntax_ctx *sc, const char *name, int min);
// The standard syntax of the commands with a varlist: existing variables,
// factor variables and operators, an in range, no if, weight or =exp; an
// empty varlist is 102; operated columns put into temporaries holding
// their values, then factor variables expanded.
int xtre_parse_varlist(syntax_ctx *sc);
// The columns with time-series operators replaced by temporaries holding
// their values over the in range, so that the readers of plain columns
// (syn_value, the columns' variables) see the operated values; 0 or a code.
// To be called on a parsed varlist before its factor variables are expanded.
int xtre_operated_to_temps(syntax_ctx *sc);
// The variable whose cells hold the values of column j of the parsed
// varlist: the column's own variable, or for an operated column the
// temporary that xtre_operated_to_temps made for it.
int xtre_column_data_var(const syntax_ctx *sc, int j);
// b() copied into the buffer (matsize doubles): 0, or the code after its
// message; *cols gets the number of elements.
int xtre_load_b(const char *name, double *buf, int32_t *cols, bool flush_rows);

// The body of _GetAdap on a coefficient buffer of matsize doubles.
int xtre_cvar(double *coef);

// The likelihood engine behind _XTLLCalc (b and g of matsize doubles,
// negH matsize x matsize).
int xtre_lnf(double *b, double *g, double *negH);

// Row and column names of the global matrix `name`: each kind whose copy
// flag is set gets elements 0..n-1 of src without equations, the other the
// default names r1.. or c1... 0, 950 or the naming code (the matrix is
// dropped on failure), or the Break flag.
int xtre_post_stripes(const char *name, int32_t n, const ms_stripe *src, bool copy_rows, bool copy_cols);

// The end of _GetRho: the family's rho search (re_rho.h) on the current
// settings record, ln(rho / (1 - rho)) into the scalar rho_name, and b (c
// elements) with that value last posted again as the global matrix b_name
// with the default names r1.. on both stripes;
// the old matrix is replaced only once the new one and its stripes exist.
// 0 or a code.
int xtre_getrho_finish(mlk_context *ctx, const char *rho_name, const char *b_name, double *b, int32_t c);
