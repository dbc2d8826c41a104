// The mode and scale of a panel's integrand in the random effect, which
// adaptive quadrature centres and spreads its nodes by: a grid over the
// integers -15..15 finds the region of the maximum, a bracket of a sign
// change of the first derivative and a bisection narrow it, one Newton step
// refines it, and the scale is the standard deviation of the normal
// approximation there. Every doubtful outcome falls back to mode 0 with
// scale 1, the non-adaptive rule.
#pragma once
#include <cstdint>

#include "kernel/estimation/xtre/xtre_panel.h"

// Fills panel->mode and panel->scale (and panel->fmode on success) through
// the record's callbacks. 0, a callback's non-zero code (Break), or the
// Break flag pending at one of its two checks.
int xtre_panel_mode_search(xtre_panel *panel);

// Looks near *x for a point where the first derivative has the other sign
// than at *x: on success moves *x there with *fail 0; else *fail 1 and *x
// kept. *step (reduced in place by tenths, down to about 1e-8) sets the
// spacing. 0, a callback's code, or the Break flag.
int xtre_bracket_root(double *x, xtre_panel *panel, uint8_t *fail, double *step);
