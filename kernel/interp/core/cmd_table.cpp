// The command table: every built-in command word with its minimum
// abbreviation, gate, extra behaviour, handler and fixed argument, grouped
// by first character and in dispatch order within each group. An entry
// whose handler is null is not built yet and is skipped as if absent.
// local, global and c_local take their work buffer inside the macro
// definer (mac_with_workbuf), which returns 9710 when none is free.
#include "kernel/interp/core/cmd_dispatch.h"

#include <cstring>

#include "kernel/data/commands.h"
#include "kernel/estimation/commands.h"
#include "kernel/expr/commands.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/matrix/commands.h"
#include "kernel/output/commands.h"
#include "kernel/programs/commands.h"
#include "kernel/winhost/commands.h"

namespace {

const cmd_entry table[] = {
    // Group "_"
    {"_ondot_block", 12, GATE_NONE, EXTRA_NONE, cmd_ondot_block, 1, nullptr},
    {"_ondot_unblock", 14, GATE_NONE, EXTRA_NONE, cmd_ondot_block, 0, nullptr},
    {"_anova10", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_anovaparse", 11, GATE_NONE, EXTRA_NONE, cmd_anovaparse, 0, nullptr},
    {"_anovatest", 10, GATE_NONE, EXTRA_NONE, cmd_test, 1, nullptr},
    {"_append", 7, GATE_NONE, EXTRA_NONE, cmd_append, 0, nullptr},
    {"_asis", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_bcalendar", 10, GATE_NONE, EXTRA_NONE, cmd_bcalendar, 0, nullptr},
    {"_byobs", 6, GATE_NONE, EXTRA_NONE, cmd_byobs, 0, nullptr},
    {"_clogit", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_clogit_lf", 10, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_cls", 4, GATE_NONE, EXTRA_NONE, cmd_cls, 0, nullptr},
    {"_cluster", 8, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_clustermat", 11, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_cnreg", 6, GATE_NONE, EXTRA_NONE, cmd_tobit, 0, nullptr},
    {"_datasignature", 8, GATE_NONE, EXTRA_NONE, cmd_datasignature, 0, nullptr},
    {"_describe", 9, GATE_NONE, EXTRA_NONE, cmd_describe, 0, nullptr},
    {"_dialog", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_dispdyndoc", 11, GATE_NONE, EXTRA_NONE, cmd_display, 1, nullptr},
    {"_dsasys", 7, GATE_UPDATE_ORIDE, EXTRA_NONE, cmd_dsasys, 0, nullptr},
    {"_datatest", 8, GATE_UPDATE_ORIDE, EXTRA_NONE, cmd_datatest, 0, nullptr},
    {"_dyndo", 6, GATE_NONE, EXTRA_NONE, do_cmd, 6, nullptr},
    {"_dyntext", 7, GATE_NONE, EXTRA_NONE, do_cmd, 5, nullptr},
    {"_dynweave", 5, GATE_NONE, EXTRA_NONE, do_cmd, 5, nullptr},
    {"_estimates", 4, GATE_V800, EXTRA_NONE, estimates_cmd, 3, nullptr},
    {"_export_delimited", 17, GATE_NONE, EXTRA_NONE, cmd_export_delimited, 0, nullptr},
    {"_test", 5, GATE_NONE, EXTRA_NONE, cmd_test, 0, nullptr},
    {"_findhlpalias", 12, GATE_NONE, EXTRA_NONE, cmd_findhlpalias, 0, nullptr},
    {"_gedi", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_GEEBT", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_GEEUC", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_GEERC", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_gllamm_fl", 9, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_gllamm_ord", 9, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_gllamm_lnu", 9, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_gllamm_nom", 9, GATE_NONE, EXTRA_NONE, cmd_gllamm_nom, 0, nullptr},
    {"_huber", 3, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_isexptrue", 10, GATE_NONE, EXTRA_NONE, cmd_isexptrue, 0, nullptr},
    {"_ktau", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_label", 6, GATE_NONE, EXTRA_NONE, cmd_label, 0, nullptr},
    {"_logit", 6, GATE_NONE, EXTRA_NONE, nullptr, 1, nullptr},
    {"_manova", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_manova10", 9, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_manovatest", 11, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_manovatest10", 13, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_merge", 4, GATE_NONE, EXTRA_NONE, cmd_merge, 0, nullptr},
    {"_mlmatbysum", 11, GATE_NONE, EXTRA_NONE, cmd__mlmatbysum, 0, nullptr},
    {"_mlogit", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_natscale", 9, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_ologit", 7, GATE_NONE, EXTRA_NONE, nullptr, 1, nullptr},
    {"_oprobit", 8, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_order", 6, GATE_NONE, EXTRA_NONE, cmd_order, 0, nullptr},
    {"_parse", 6, GATE_NONE, EXTRA_NONE, cmd_parse_groups, 0, nullptr},
    {"_predict", 8, GATE_NONE, EXTRA_NONE, cmd_predict, 0, nullptr},
    {"_pctile", 7, GATE_NONE, EXTRA_NONE, cmd_pctile, 0, nullptr},
    {"_probit", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_recast", 7, GATE_NONE, EXTRA_NONE, cmd_recast, 0, nullptr},
    {"_regress", 8, GATE_NONE, EXTRA_NONE, cmd_regress, 0, nullptr},
    {"_renamefile", 11, GATE_NONE, EXTRA_NONE, cmd_renamefile, 0, nullptr},
    {"_reg_to_anova", 13, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_rename", 7, GATE_NONE, EXTRA_NONE, cmd_rename, 0, nullptr},
    {"_return", 4, GATE_NONE, EXTRA_NONE, cmd_return_hold, 0, nullptr},
    {"_ROBUST", 7, GATE_NONE, EXTRA_NONE, cmd_robust, 0, nullptr},
    {"_rotate_mat", 11, GATE_NONE, EXTRA_NONE, cmd_rotate_mat, 0, nullptr},
    {"__rmall", 7, GATE_UPDATE_ORIDE, EXTRA_NONE, cmd_rmall, 0, nullptr},
    {"_rmcoll", 7, GATE_NONE, EXTRA_NONE, cmd_rmcoll, 0, nullptr},
    {"_search", 7, GATE_NONE, EXTRA_KMCL_HEADER, cmd_search, 0, nullptr},
    {"_sedi", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_svy", 4, GATE_NONE, EXTRA_NONE, cmd_svy, 0, nullptr},
    {"_tobit", 6, GATE_NONE, EXTRA_NONE, cmd_tobit, 1, nullptr},
    {"_tsnatscale", 9, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_XTRENORM", 9, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_XTLLCalc", 6, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_GetAdap", 6, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_GetRho", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_GetQuad", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_KDE", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_KDE2", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_LOWESS", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_kalman1", 8, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_qreg", 5, GATE_NONE, EXTRA_NONE, cmd_qreg, 0, nullptr},
    {"_unzipfile", 9, GATE_NONE, EXTRA_NONE, cmd_unzipfile, 0, nullptr},
    {"_xtarm", 6, GATE_NONE, EXTRA_NONE, cmd_xtabond_outdated, 0, nullptr},
    {"_xtmka", 6, GATE_NONE, EXTRA_NONE, cmd_xtabond_outdated, 0, nullptr},
    {"_xtmkz", 6, GATE_NONE, EXTRA_NONE, cmd_xtabond_outdated, 0, nullptr},
    {"_xtzw", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_xtzv", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_xtwhw", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_xta2", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_sfevdstd", 8, GATE_NONE, EXTRA_NONE, cmd_sfevdstd, 0, nullptr},
    {"_varfstd", 7, GATE_NONE, EXTRA_NONE, cmd_varfstd, 0, nullptr},
    {"_fevdstd", 7, GATE_NONE, EXTRA_NONE, cmd_fevdstd, 0, nullptr},
    {"_exact_msa", 2, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"_zipfile", 7, GATE_NONE, EXTRA_NONE, cmd_zipfile, 0, nullptr},
    {"_makecns", 8, GATE_NONE, EXTRA_NONE, cmd_makecns, 0, nullptr},
    {"_ms_extract_varlist", 19, GATE_NONE, EXTRA_NONE, cmd_ms_extract_varlist, 0, nullptr},
    {"_ms_check_varlist", 17, GATE_NONE, EXTRA_NONE, cmd_ms_check_varlist, 0, nullptr},
    {"_ms_at_parse", 12, GATE_NONE, EXTRA_NONE, cmd_ms_at_parse, 0, nullptr},
    {"_ms_dydx_parse", 14, GATE_NONE, EXTRA_NONE, cmd_ms_dydx_parse, 0, nullptr},
    {"_ms_balance", 11, GATE_NONE, EXTRA_NONE, cmd_ms_balance, 0, nullptr},
    {"_msparse", 8, GATE_NONE, EXTRA_NONE, cmd_msparse, 0, nullptr},
    {"_msdebug", 8, GATE_NONE, EXTRA_NONE, cmd_msdebug, 0, nullptr},
    {"_ms_parse_parts", 15, GATE_NONE, EXTRA_NONE, cmd_ms_parse_parts, 0, nullptr},
    {"_ms_means", 9, GATE_NONE, EXTRA_NONE, cmd_ms_means, 0, nullptr},
    {"_ms_chainrule", 13, GATE_NONE, EXTRA_NONE, cmd_ms_chainrule, 0, nullptr},
    {"_ms_dzb_dx", 10, GATE_NONE, EXTRA_NONE, cmd_ms_dzb_dx, 0, nullptr},
    {"_ms_eq_info", 11, GATE_NONE, EXTRA_NONE, cmd_ms_eq_info, 0, nullptr},
    {"_ms_lf_info", 11, GATE_NONE, EXTRA_NONE, cmd_ms_lf_info, 0, nullptr},
    {"_ms_element_info", 16, GATE_NONE, EXTRA_NONE, cmd_ms_element_info, 0, nullptr},
    {"_ms_display", 11, GATE_NONE, EXTRA_NONE, cmd_ms_display, 0, nullptr},
    {"_ms_eq_display", 14, GATE_NONE, EXTRA_NONE, cmd_ms_eq_display, 0, nullptr},
    {"_ms_omit_info", 13, GATE_NONE, EXTRA_NONE, cmd_ms_omit_info, 0, nullptr},
    {"_ms_empty_info", 14, GATE_NONE, EXTRA_NONE, cmd_ms_empty_info, 0, nullptr},
    {"_ms_op_info", 11, GATE_NONE, EXTRA_NONE, cmd_ms_op_info, 0, nullptr},
    {"_ms_omit_unset", 14, GATE_NONE, EXTRA_NONE, cmd_ms_omit_unset, 0, nullptr},
    {"_ms_build_info", 14, GATE_NONE, EXTRA_NONE, cmd_ms_build_info, 0, nullptr},
    {"_fv_check_depvar", 16, GATE_NONE, EXTRA_NONE, cmd_fv_check_depvar, 0, nullptr},
    {"_fv_term_info", 13, GATE_NONE, EXTRA_NONE, cmd_fv_term_info, 0, nullptr},
    {"_fvparse", 8, GATE_NONE, EXTRA_NONE, cmd_fvparse, 0, nullptr},
    {"_lvset", 6, GATE_NONE, EXTRA_NONE, cmd_lvset, 0, nullptr},
    {"_lvlist", 6, GATE_NONE, EXTRA_NONE, cmd_lvlist, 0, nullptr},
    {"_lvparse", 8, GATE_NONE, EXTRA_NONE, cmd_lvparse, 0, nullptr},
    {"_fvsum", 5, GATE_NONE, EXTRA_NONE, cmd_fvsum, 0, nullptr},
    {"_fvisclear", 10, GATE_NONE, EXTRA_NONE, cmd_fvisclear, 0, nullptr},
    {"_check_eclass", 13, GATE_NONE, EXTRA_CHECK_ECLASS, cmd_check_eclass, 0, nullptr},
    {"_ms_dlg_list_test", 17, GATE_NONE, EXTRA_NONE, cmd_ms_dlg_list_test, 0, nullptr},
    {"_ms_strip_contrast", 18, GATE_NONE, EXTRA_NONE, cmd_ms_strip_contrast, 0, nullptr},
    {"_at_strip_contrast", 18, GATE_NONE, EXTRA_NONE, cmd_at_strip_contrast, 0, nullptr},
    {"_pred_strip_contrast", 20, GATE_NONE, EXTRA_NONE, cmd_pred_strip_contrast, 0, nullptr},
    {"_strip_contrast", 15, GATE_NONE, EXTRA_NONE, cmd_strip_contrast, 0, nullptr},
    {"_view", 5, GATE_NONE, EXTRA_NONE, cmd_view_topic, 1, nullptr},
    {"_unab", 5, GATE_NONE, EXTRA_NONE, cmd_unab_stripe, 0, nullptr},
    {"_ms_findomitted", 14, GATE_NONE, EXTRA_NONE, cmd_ms_findomitted, 0, nullptr},
    {"_ms_setvalues", 12, GATE_NONE, EXTRA_NONE, cmd_ms_setvalues, 0, nullptr},
    {"_s57", 4, GATE_NONE, EXTRA_NONE, cmd_s57, 0, nullptr},
    {"_spctest", 8, GATE_NONE, EXTRA_NONE, cmd_spctest, 0, nullptr},
    {"_post_fvinfo", 12, GATE_NONE, EXTRA_NONE, cmd_post_fvinfo, 0, nullptr},
    {"_ms_build_fvinfo", 16, GATE_NONE, EXTRA_NONE, cmd_ms_build_fvinfo, 0, nullptr},
    {"_ms_modify", 10, GATE_NONE, EXTRA_NONE, cmd_ms_modify, 0, nullptr},
    // Group A
    {"about", 5, GATE_NONE, EXTRA_NONE, cmd_about, 0, nullptr},
    {"about_dlg", 9, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"ado", 3, GATE_NONE, EXTRA_NONE, cmd_ado, 0, nullptr},
    {"anovadef", 8, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"args", 4, GATE_NONE, EXTRA_NONE, cmd_args, 0, nullptr},
    {"assert", 2, GATE_NONE, EXTRA_NONE, cmd_assert, 0, nullptr},
    // Group B
    {"by", 2, GATE_NONE, EXTRA_NONE, cmd_by, 0, nullptr},
    {"bysort", 3, GATE_NONE, EXTRA_NONE, cmd_by, 1, nullptr},
    {"break", 5, GATE_NONE, EXTRA_NONE, nobreak, 1, nullptr},
    {"browse", 2, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"beep", 2, GATE_NONE, EXTRA_NONE, cmd_beep, 0, nullptr},
    // Group C
    {"cat", 3, GATE_NONE, EXTRA_NONE, cmd_type, 0, nullptr},
    {"capture", 3, GATE_NONE, EXTRA_NONE, capture, 0, nullptr},
    {"chdir", 5, GATE_NONE, EXTRA_NONE, cmd_cd, 0, nullptr},
    {"cd", 2, GATE_NONE, EXTRA_NONE, cmd_cd, 0, nullptr},
    {"char", 4, GATE_NONE, EXTRA_NONE, cmd_char, 0, nullptr},
    {"checksum", 8, GATE_NONE, EXTRA_NONE, cmd_checksum, 0, nullptr},
    {"chelp", 2, GATE_NONE, EXTRA_NONE, cmd_chelp, 0, nullptr},
    {"class", 5, GATE_NONE, EXTRA_NONE, cmd_class, 0, nullptr},
    {"c_local", 7, GATE_NONE, EXTRA_NONE, mac_cmd_define, MAC_DEF_CLOCAL, nullptr},
    {"cls", 3, GATE_NONE, EXTRA_RESULT_ZERO, nullptr, 0, nullptr},
    {"compress", 8, GATE_NONE, EXTRA_NONE, cmd_compress, 0, nullptr},
    {"confirm", 4, GATE_NONE, EXTRA_NONE, cmd_confirm, 0, nullptr},
    {"constraint", 4, GATE_NONE, EXTRA_NONE, cmd_constraint, 0, nullptr},
    {"continue", 8, GATE_NONE, EXTRA_NONE, cmd_continue, 0, nullptr},
    {"copy", 4, GATE_NONE, EXTRA_NONE, cmd_copy, 0, nullptr},
    {"cp", 2, GATE_V600, EXTRA_NONE, cmd_copy, 0, nullptr},
    {"count", 3, GATE_NONE, EXTRA_NONE, cmd_count, 0, nullptr},
    {"cox", 3, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"correlate", 3, GATE_NONE, EXTRA_NONE, cmd_correlate, 0, nullptr},
    {"cmdlog", 6, GATE_NONE, EXTRA_NONE, log_cmd, 1, nullptr},
    {"creturn", 4, GATE_NONE, EXTRA_NONE, cmd_creturn, 0, nullptr},
    {"clist", 2, GATE_NONE, EXTRA_NONE, cmd_clist, 0, nullptr},
    // Group D
    {"debug", 5, GATE_NONE, EXTRA_NONE, cmd_debug, 0, nullptr},
    {"decode", 3, GATE_NONE, EXTRA_NONE, cmd_decode, 0, nullptr},
    {"dir", 3, GATE_NONE, EXTRA_NONE, cmd_dir, 0, nullptr},
    {"display", 2, GATE_NONE, EXTRA_NONE, cmd_display, 0, nullptr},
    {"discard", 7, GATE_NONE, EXTRA_NONE, cmd_discard, 0, nullptr},
    {"do_dlg", 6, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"do", 2, GATE_NONE, EXTRA_NONE, do_cmd, 0, nullptr},
    {"drop", 4, GATE_NONE, EXTRA_NONE, cmd_drop_keep, 0, nullptr},
    {"doedit", 3, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"datatimer", 8, GATE_NONE, EXTRA_NONE, cmd_datatimer, 0, nullptr},
    {"di_g", 4, GATE_NONE, EXTRA_DI_G, cmd_display, 0, nullptr},
    {"dyngen", 6, GATE_NONE, EXTRA_NONE, cmd_byobs, 0, nullptr},
    // Group E
    {"edit", 2, GATE_NONE, EXTRA_NONE, nullptr, 1, nullptr},
    {"else", 4, GATE_NONE, EXTRA_NONE, cmd_else, 0, nullptr},
    {"encode", 2, GATE_NONE, EXTRA_NONE, cmd_encode, 0, nullptr},
    {"erase", 5, GATE_NONE, EXTRA_NONE, cmd_erase, 0, nullptr},
    {"error", 3, GATE_NONE, EXTRA_NONE, cmd_error, 0, nullptr},
    {"ereturn", 4, GATE_V800, EXTRA_NONE, estimates_cmd, 2, nullptr},
    {"expr_query", 10, GATE_V800, EXTRA_NONE, cmd_expr_query, 0, nullptr},
    {"estimates", 3, GATE_BELOW_V800, EXTRA_NONE, estimates_cmd, 1, nullptr},
    {"exit", 1, GATE_NONE, EXTRA_NONE, exit_cmd, 0, nullptr},
    {"expand", 6, GATE_NONE, EXTRA_NONE, cmd_expand, 0, nullptr},
    // Group F
    {"forvalues", 4, GATE_NONE, EXTRA_NONE, cmd_forvalues_entry, 0, nullptr},
    {"foreach", 7, GATE_NONE, EXTRA_NONE, cmd_foreach_entry, 0, nullptr},
    {"factor_cmd8", 11, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"fdadescribe", 6, GATE_NONE, EXTRA_NONE, cmd_fdadescribe, 0, nullptr},
    {"fdasave", 6, GATE_NONE, EXTRA_NONE, cmd_fdasave, 0, nullptr},
    {"fdause", 6, GATE_NONE, EXTRA_NONE, cmd_fdause, 0, nullptr},
    {"fft", 3, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"format", 4, GATE_NONE, EXTRA_NONE, cmd_format, 0, nullptr},
    {"file", 4, GATE_NONE, EXTRA_NONE, cmd_file, 0, nullptr},
    {"filefilter", 5, GATE_NONE, EXTRA_NONE, cmd_filefilter, 0, nullptr},
    {"flist", 2, GATE_NONE, EXTRA_NONE, cmd_list, 1, nullptr},
    {"fvexpand", 8, GATE_NONE, EXTRA_NONE, cmd_fvexpand, 0, nullptr},
    {"fvrevar", 7, GATE_NONE, EXTRA_NONE, cmd_fvrevar, 0, nullptr},
    // Group G
    {"generate", 1, GATE_NONE, EXTRA_NONE, cmd_generate, 0, nullptr},
    {"gettoken", 8, GATE_NONE, EXTRA_NONE, cmd_gettoken, 0, nullptr},
    {"global", 2, GATE_NONE, EXTRA_NONE, mac_cmd_define, MAC_DEF_GLOBAL, nullptr},
    {"gdi", 3, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"gph", 3, GATE_BELOW_V800, EXTRA_NONE, nullptr, 0, nullptr},
    {"graph", 2, GATE_BELOW_V800, EXTRA_NONE, nullptr, 0, nullptr},
    {"graph7", 6, GATE_NONE, EXTRA_NONE, nullptr, 1, nullptr},
    {"gr7", 3, GATE_NONE, EXTRA_NONE, nullptr, 1, nullptr},
    {"gprefs", 6, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    // Group H
    {"haver", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"hexdump", 7, GATE_NONE, EXTRA_NONE, cmd_hexdump, 0, nullptr},
    // Group I
    {"include", 7, GATE_NONE, EXTRA_NONE, do_cmd, 4, nullptr},
    {"if", 2, GATE_NONE, EXTRA_NONE, cmd_if_entry, 0, nullptr},
    {"infile", 3, GATE_NONE, EXTRA_NONE, cmd_infile, 0, nullptr},
    {"infix", 5, GATE_NONE, EXTRA_NONE, cmd_infix, 0, nullptr},
    {"input", 3, GATE_NONE, EXTRA_NONE, cmd_input, 0, nullptr},
    {"insheet", 4, GATE_NONE, EXTRA_NONE, cmd_insheet, 0, nullptr},
    {"inspect", 3, GATE_NONE, EXTRA_NONE, cmd_inspect, 0, nullptr},
    // Group J
    {"javacall", 8, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"jniinit", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    // Group K
    {"keep", 4, GATE_NONE, EXTRA_NONE, cmd_drop_keep, 1, nullptr},
    {"k", 1, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"kavu", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"kavu_clear", 10, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"kavu_describe", 13, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"kavu_drop", 9, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"kavu_klib", 9, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"kavu_memory", 11, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"kavu_kosave", 11, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"kavu_rename", 11, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"kavu_which", 10, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    // Group L
    {"local", 3, GATE_NONE, EXTRA_NONE, mac_cmd_define, MAC_DEF_LOCAL, nullptr},
    {"list", 1, GATE_NONE, EXTRA_NONE, cmd_list, 0, nullptr},
    {"ls", 2, GATE_NONE, EXTRA_NONE, cmd_dir, 0, nullptr},
    {"labeldefine_dlg", 15, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"lookup", 2, GATE_NONE, EXTRA_KMCL_HEADER, cmd_search, 0, nullptr},
    {"log", 3, GATE_NONE, EXTRA_NONE, log_cmd, 0, nullptr},
    {"log_dlg", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    // Group M
    {"macro", 2, GATE_NONE, EXTRA_NONE, mac_cmd_macro, 0, nullptr},
    {"man", 3, GATE_NONE, EXTRA_NONE, cmd_chelp, 0, nullptr},
    {"mark", 4, GATE_NONE, EXTRA_MARK, cmd_mark, 0, mark_parallel},
    {"markout", 7, GATE_NONE, EXTRA_NONE, cmd_markout, 0, nullptr},
    {"marksample", 10, GATE_NONE, EXTRA_NONE, cmd_marksample, 0, nullptr},
    {"markin", 6, GATE_NONE, EXTRA_MARK, cmd_markin, 0, markin_parallel},
    {"mat_put_rr", 10, GATE_NONE, EXTRA_NONE, cmd_mat_put_rr, 0, nullptr},
    {"matrix", 3, GATE_NONE, EXTRA_NONE, cmd_matrix, 0, nullptr},
    {"memory", 6, GATE_NONE, EXTRA_NONE, cmd_memory, 0, nullptr},
    {"mkdir", 5, GATE_NONE, EXTRA_NONE, cmd_mkdir, 0, nullptr},
    {"mleval", 6, GATE_NONE, EXTRA_NONE, cmd_mleval, 0, nullptr},
    {"mlsum", 5, GATE_NONE, EXTRA_NONE, cmd_mlsum, 0, nullptr},
    {"mlvecsum", 8, GATE_NONE, EXTRA_NONE, cmd_mlvecsum, 0, nullptr},
    {"mlmatsum", 8, GATE_NONE, EXTRA_NONE, cmd_mlmatsum, 0, nullptr},
    {"mlmatbysum", 8, GATE_NONE, EXTRA_NONE, cmd_mlmatbysum, 0, nullptr},
    {"more", 3, GATE_NONE, EXTRA_NONE, cmd_more, 0, nullptr},
    {"move", 3, GATE_NONE, EXTRA_NONE, cmd_move, 0, nullptr},
    {"margin", 6, GATE_NONE, EXTRA_NONE, cmd_margin, 0, nullptr},
    // Group N
    {"noisily", 1, GATE_NONE, EXTRA_NONE, quietly, 0, nullptr},
    {"net", 3, GATE_NONE, EXTRA_NONE, cmd_net, 0, nullptr},
    {"news", 4, GATE_NONE, EXTRA_NONE, cmd_news, 0, nullptr},
    {"nobreak", 7, GATE_NONE, EXTRA_NONE, nobreak, 0, nullptr},
    {"numlist", 7, GATE_V600, EXTRA_NONE, cmd_numlist, 0, nullptr},
    {"notify", 6, GATE_NONE, EXTRA_NONE, cmd_notify, 0, nullptr},
    {"notes_dlg", 9, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"novarabbrev", 11, GATE_NONE, EXTRA_NONE, varabbrev, 1, nullptr},
    // Group O
    {"odbc", 4, GATE_NONE, EXTRA_NONE, cmd_odbc, 0, nullptr},
    {"oldgprefs", 9, GATE_NONE, EXTRA_RESULT_ZERO, nullptr, 0, nullptr},
    {"oneway", 2, GATE_NONE, EXTRA_NONE, cmd_tabulate, 1, nullptr},
    {"outfile", 2, GATE_NONE, EXTRA_NONE, cmd_outfile, 0, nullptr},
    {"outsheet", 4, GATE_NONE, EXTRA_NONE, cmd_outsheet, 0, nullptr},
    // Group P
    {"parse", 3, GATE_NONE, EXTRA_NONE, cmd_parse, 0, nullptr},
    {"plot", 2, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"plugin", 4, GATE_NONE, EXTRA_NONE, cmd_plugin, 0, nullptr},
    {"postfile", 8, GATE_NONE, EXTRA_NONE, cmd_postfile, 0, nullptr},
    {"post", 4, GATE_NONE, EXTRA_NONE, cmd_post, 0, nullptr},
    {"postclose", 9, GATE_NONE, EXTRA_NONE, cmd_postclose, 0, nullptr},
    {"postutil", 8, GATE_NONE, EXTRA_NONE, cmd_postutil, 0, nullptr},
    {"preserve", 8, GATE_NONE, EXTRA_NONE, cmd_preserve, 0, nullptr},
    {"printgr", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"program", 2, GATE_NONE, EXTRA_NONE, cmd_program, 0, nullptr},
    {"projmanager", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"push", 4, GATE_NONE, EXTRA_NONE, cmd_push, 0, nullptr},
    {"pwd", 3, GATE_NONE, EXTRA_NONE, cmd_pwd, 0, nullptr},
    {"predict", 3, GATE_BELOW_V600, EXTRA_NONE, cmd_predict, 0, nullptr},
    // Group Q
    {"quietly", 3, GATE_NONE, EXTRA_NONE, quietly, 1, nullptr},
    {"query", 1, GATE_NONE, EXTRA_NONE, cmd_query, 0, nullptr},
    // Group R
    {"replace", 7, GATE_NONE, EXTRA_NONE, cmd_replace, 0, nullptr},
    {"restore", 7, GATE_NONE, EXTRA_NONE, cmd_restore, 0, nullptr},
    {"rename", 3, GATE_BELOW_V1200, EXTRA_NONE, cmd_rename, 0, nullptr},
    {"return", 3, GATE_NONE, EXTRA_NONE, cmd_return, 0, nullptr},
    {"rotate_cmd8", 11, GATE_NONE, EXTRA_NONE, cmd_rotate8, 0, nullptr},
    {"rm", 2, GATE_NONE, EXTRA_NONE, cmd_erase, 0, nullptr},
    {"rmdir", 5, GATE_NONE, EXTRA_NONE, cmd_rmdir, 0, nullptr},
    {"run", 2, GATE_NONE, EXTRA_NONE, do_cmd, 1, nullptr},
    // Group S
    {"save", 2, GATE_NONE, EXTRA_NONE, cmd_save, 0, nullptr},
    {"save_dlg", 8, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"scalar", 3, GATE_NONE, EXTRA_NONE, cmd_scalar, 0, nullptr},
    {"search_dlg", 10, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"set", 2, GATE_NONE, EXTRA_NONE, set_cmd_entry, 0, nullptr},
    {"score_cmd8", 10, GATE_NONE, EXTRA_NONE, cmd_score8, 0, nullptr},
    {"shell", 2, GATE_NONE, EXTRA_NONE, cmd_shell, 0, nullptr},
    {"sort", 2, GATE_NONE, EXTRA_NONE, cmd_sort, 0, nullptr},
    {"sleep", 5, GATE_NONE, EXTRA_NONE, cmd_sleep, 0, nullptr},
    {"snapshot", 8, GATE_NONE, EXTRA_NONE, cmd_snapshot, 0, nullptr},
    {"sreturn", 4, GATE_NONE, EXTRA_NONE, cmd_sreturn, 0, nullptr},
    {"summarize", 2, GATE_NONE, EXTRA_NONE, cmd_summarize, 0, nullptr},
    {"syntax", 6, GATE_NONE, EXTRA_SYNTAX, cmd_syntax, 0, nullptr},
    {"sysdir", 6, GATE_NONE, EXTRA_NONE, cmd_sysdir, 0, nullptr},
    {"subwin", 6, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"sysmenu", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"serset", 6, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"stypop", 6, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    // Group T
    {"tabdisp", 4, GATE_NONE, EXTRA_NONE, cmd_tabdisp, 0, nullptr},
    {"tabulate", 2, GATE_NONE, EXTRA_NONE, cmd_tabulate, 0, nullptr},
    {"tempvar", 7, GATE_NONE, EXTRA_NONE, cmd_tempname, 1, nullptr},
    {"tempname", 8, GATE_NONE, EXTRA_NONE, cmd_tempname, 1, nullptr},
    {"tempfile", 7, GATE_NONE, EXTRA_NONE, cmd_tempname, 0, nullptr},
    {"timer", 5, GATE_NONE, EXTRA_NONE, cmd_timer, 0, nullptr},
    {"tokenize", 5, GATE_NONE, EXTRA_NONE, cmd_tokenize, 0, nullptr},
    {"tsrevar", 7, GATE_NONE, EXTRA_NONE, cmd_tsrevar, 0, nullptr},
    {"type", 2, GATE_NONE, EXTRA_NONE, cmd_type, 0, nullptr},
    {"translate", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"translator", 10, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"transmap", 8, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    // Group U
    {"update", 6, GATE_NONE, EXTRA_NONE, cmd_update, 0, nullptr},
    {"use", 1, GATE_NONE, EXTRA_NONE, cmd_use, 0, nullptr},
    {"use_dlg", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"unabcmd", 7, GATE_NONE, EXTRA_NONE, cmd_unabcmd, 0, nullptr},
    {"unopvarlist", 7, GATE_NONE, EXTRA_NONE, cmd_unopvarlist, 0, nullptr},
    // Group V
    {"varmanage", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"version", 4, GATE_NONE, EXTRA_NONE, cmd_version, 0, nullptr},
    {"varabbrev", 9, GATE_NONE, EXTRA_NONE, varabbrev, 0, nullptr},
    {"view", 4, GATE_NONE, EXTRA_NONE, cmd_view, 0, nullptr},
    // Group W
    {"while", 2, GATE_NONE, EXTRA_NONE, cmd_if_entry, 1, nullptr},
    {"which", 4, GATE_NONE, EXTRA_NONE, cmd_which, 0, nullptr},
    {"winexec", 7, GATE_NONE, EXTRA_NONE, cmd_winexec, 0, nullptr},
    {"wdlg", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"wdctl", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"wdupdate", 8, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"window", 3, GATE_NONE, EXTRA_NONE, cmd_window, 0, nullptr},
    {"wmenu", 5, GATE_NONE, EXTRA_NONE, cmd_wmenu, 0, nullptr},
    // Group X
    {"xmlsave", 6, GATE_NONE, EXTRA_NONE, cmd_xmlsave, 0, nullptr},
    {"xmluse", 6, GATE_NONE, EXTRA_NONE, cmd_xmluse, 0, nullptr},
    {"xshell", 3, GATE_NONE, EXTRA_NONE, cmd_winexec, 1, nullptr},
};

// Skip mode: the words recognised while lines are passed over. The handlers
// are those of the same words in the table above; quietly's minimum is
// taken from the version by the dispatcher.
const cmd_entry skip_table[] = {
    {"_byobs", 6, GATE_NONE, EXTRA_NONE, cmd_byobs, 0, nullptr},
    {"_cls", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"break", 5, GATE_NONE, EXTRA_NONE, nobreak, 1, nullptr},
    {"capture", 3, GATE_NONE, EXTRA_NONE, capture, 0, nullptr},
    {"class", 5, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"dyngen", 6, GATE_NONE, EXTRA_NONE, cmd_byobs, 0, nullptr},
    {"else", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"foreach", 7, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"forvalues", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"if", 2, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"k", 1, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"kavu", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"noisily", 1, GATE_NONE, EXTRA_NONE, quietly, 0, nullptr},
    {"nobreak", 7, GATE_NONE, EXTRA_NONE, nobreak, 0, nullptr},
    {"novarabbrev", 11, GATE_NONE, EXTRA_NONE, varabbrev, 1, nullptr},
    {"quietly", 3, GATE_NONE, EXTRA_NONE, quietly, 1, nullptr},
    {"version", 4, GATE_NONE, EXTRA_NONE, nullptr, 0, nullptr},
    {"varabbrev", 9, GATE_NONE, EXTRA_NONE, varabbrev, 0, nullptr},
    {"while", 2, GATE_NONE, EXTRA_NONE, nullptr, 1, nullptr},
};

// Internal words outside the lettered groups, matched only in full: the
// help check that help programs run.
const cmd_entry exact_words[] = {
    {"HELPCHK", 7, GATE_NONE, EXTRA_NONE, cmd_chelp, 1, nullptr},
};

bool gate_open(cmd_gate gate)
{
    switch (gate) {
    case GATE_NONE: return true;
    case GATE_V800: return interp.version >= 800;
    case GATE_V600: return interp.version >= 600;
    case GATE_BELOW_V800: return interp.version < 800;
    case GATE_BELOW_V600: return interp.version < 600;
    case GATE_BELOW_V1200: return interp.version < 1200;
    case GATE_UPDATE_ORIDE: return ksettings.update_oride != 0;
    }
    return false;
}

// "_" and the letters "a" to "x" have groups; other first characters
// (capitals, digits, "y", "z", punctuation) go straight to program lookup.
bool in_group(char c)
{
    return c == '_' || (c >= 'a' && c <= 'x');
}

}  // namespace

const cmd_entry *const cmd_table = table;
const int cmd_table_size = sizeof(table) / sizeof(table[0]);
const cmd_entry *const cmd_skip_table = skip_table;
const int cmd_skip_table_size = sizeof(skip_table) / sizeof(skip_table[0]);

const cmd_entry *cmd_match_entry(const char *word, bool built_only)
{
    if (!in_group(word[0])) {
        for (const cmd_entry &e : exact_words)
            if (std::strcmp(word, e.word) == 0)
                return &e;
        return nullptr;
    }
    for (int i = 0; i < cmd_table_size; ++i) {
        const cmd_entry *e = &cmd_table[i];
        if (e->word[0] != word[0] || (built_only && !e->handler) || !gate_open(e->gate))
            continue;
        if (cmd_abbrev_match(word, e->word, e->min))
            return e;
    }
    return nullptr;
}

const cmd_entry *cmd_find_entry(const char *word)
{
    return cmd_match_entry(word, true);
}

const cmd_entry *cmd_find_skip_entry(const char *word)
{
    for (int i = 0; i < cmd_skip_table_size; ++i) {
        const cmd_entry *s = &cmd_skip_table[i];
        int min = s->min;
        if (std::strcmp(s->word, "quietly") == 0)
            min = interp.version >= 800 ? 1 : 3;
        if (!cmd_abbrev_match(word, s->word, min))
            continue;
        // The handler is that of the same word in the command table.
        for (int j = 0; j < cmd_table_size; ++j) {
            const cmd_entry *e = &cmd_table[j];
            if (std::strcmp(e->word, s->word) == 0)
                return e->handler ? e : nullptr;
        }
        return nullptr;
    }
    return nullptr;
}
