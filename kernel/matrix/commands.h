// The matrix commands the command table dispatches to. Every handler takes
// its fixed argument only and reads the rest of the line from the global
// parse context; it returns a return code. The file defining a handler
// includes this header, so each definition is checked against its one
// declaration here.
#pragma once

// The factor-variable parsing commands of ado-file programs: _fvparse,
// _lvset, _lvlist, _lvparse, _anovaparse, unopvarlist, _fv_check_depvar,
// fvexpand and _fvisclear.
int cmd_fvparse(int);
int cmd_lvset(int);
int cmd_lvlist(int);
int cmd_lvparse(int);
int cmd_anovaparse(int);
int cmd_unopvarlist(int);
int cmd_fv_check_depvar(int);
int cmd_fvexpand(int);
int cmd_fvisclear(int);
// fvrevar varlist [if] [in] [, substitute tsonly stub(name) list debug]
int cmd_fvrevar(int);
// mat_put_rr: a global matrix as the estimation work matrix "Rr".
int cmd_mat_put_rr(int arg);
// matrix; on failure the scratch matrices are dropped.
int cmd_matrix(int arg);
// numlist "list" [, options], result in r(numlist).
int cmd_numlist(int arg);
// tsrevar varlist [if] [in] [, list | substitute].
int cmd_tsrevar(int);

// ---- stripe_cmds/ ----
// Element parsing: _msparse, _ms_parse_parts.
int cmd_msparse(int);
int cmd_ms_parse_parts(int);
// Stripe information: _ms_omit_info, _ms_empty_info, _ms_build_info,
// _ms_eq_info, _ms_lf_info, _msdebug.
int cmd_ms_omit_info(int);
int cmd_ms_empty_info(int);
int cmd_ms_build_info(int);
int cmd_ms_eq_info(int);
int cmd_ms_lf_info(int);
int cmd_msdebug(int);
// Stripe maintenance: _ms_op_info, _ms_omit_unset, _ms_findomitted,
// _ms_setvalues, _post_fvinfo, _ms_build_fvinfo, _ms_modify.
int cmd_ms_op_info(int);
int cmd_ms_omit_unset(int);
int cmd_ms_findomitted(int);
int cmd_ms_setvalues(int);
int cmd_post_fvinfo(int);
int cmd_ms_build_fvinfo(int);
int cmd_ms_modify(int);
// The sample summaries of a varlist: _fvsum, _fv_term_info.
int cmd_fvsum(int);
int cmd_fv_term_info(int);
// The post-estimation helpers of the margins, contrast and test programs.
int cmd_ms_at_parse(int);
int cmd_ms_balance(int);
int cmd_ms_means(int);
int cmd_ms_chainrule(int);
int cmd_ms_dzb_dx(int);
int cmd_ms_dydx_parse(int);
int cmd_ms_extract_varlist(int);
int cmd_ms_check_varlist(int);
int cmd_ms_element_info(int);
int cmd_ms_display(int);
// The built-in command _check_eclass: the class code, which the dispatcher
// turns into 0, or into "last estimates not found" and 301 for class 0.
int cmd_check_eclass(int arg);
int cmd_ms_eq_display(int);
int cmd_strip_contrast(int);
int cmd_ms_strip_contrast(int);
int cmd_at_strip_contrast(int);
int cmd_pred_strip_contrast(int);
int cmd_unab_stripe(int);
int cmd_ms_dlg_list_test(int);
int cmd_margin(int);
