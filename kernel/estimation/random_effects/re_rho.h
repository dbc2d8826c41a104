// The starting value of the random-effect variance for the normal
// random-effects binary and count models: the weighted log likelihood at
// the starting coefficients (the linear prediction already in the
// current settings record's xb variable) is computed by Gauss-Hermite
// quadrature on the grid of variance fractions r = 0, 0.1, 0.2, ... (the
// random effect's variance r / (1 - r)), and the search returns the grid
// point after which it stopped rising. _XTRENORM and _GetRho run it with
// their own settings records.
#pragma once
#include <cstdint>

struct mlk_context;

// The search of family 1 probit, 2 logit, 3 complementary log-log or 4
// Poisson: one grid line per point when the context's log switch is on
// ("rho = " for probit, "tau = " otherwise, with the context's criterion
// text), the chosen r (0.1 to 0.7) into *r. 0 (the Break flag), or a
// worker's code (430 after "cannot compute lnsig2u initial value ", or the
// Break code), *r then unwritten.
int re_rho_search(int family, const mlk_context *ctx, double *r);

// The weighted log likelihood of the family at grid value r over the
// panels of the sample range into *v: 0, 430 with its message when a
// panel's quadrature sum is at most 1e-307 (*v then missing), or the Break
// code (*v unwritten).
int re_rho_grid_lnl(int family, double r, double *v);

// One grid line: "rho = " or "tau = ", r in %4.1f, five blanks, the label,
// " = " and v in %10.0g.
void re_rho_log(const char *label, double r, double v, bool tau);

// The last observation of the panel that starts at obs: the run of equal
// values of var from obs, within the sample range.
int64_t re_panel_end(int var, int64_t obs);
