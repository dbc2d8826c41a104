// The internal commands over matrix stripes and factor-variable lists that
// ado-file programs call: element parsing (_msparse, _ms_parse_parts),
// stripe information (_ms_omit_info, _ms_empty_info, _ms_build_info,
// _ms_eq_info, _ms_lf_info, _msdebug), stripe maintenance (_ms_op_info,
// _ms_omit_unset, _ms_findomitted, _ms_setvalues, _post_fvinfo,
// _ms_build_fvinfo, _ms_modify) and the sample summaries of a varlist
// (_fvsum, _fv_term_info). Each is a command handler of the dispatcher.
#pragma once

#include <vector>

#include "kernel/matrix/stripe/ms_types.h"

int cmd_msparse(int);
int cmd_ms_parse_parts(int);

int cmd_ms_omit_info(int);
int cmd_ms_empty_info(int);
int cmd_ms_build_info(int);
int cmd_ms_eq_info(int);
int cmd_ms_lf_info(int);
int cmd_msdebug(int);

int cmd_ms_op_info(int);
int cmd_ms_omit_unset(int);
int cmd_ms_findomitted(int);
int cmd_ms_setvalues(int);
int cmd_post_fvinfo(int);
int cmd_ms_build_fvinfo(int);
int cmd_ms_modify(int);

int cmd_fvsum(int);
int cmd_fv_term_info(int);

// The entry values of _ms_omit_info (with code: 3 empty, 2 base, 1
// omitted) and _ms_empty_info, one per element. 950 when memory runs out.
int ms_omit_vector(const ms_stripe *ms, bool code, bool constant, std::vector<double> *out);
void ms_empty_vector(const ms_stripe *ms, std::vector<double> *out);
// Appends src's elements to dst without the last k factor parts of each
// (a factor level becomes "_cons" when k is 1), with their information.
int ms_copy_fvignore(ms_stripe *dst, const ms_stripe *src, int k);
