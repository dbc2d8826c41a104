// _ROBUST varlist [if] [in] [weight] [, strata(varname) psu(varname)
//     cluster(varname) fpc(varname) subpop(varname) minus(#) zeroweight
//     variance(matname) vsrs(matname) srssubpop nofatal]
//
// The linearized variance of posted results (or of the variance() matrix)
// from one score variable per equation, under the design the options
// describe; r(N), r(N_strata), r(N_clust), r(sum_w) and with subpop()
// r(N_sub) and r(sum_wsub).
#pragma once

int cmd_robust(int arg);
