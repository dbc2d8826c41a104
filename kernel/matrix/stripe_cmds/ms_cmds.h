// The internal commands over matrix stripes and factor-variable lists that
// ado-file programs call: element parsing (_msparse, _ms_parse_parts),
// stripe information (_ms_omit_info, _ms_empty_info, _ms_build_info,
// _ms_eq_info, _ms_lf_info, _msdebug), stripe maintenance (_ms_op_info,
// _ms_omit_unset, _ms_findomitted, _ms_setvalues, _post_fvinfo,
// _ms_build_fvinfo, _ms_modify) and the sample summaries of a varlist
// (_fvsum, _fv_term_info). Each is a command handler of the dispatcher,
// declared in kernel/matrix/commands.h; this header has what they share.
#pragma once

#include <vector>

#include "kernel/matrix/stripe/ms_types.h"

// The mean of design column j after a means or level pass (a latent
// column 0, a column without its record missing).
struct fvlist;
double fvcol_mean(const fvlist *fv, int j);

// The entry values of _ms_omit_info (with code: 3 empty, 2 base, 1
// omitted) and _ms_empty_info, one per element. 950 when memory runs out.
int ms_omit_vector(const ms_stripe *ms, bool code, bool constant, std::vector<double> *out);
void ms_empty_vector(const ms_stripe *ms, std::vector<double> *out);
// Appends src's elements to dst without the last k factor parts of each
// (a factor level becomes "_cons" when k is 1), with their information.
int ms_copy_fvignore(ms_stripe *dst, const ms_stripe *src, int k);
