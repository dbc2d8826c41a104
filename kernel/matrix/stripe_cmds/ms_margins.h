// The post-estimation helpers of the margins, contrast and test programs
// over the coefficient stripe: at() and dydx() specifications, balancing
// multipliers and empty cells, means, chain-rule forms and derivative
// coefficients, varlists held against a stripe, element and equation
// labels of coefficient tables, the constraint matrix e(Cns), and the
// varlist commands of the margins family. Their command handlers are
// declared in kernel/matrix/commands.h; this header has what they share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/matrix/stripe/ms_types.h"

// One statistic word of at(): (mean), (p25), (omedian), (asbalanced) ...
// 0, or 198 after "(word) invalid statistic".
int at_stat_parse(const std::string &word, int32_t *stat, bool *oflag, int32_t *pnum);
// A statistic refused for continuous covariates or for factors; 0 or 198.
int at_stat_check_cont(int32_t stat);
int at_stat_check_factor(int32_t stat, int32_t pnum);

// One selected factor of the balancing and empty-cell routines.
struct balance_rec {
    const ms_fterm *fterm = nullptr;   // the factor's level record in the stripe
    uint8_t fixed = 0;                 // held at one level
    int32_t fixed_level = 0;           // that level's index
    int32_t cursor = 0;
};

// mult: n multipliers, missing where the routine is to fill them; the
// others are left alone. The Break code, or a failure code after its
// message (margins_cells_setup: 198, 322, 909).
int ms_fv_levels_mark(const ms_stripe *ms, int n, const balance_rec *recs, int nrecs, int byfreq, double *mult);
int margins_cells_setup(const ms_stripe *ms, int n, const balance_rec *recs, int nrecs, int byfreq, double *mult,
                        int *allempty);
int ms_fv_levels_mark2(const ms_stripe *ms, int n, const balance_rec *recs, int nrecs, double *mult, int *empty);

// The combination of an interaction term whose part level indices are lv;
// -1 when the term's table lacks it.
int iterm_find_combo(const ms_iterm *it, const std::vector<int> &lv);

// The elements first .. end-1 of the equation an equation specification
// names ("#1" and names; all elements of a stripe without equations), and
// its number. The lookup's codes.
int ms_equation_range(const ms_stripe *ms, const char *eqspec, int *first, int *end, int *eq);
