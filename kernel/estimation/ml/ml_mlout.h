// The coefficient table that matrix mlout prints for results of the
// constraint classes: the cluster note, the headings, and the rows of
// every equation (or the first, or up to neq) through the shared table
// printer, closed by a bottom rule (a separator with plus). The legacy
// results receive N, k and df_r from the header "gamma"; a header without
// coefficients prints nothing. 0, 1 after Break, or the printer's code.
#pragma once

int ml_coef_table(const char *eform, int first, int plus, int neq, double level);
