// The built-in function table and the handlers of the built-ins that the
// evaluator calls through its handler table.
#include "kernel/expr/funcs/expr_functable.h"

#include <cstring>

#include "kernel/expr/dates/date_builtins.h"
#include "kernel/expr/vm/expr_handlers.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/vm/expr_subscripts.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_builtins.h"
#include "kernel/expr/funcs/regex_funcs.h"
#include "kernel/expr/funcs/rng_builtins.h"
#include "kernel/expr/strings/str_handlers.h"

namespace {

// Maps built-in function names to opcodes and opcodes to the handlers that compute them. Resolving
// a name scans a table with expr_func_find or expr_form_find, and the row found supplies the
// opcode, the argument and result kinds, and the flags to clear. At run time the opcode selects a
// handler, which takes its operands from the frame's numeric stack. The tables and the
// registrations in expr_builtins_install are separate lists joined by opcode alone, so a new
// built-in needs both. In the rows N, S and NONE fill the kind columns, and a matrix is the plain
// number 2.
constexpr uint8_t N = 0, S = 1, NONE = 128;
// For rows that use shared state but do not depend on observation order, such as replay and
// abbrev: parallel_safe is cleared and one_pass_safe is left as it was.
constexpr uint8_t P = EXPR_CLEARS_PARALLEL;
// For rows that must also keep to observation order or read a shared current record, such as
// filewrite, serset and the Unicode forms. Rows that spell out EXPR_CLEARS_BOTH, such as uniform0,
// carry the same value, 2.
constexpr uint8_t D = EXPR_CLEARS_BOTH;

}  // namespace

// Main table: the function rows whose kernels exist. Operators are not
// rows here; the parser has them.
const expr_func_row expr_main_table[] = {
    // 1 numeric -> numeric
    {"abs", OP_abs, 1, N, N, 0, 0, 0},
    {"log", OP_log, 1, N, N, 0, 0, 0},
    {"exp", OP_exp, 1, N, N, 0, 0, 0},
    {"sqrt", OP_sqrt, 1, N, N, 0, 0, 0},
    {"trunc", OP_trunc, 1, N, N, 0, 0, 0},
    {"int", OP_trunc, 1, N, N, 0, 0, 0},
    {"float", OP_float, 1, N, N, 0, 0, 0},
    {"group", OP_group, 1, N, N, 0, 0, 0},
    {"invnormal", OP_invnormal, 1, N, N, 0, 0, 0},
    {"atan", OP_atan, 1, N, N, 0, 0, 0},
    {"sin", OP_sin, 1, N, N, 0, 0, 0},
    {"cos", OP_cos, 1, N, N, 0, 0, 0},
    {"sign", OP_sign, 1, N, N, 0, 0, 0},
    {"_result", OP_u_result, 1, N, N, 0, 0, 0},
    {"lngamma", OP_lngamma, 1, N, N, 0, 0, 0},
    {"ln", OP_log, 1, N, N, 0, 0, 0},
    {"log10", OP_log10, 1, N, N, 0, 0, 0},
    {"lnfactorial", OP_lnfactorial, 1, N, N, 0, 0, 0},
    {"tan", OP_tan, 1, N, N, 0, 0, 0},
    {"asin", OP_asin, 1, N, N, 0, 0, 0},
    {"acos", OP_acos, 1, N, N, 0, 0, 0},
    {"dofd", OP_dofd, 1, N, N, 0, 0, 0},
    {"floor", OP_floor, 1, N, N, 0, 0, 0},
    {"ceil", OP_ceil, 1, N, N, 0, 0, 0},
    {"logit", OP_logit, 1, N, N, 0, 0, 0},
    {"invlogit", OP_invlogit, 1, N, N, 0, 0, 0},
    {"cloglog", OP_cloglog, 1, N, N, 0, 0, 0},
    {"invcloglog", OP_invcloglog, 1, N, N, 0, 0, 0},
    {"tanh", OP_tanh, 1, N, N, 0, 0, 0},
    {"atanh", OP_atanh, 1, N, N, 0, 0, 0},
    {"hours", OP_hours, 1, N, N, 0, 0, 0},
    {"minutes", OP_minutes, 1, N, N, 0, 0, 0},
    {"seconds", OP_seconds, 1, N, N, 0, 0, 0},
    {"msofhours", OP_msofhours, 1, N, N, 0, 0, 0},
    {"msofminutes", OP_msofminutes, 1, N, N, 0, 0, 0},
    {"msofseconds", OP_msofseconds, 1, N, N, 0, 0, 0},
    {"sinh", OP_sinh, 1, N, N, 0, 0, 0},
    {"asinh", OP_asinh, 1, N, N, 0, 0, 0},
    {"cosh", OP_cosh, 1, N, N, 0, 0, 0},
    {"acosh", OP_acosh, 1, N, N, 0, 0, 0},
    {"expm1", OP_expm1, 1, N, N, 0, 0, 0},
    {"ln1p", OP_ln1p, 1, N, N, 0, 0, 0},
    {"log1p", OP_log1p, 1, N, N, 0, 0, 0},
    {"ln1m", OP_ln1m, 1, N, N, 0, 0, 0},
    {"log1m", OP_log1m, 1, N, N, 0, 0, 0},
    // no argument -> numeric
    {"uniform0", OP_uniform0, 0, NONE, N, 0, 0, EXPR_CLEARS_BOTH},
    {"_by", OP_u_by, 0, NONE, N, 0, 0, 0},
    {"_bylastcall", OP_u_bylastcall, 0, NONE, N, 0, 0, 0},
    {"_byindex", OP_u_byindex, 0, NONE, N, 0, 0, 0},
    {"_byn1", OP_u_byn1, 0, NONE, N, 0, 0, 0},
    {"_byn2", OP_u_byn2, 0, NONE, N, 0, 0, 0},
    {"runiform0", OP_uniform0, 0, NONE, N, 0, 0, EXPR_CLEARS_BOTH},
    // A process-wide counter: never on several threads at once.
    {"invokememoryerror", OP_invokememoryerror, 0, NONE, N, 0, 0, P},
    // 2 numeric -> numeric
    {"comb", OP_comb, 2, N, N, 0, 0, 0},
    {"atan2", OP_atan2, 2, N, N, 0, 0, 0},
    // 3 numeric -> numeric
    {"_ibeta_old", OP_u_ibeta_old, 3, N, N, 0, 0, 0},
    // Distributions, special functions and numeric utilities.
    {"normal", OP_normal, 1, N, N, 0, 0, 0},
    {"normprob", OP_normal, 1, N, N, 0, 0, 0},
    {"lnnormal", OP_lnnormal, 1, N, N, 0, 0, 0},
    {"lnormal", OP_lnnormal, 1, N, N, 0, 0, 0},
    {"_hyp2f1", OP_u_hyp2f1, 1, N, N, 0, 0, 0},
    {"digamma", OP_digamma, 1, N, N, 0, 0, 0},
    {"trigamma", OP_trigamma, 1, N, N, 0, 0, 0},
    // replay() reads the running program's local macro 0.
    {"replay", OP_replay, 0, NONE, N, 0, 0, P},
    {"mod", OP_mod, 2, N, N, 0, 0, 0},
    {"tprob", OP_tprob, 2, N, N, 0, 0, 0},
    {"chi2", OP_chi2, 2, N, N, 0, 0, 0},
    {"_chi2_old", OP_u_chi2_old, 2, N, N, 0, 0, 0},
    {"chi2tail", OP_chi2tail, 2, N, N, 0, 0, 0},
    {"_chi2tail_old", OP_u_chi2tail_old, 2, N, N, 0, 0, 0},
    {"invchi2", OP_invchi2, 2, N, N, 0, 0, 0},
    {"_invchi2_old", OP_u_invchi2_old, 2, N, N, 0, 0, 0},
    {"invchi2tail", OP_invchi2tail, 2, N, N, 0, 0, 0},
    {"_invchi2tail_old", OP_u_invchi2tail_old, 2, N, N, 0, 0, 0},
    {"chiprob", OP_u_chi2tail_old, 2, N, N, 0, 0, 0},
    {"_gammap_old", OP_u_gammap_old, 2, N, N, 0, 0, 0},
    {"gammap", OP_gammap, 2, N, N, 0, 0, 0},
    {"gammaptail", OP_gammaptail, 2, N, N, 0, 0, 0},
    {"dgammapda", OP_dgammapda, 2, N, N, 0, 0, 0},
    {"dgammapdx", OP_dgammapdx, 2, N, N, 0, 0, 0},
    {"dgammapdada", OP_dgammapdada, 2, N, N, 0, 0, 0},
    {"dgammapdadx", OP_dgammapdadx, 2, N, N, 0, 0, 0},
    {"dgammapdxdx", OP_dgammapdxdx, 2, N, N, 0, 0, 0},
    {"_invgammap_old", OP_u_invgammap_old, 2, N, N, 0, 0, 0},
    {"invgammap", OP_invgammap, 2, N, N, 0, 0, 0},
    {"invgammaptail", OP_invgammaptail, 2, N, N, 0, 0, 0},
    {"_lnbk", OP_u_lnbk, 2, N, N, 0, 0, 0},
    {"_dibk", OP_u_dibk, 2, N, N, 0, 0, 0},
    {"_tribk", OP_u_tribk, 2, N, N, 0, 0, 0},
    {"reldif", OP_reldif, 2, N, N, 0, 0, 0},
    {"ttail", OP_ttail, 2, N, N, 0, 0, 0},
    {"_ttail_old", OP_u_ttail_old, 2, N, N, 0, 0, 0},
    {"invttail", OP_invttail, 2, N, N, 0, 0, 0},
    {"_invttail_old", OP_u_invttail_old, 2, N, N, 0, 0, 0},
    {"chop", OP_chop, 2, N, N, 0, 0, 0},
    {"tden", OP_tden, 2, N, N, 0, 0, 0},
    {"poisson", OP_poisson, 2, N, N, 0, 0, 0},
    {"poissontail", OP_poissontail, 2, N, N, 0, 0, 0},
    {"poissonp", OP_poissonp, 2, N, N, 0, 0, 0},
    {"invpoisson", OP_invpoisson, 2, N, N, 0, 0, 0},
    {"invpoissontail", OP_invpoissontail, 2, N, N, 0, 0, 0},
    {"chi2den", OP_chi2den, 2, N, N, 0, 0, 0},
    {"t", OP_t, 2, N, N, 0, 0, 0},
    {"invt", OP_invt, 2, N, N, 0, 0, 0},
    {"fprob", OP_fprob, 3, N, N, 0, 0, 0},
    {"invfprob", OP_invfprob, 3, N, N, 0, 0, 0},
    {"Ftail", OP_fprob, 3, N, N, 0, 0, 0},
    {"F", OP_F, 3, N, N, 0, 0, 0},
    {"_Ftail_old", OP_u_Ftail_old, 3, N, N, 0, 0, 0},
    {"_F_old", OP_u_F_old, 3, N, N, 0, 0, 0},
    {"invFtail", OP_invfprob, 3, N, N, 0, 0, 0},
    {"invF", OP_invF, 3, N, N, 0, 0, 0},
    {"_invFtail_old", OP_u_invFtail_old, 3, N, N, 0, 0, 0},
    {"_invF_old", OP_u_invF_old, 3, N, N, 0, 0, 0},
    {"nchi", OP_nchi, 3, N, N, 0, 0, 0},
    {"nchi2", OP_nchi, 3, N, N, 0, 0, 0},
    {"invnchi", OP_invnchi, 3, N, N, 0, 0, 0},
    {"invnchi2", OP_invnchi, 3, N, N, 0, 0, 0},
    {"_invnchi2_old", OP_u_invnchi2_old, 3, N, N, 0, 0, 0},
    {"npnchi", OP_npnchi, 3, N, N, 0, 0, 0},
    {"npnchi2", OP_npnchi2, 3, N, N, 0, 0, 0},
    {"_npnchi2_old", OP_npnchi, 3, N, N, 0, 0, 0},
    {"binomialtail", OP_binomialtail, 3, N, N, 0, 0, 0},
    {"binomial", OP_binomial, 3, N, N, 0, 0, 0},
    {"_Binomial_old", OP_u_Binomial_old, 3, N, N, 0, 0, 0},
    {"invbinomial", OP_invbinomial, 3, N, N, 0, 0, 0},
    {"invbinomialtail", OP_invbinomialtail, 3, N, N, 0, 0, 0},
    {"_invbinomial_old", OP_u_invbinomial_old, 3, N, N, 0, 0, 0},
    {"binorm", OP_binorm, 3, N, N, 0, 0, 0},
    {"binormal", OP_binorm, 3, N, N, 0, 0, 0},
    {"ibeta", OP_ibeta, 3, N, N, 0, 0, 0},
    {"ibetatail", OP_ibetatail, 3, N, N, 0, 0, 0},
    {"_Eabsk", OP_u_Eabsk, 3, N, N, 0, 0, 0},
    {"clip", OP_clip, 3, N, N, 0, 0, 0},
    {"betaden", OP_betaden, 3, N, N, 0, 0, 0},
    {"invibeta", OP_invibeta, 3, N, N, 0, 0, 0},
    {"_invibeta_old", OP_u_invibeta_old, 3, N, N, 0, 0, 0},
    {"invibetatail", OP_invibetatail, 3, N, N, 0, 0, 0},
    {"Fden", OP_Fden, 3, N, N, 0, 0, 0},
    {"E1overkBin", OP_E1overkBin, 3, N, N, 0, 0, 0},
    {"E1overkHyp", OP_E1overkHyp, 3, N, N, 0, 0, 0},
    {"binomialp", OP_binomialp, 3, N, N, 0, 0, 0},
    {"nbinomial", OP_nbinomial, 3, N, N, 0, 0, 0},
    {"nbinomialtail", OP_nbinomialtail, 3, N, N, 0, 0, 0},
    {"nbinomialp", OP_nbinomialp, 3, N, N, 0, 0, 0},
    {"invnbinomial", OP_invnbinomial, 3, N, N, 0, 0, 0},
    {"invnbinomialtail", OP_invnbinomialtail, 3, N, N, 0, 0, 0},
    {"tukeyprob", OP_tukeyprob, 3, N, N, 0, 0, 0},
    {"invtukeyprob", OP_invtukeyprob, 3, N, N, 0, 0, 0},
    {"dunnettprob", OP_dunnettprob, 3, N, N, 0, 0, 0},
    {"invdunnettprob", OP_invdunnettprob, 3, N, N, 0, 0, 0},
    {"nt", OP_nt, 3, N, N, 0, 0, 0},
    {"npnt", OP_npnt, 3, N, N, 0, 0, 0},
    {"nttail", OP_nttail, 3, N, N, 0, 0, 0},
    {"invnttail", OP_invnttail, 3, N, N, 0, 0, 0},
    {"ntden", OP_ntden, 3, N, N, 0, 0, 0},
    {"nchi2den", OP_nchi2den, 3, N, N, 0, 0, 0},
    {"nchi2tail", OP_nchi2tail, 3, N, N, 0, 0, 0},
    {"invnchi2tail", OP_invnchi2tail, 3, N, N, 0, 0, 0},
    {"invnt", OP_invnt, 3, N, N, 0, 0, 0},
    {"lnigammaden", OP_lnigammaden, 3, N, N, 0, 0, 0},
    {"igaussianden", OP_igaussianden, 3, N, N, 0, 0, 0},
    {"igaussian", OP_igaussian, 3, N, N, 0, 0, 0},
    {"igaussiantail", OP_igaussiantail, 3, N, N, 0, 0, 0},
    {"invigaussian", OP_invigaussian, 3, N, N, 0, 0, 0},
    {"invigaussiantail", OP_invigaussiantail, 3, N, N, 0, 0, 0},
    {"lnigaussianden", OP_lnigaussianden, 3, N, N, 0, 0, 0},
    {"laplaceden", OP_laplaceden, 3, N, N, 0, 0, 0},
    {"laplace", OP_laplace, 3, N, N, 0, 0, 0},
    {"laplacetail", OP_laplacetail, 3, N, N, 0, 0, 0},
    {"invlaplace", OP_invlaplace, 3, N, N, 0, 0, 0},
    {"invlaplacetail", OP_invlaplacetail, 3, N, N, 0, 0, 0},
    {"lnlaplaceden", OP_lnlaplaceden, 3, N, N, 0, 0, 0},
    {"cauchyden", OP_cauchyden, 3, N, N, 0, 0, 0},
    {"cauchy", OP_cauchy, 3, N, N, 0, 0, 0},
    {"cauchytail", OP_cauchytail, 3, N, N, 0, 0, 0},
    {"invcauchy", OP_invcauchy, 3, N, N, 0, 0, 0},
    {"invcauchytail", OP_invcauchytail, 3, N, N, 0, 0, 0},
    {"lncauchyden", OP_lncauchyden, 3, N, N, 0, 0, 0},
    {"autocode", OP_autocode, 4, N, N, 0, 0, 0},
    {"gammaden", OP_gammaden, 4, N, N, 0, 0, 0},
    {"kavuel", OP_kavuel, 4, N, N, 0, 0, 0},
    {"nbetaden", OP_nbetaden, 4, N, N, 0, 0, 0},
    {"nibeta", OP_nibeta, 4, N, N, 0, 0, 0},
    {"invnibeta", OP_invnibeta, 4, N, N, 0, 0, 0},
    {"_invnibeta_old", OP_u_invnibeta_old, 4, N, N, 0, 0, 0},
    {"nFden", OP_nFden, 4, N, N, 0, 0, 0},
    {"nFtail", OP_nFtail, 4, N, N, 0, 0, 0},
    {"invnFtail", OP_invnFtail, 4, N, N, 0, 0, 0},
    {"_invnFtail_old", OP_u_invnFtail_old, 4, N, N, 0, 0, 0},
    {"hypergeometric", OP_hypergeometric, 4, N, N, 0, 0, 0},
    {"hypergeometricp", OP_hypergeometricp, 4, N, N, 0, 0, 0},
    {"srangeprob", OP_srangeprob, 4, N, N, 0, 0, 0},
    {"invsrangeprob", OP_invsrangeprob, 4, N, N, 0, 0, 0},
    {"nF", OP_nF, 4, N, N, 0, 0, 0},
    {"npnF", OP_npnF, 4, N, N, 0, 0, 0},
    {"invnF", OP_invnF, 4, N, N, 0, 0, 0},
    {"lngentden", OP_lngentden, 4, N, N, 0, 0, 0},
    // 1 string -> numeric
    {"length", OP_length, 1, S, N, 0, 0, 0},
    {"strlen", OP_length, 1, S, N, 0, 0, 0},
    {"real", OP_real, 1, S, N, 0, 0, 0},
    {"fmtwidth", OP_fmtwidth, 1, S, N, 0, 0, 0},
    // 1 numeric -> string
    {"char", OP_char, 1, N, S, 0, 0, 0},
    // Byte string functions.
    {"wordcount", OP_wordcount, 1, S, N, 0, 0, 0},
    {"lower", OP_lower, 1, S, S, 0, 0, 0},
    {"upper", OP_upper, 1, S, S, 0, 0, 0},
    {"proper", OP_proper, 1, S, S, 0, 0, 0},
    {"strlower", OP_lower, 1, S, S, 0, 0, 0},
    {"strupper", OP_upper, 1, S, S, 0, 0, 0},
    {"strproper", OP_proper, 1, S, S, 0, 0, 0},
    {"strtitle", OP_proper, 1, S, S, 0, 0, 0},
    {"itrim", OP_itrim, 1, S, S, 0, 0, 0},
    {"ltrim", OP_ltrim, 1, S, S, 0, 0, 0},
    {"rtrim", OP_rtrim, 1, S, S, 0, 0, 0},
    {"trim", OP_trim, 1, S, S, 0, 0, 0},
    {"stritrim", OP_itrim, 1, S, S, 0, 0, 0},
    {"strltrim", OP_ltrim, 1, S, S, 0, 0, 0},
    {"strrtrim", OP_rtrim, 1, S, S, 0, 0, 0},
    {"strtrim", OP_trim, 1, S, S, 0, 0, 0},
    {"reverse", OP_reverse, 1, S, S, 0, 0, 0},
    {"strreverse", OP_reverse, 1, S, S, 0, 0, 0},
    {"strsubdp", OP_strsubdp, 1, S, S, 0, 0, 0},
    {"soundex", OP_soundex, 1, S, S, 0, 0, 0},
    {"soundex_nara", OP_soundex_nara, 1, S, S, 0, 0, 0},
    {"strpos", OP_strpos, 2, S, N, 0, 0, 0},
    {"index", OP_strpos, 2, S, N, 0, 0, 0},
    {"strrpos", OP_strrpos, 2, S, N, 0, 0, 0},
    {"match", OP_strmatch, 2, S, N, 0, 0, 0},
    {"strmatch", OP_strmatch, 2, S, N, 0, 0, 0},
    {"indexnot", OP_indexnot, 2, S, N, 0, 0, 0},
    // Files are read and written by one thread, in observation order.
    {"fileexists", OP_fileexists, 1, S, N, 0, 0, EXPR_CLEARS_BOTH},
    {"filereaderror", OP_filereaderror, 1, S, N, 0, 0, EXPR_CLEARS_BOTH},
    {"fileread", OP_fileread, 1, S, S, 0, 0, EXPR_CLEARS_BOTH},
    // The value kind alone: safe on any thread.
    {"_stristext", OP_u_stristext, 1, S, N, 0, 0, 0},
    {"_strisbinary", OP_u_strisbinary, 1, S, N, 0, 0, 0},
    // The current folder and the output layer's shared converters and
    // switches: one thread at a time.
    {"geturi", OP_geturi, 1, S, S, 0, 0, P},
    {"kmcl2txt", OP_kmcl2txt, 1, S, S, 0, 0, P},
    // Regular expressions share one cached program and subject: never on
    // several threads at once, and regexs() depends on observation order.
    {"regexm", OP_regexm, 2, S, N, 0, 0, EXPR_CLEARS_BOTH},
    {"regex", OP_regexm, 2, S, N, 0, 0, EXPR_CLEARS_BOTH},
    {"regexr", OP_regexr, 3, S, S, 0, 0, EXPR_CLEARS_BOTH},
    {"regexs", OP_regexs, 1, N, S, 0, 0, EXPR_CLEARS_BOTH},
    // Dates and times. The rows that can read leapseconds.maint keep to one
    // thread, so that its first load happens once.
    {"dow", OP_dow, 1, N, N, 0, 0, 0},          {"day", OP_day, 1, N, N, 0, 0, 0},
    {"month", OP_month, 1, N, N, 0, 0, 0},      {"year", OP_year, 1, N, N, 0, 0, 0},
    {"yofd", OP_year, 1, N, N, 0, 0, 0},        {"dofy", OP_dofy, 1, N, N, 0, 0, 0},
    {"dofh", OP_dofh, 1, N, N, 0, 0, 0},        {"dofq", OP_dofq, 1, N, N, 0, 0, 0},
    {"dofm", OP_dofm, 1, N, N, 0, 0, 0},        {"dofw", OP_dofw, 1, N, N, 0, 0, 0},
    {"hofd", OP_hofd, 1, N, N, 0, 0, 0},        {"qofd", OP_qofd, 1, N, N, 0, 0, 0},
    {"mofd", OP_mofd, 1, N, N, 0, 0, 0},        {"wofd", OP_wofd, 1, N, N, 0, 0, 0},
    {"halfyear", OP_halfyear, 1, N, N, 0, 0, 0}, {"quarter", OP_quarter, 1, N, N, 0, 0, 0},
    {"week", OP_week, 1, N, N, 0, 0, 0},        {"doy", OP_doy, 1, N, N, 0, 0, 0},
    {"Cofc", OP_Cofc, 1, N, N, 0, 0, P},        {"cofC", OP_cofC, 1, N, N, 0, 0, P},
    {"hh", OP_hh, 1, N, N, 0, 0, 0},            {"mm", OP_mm, 1, N, N, 0, 0, 0},
    {"ss", OP_ss, 1, N, N, 0, 0, 0},            {"hhC", OP_hhC, 1, N, N, 0, 0, P},
    {"mmC", OP_mmC, 1, N, N, 0, 0, P},          {"ssC", OP_ssC, 1, N, N, 0, 0, P},
    {"dofc", OP_dofc, 1, N, N, 0, 0, 0},        {"dofC", OP_dofC, 1, N, N, 0, 0, P},
    {"cofd", OP_cofd, 1, N, N, 0, 0, 0},        {"Cofd", OP_Cofd, 1, N, N, 0, 0, P},
    {"yw", OP_yw, 2, N, N, 0, 0, 0},            {"ym", OP_ym, 2, N, N, 0, 0, 0},
    {"yq", OP_yq, 2, N, N, 0, 0, 0},            {"yh", OP_yh, 2, N, N, 0, 0, 0},
    {"mdy", OP_mdy, 3, N, N, 0, 0, 0},          {"hms", OP_hms, 3, N, N, 0, 0, 0},
    {"Chms", OP_Chms, 3, N, N, 0, 0, P},        {"dhms", OP_dhms, 4, N, N, 0, 0, 0},
    {"Cdhms", OP_Cdhms, 4, N, N, 0, 0, P},      {"mdyhms", OP_mdyhms, 6, N, N, 0, 0, 0},
    {"Cmdyhms", OP_Cmdyhms, 6, N, N, 0, 0, P},
    // The current serset is one global record read through its window.
    {"serset", OP_serset, 2, N, N, 0, 0, D},
    {"strserset", OP_strserset, 2, N, S, 0, 0, D},
    {nullptr, 0, 0, 0, 0, 0, 0, 0},
};

// Old names that apply up to a version (x100). The main table's own invt
// row is found first, so the invt row here is never reached.
const expr_func_row expr_oldname_table[] = {
    {"invchi", OP_invchi, 2, N, N, 0, 600, 0},
    {"invt", OP_invt_old, 2, N, N, 0, 600, 0},
    {nullptr, 0, 0, 0, 0, 0, 0, 0},
};

// Variadic rows: minimum count, maximum count, argument kind, result kind.
const expr_func_row expr_variadic_table[] = {
    {"recode", OP_recode, 3, 255, N, N, 0, 0},
    {"irecode", OP_irecode, 2, 255, N, N, 0, 0},
    {"max", OP_max, 2, 255, N, N, 0, 0},
    {"min", OP_min, 2, 255, N, N, 0, 0},
    {"round", OP_round, 1, 2, N, N, 0, 0},
    {nullptr, 0, 0, 0, 0, 0, 0, 0},
};

// One matrix argument, numeric result: name and opcode only.
const expr_func_row expr_matscalar_table[] = {
    {"trace", OP_trace, 1, 2, N, 0, 0, 0},
    {"det", OP_det, 1, 2, N, 0, 0, 0},
    {"rowsof", OP_rowsof, 1, 2, N, 0, 0, 0},
    {"colsof", OP_colsof, 1, 2, N, 0, 0, 0},
    {"diag0cnt", OP_diag0cnt, 1, 2, N, 0, 0, 0},
    {"matmissing", OP_matmissing, 1, 2, N, 0, 0, 0},
    {"issym", OP_issym, 1, 2, N, 0, 0, 0},
    {"issymmetric", OP_issym, 1, 2, N, 0, 0, 0},
    {nullptr, 0, 0, 0, 0, 0, 0, 0},
};
// Matrix results, in matrix expressions only: count and argument kind.
const expr_func_row expr_matmatrix_table[] = {
    {"I", OP_I, 1, N, 2, 0, 0, 0},
    {"J", OP_J, 3, N, 2, 0, 0, 0},
    {"matuniform", OP_matuniform, 2, N, 2, 0, 0, 0},
    {"syminv", OP_invsym, 1, 2, 2, 0, 0, 0},
    {"invsym", OP_invsym, 1, 2, 2, 0, 0, 0},
    {"corr", OP_corr, 1, 2, 2, 0, 0, 0},
    {"diag", OP_diag, 1, 2, 2, 0, 0, 0},
    {"vecdiag", OP_vecdiag, 1, 2, 2, 0, 0, 0},
    {"cholesky", OP_cholesky, 1, 2, 2, 0, 0, 0},
    {"inv", OP_inv, 1, 2, 2, 0, 0, 0},
    {"hadamard", OP_hadamard, 2, 2, 2, 0, 0, 0},
    {"vec", OP_vec, 1, 2, 2, 0, 0, 0},
    {nullptr, 0, 0, 0, 0, 0, 0, 0},
};

// The fixed forms of the string functions handled by name: a name's rows
// stand together, one per argument count.
const expr_form_row expr_form_table[] = {
    // Byte string functions.
    {"substr", "snn", OP_substr, S, 0},
    {"bsubstr", "snn", OP_substr, S, 0},
    {"strtoname", "s", OP_strtoname1, S, 0},
    {"strtoname", "sn", OP_strtoname2, S, 0},
    {"word", "sn", OP_word, S, 0},
    // The abbreviation is built in a process-wide buffer.
    {"abbrev", "sn", OP_abbrev, S, P},
    {"subinstr", "sssn", OP_subinstr, S, 0},
    {"subinword", "sssn", OP_subinword, S, 0},
    {"plural", "ns", OP_plural2, S, 0},
    {"plural", "nss", OP_plural3, S, 0},
    {"filewrite", "ss", OP_filewrite2, N, D},
    {"filewrite", "ssn", OP_filewrite3, N, D},
    // Unicode string functions: the layer's kept objects and the converter
    // cache are used by one thread, in observation order.
    {"udstrlen", "s", OP_udstrlen, N, D},
    {"udsubstr", "snn", OP_udsubstr, S, D},
    {"stringleftcol", "sn", OP_stringleftcol, S, D},
    {"stringrightcol", "sn", OP_stringrightcol, S, D},
    {"ustrleft", "sn", OP_ustrleft, S, D},
    {"ustrright", "sn", OP_ustrright, S, D},
    {"stringcharidxofcol", "sn", OP_stringcharidxofcol, N, D},
    {"ustrfrom", "ssn", OP_ustrfrom, S, D},
    {"ustrto", "ssn", OP_ustrto, S, D},
    {"ustrlen", "s", OP_ustrlen, N, D},
    {"ulength", "s", OP_ustrlen, N, D},
    {"ustrinvalidcnt", "s", OP_ustrinvalidcnt, N, D},
    {"ustrtohex", "s", OP_ustrtohex1, S, D},
    {"ustrtohex", "sn", OP_ustrtohex2, S, D},
    {"ustrtoname", "s", OP_ustrtoname1, S, D},
    {"ustrtoname", "sn", OP_ustrtoname2, S, D},
    {"ustrreverse", "s", OP_ustrreverse, S, D},
    {"ustrpos", "ss", OP_ustrpos2, N, D},
    {"ustrpos", "ssn", OP_ustrpos3, N, D},
    {"ustrfindfirst", "ss", OP_ustrpos2, N, D},
    {"ustrfindfirst", "ssn", OP_ustrpos3, N, D},
    {"ustrupper", "s", OP_ustrupper1, S, D},
    {"ustrupper", "ss", OP_ustrupper2, S, D},
    {"uupper", "s", OP_ustrupper1, S, D},
    {"uupper", "ss", OP_ustrupper2, S, D},
    {"ustrlower", "s", OP_ustrlower1, S, D},
    {"ustrlower", "ss", OP_ustrlower2, S, D},
    {"ulower", "s", OP_ustrlower1, S, D},
    {"ulower", "ss", OP_ustrlower2, S, D},
    {"ustrnormalize", "ss", OP_ustrnormalize, S, D},
    {"ustrregexm", "ss", OP_ustrregexm2, N, D},
    {"ustrregexm", "ssn", OP_ustrregexm3, N, D},
    {"ustrregexrf", "sss", OP_ustrregexrf3, S, D},
    {"ustrregexrf", "sssn", OP_ustrregexrf4, S, D},
    {"ustrregexra", "sss", OP_ustrregexra3, S, D},
    {"ustrregexra", "sssn", OP_ustrregexra4, S, D},
    {"ustrregexs", "n", OP_ustrregexs, S, D},
    {"ustrrtrim", "s", OP_ustrrtrim, S, D},
    {"ustrtrim", "s", OP_ustrtrim, S, D},
    {"ustrltrim", "s", OP_ustrltrim, S, D},
    {"ustrsortkey", "s", OP_ustrsortkey1, S, D},
    {"ustrsortkey", "ss", OP_ustrsortkey2, S, D},
    {"ustrcompare", "ss", OP_ustrcompare2, N, D},
    {"ustrcompare", "sss", OP_ustrcompare3, N, D},
    {"ustrfix", "s", OP_ustrfix1, S, D},
    {"ustrfix", "ss", OP_ustrfix2, S, D},
    {"ustrtitle", "s", OP_ustrtitle1, S, D},
    {"ustrtitle", "ss", OP_ustrtitle2, S, D},
    {"usubstr", "snn", OP_usubstr, S, D},
    {"ustrunescape", "s", OP_ustrunescape, S, D},
    {"ustrrpos", "ss", OP_ustrrpos2, N, D},
    {"ustrrpos", "ssn", OP_ustrrpos3, N, D},
    {"ustrfindlast", "ss", OP_ustrrpos2, N, D},
    {"ustrfindlast", "ssn", OP_ustrrpos3, N, D},
    {"ustrreplace", "sssn", OP_ustrreplace, S, D},
    {"usubinstr", "sssn", OP_ustrreplace, S, D},
    {"ustrwordcount", "s", OP_ustrwordcount1, N, D},
    {"ustrwordcount", "ss", OP_ustrwordcount2, N, D},
    {"ustrwordcnt", "s", OP_ustrwordcount1, N, D},
    {"ustrwordcnt", "ss", OP_ustrwordcount2, N, D},
    {"ustrword", "sn", OP_ustrword2, S, D},
    {"ustrword", "sns", OP_ustrword3, S, D},
    {"uchar", "n", OP_uchar, S, D},
    {"ustrcompareex", "sssnnnnnnn", OP_ustrcompareex, N, D},
    {"ustrsortkeyex", "ssnnnnnnn", OP_ustrsortkeyex, S, D},
    {"printablebytes", "s", OP_printablebytes, S, D},
    {"collatorversion", "s", OP_collatorversion, S, D},
    {"collatorlocale", "sn", OP_collatorlocale, S, D},
    {"wordbreaklocale", "sn", OP_wordbreaklocale, S, D},
    {"tobytes", "s", OP_tobytes1, S, D},
    {"tobytes", "sn", OP_tobytes2, S, D},
    {"byte_to_charlead", "sn", OP_byte_to_charlead, N, D},
    {"byte_to_charend", "sn", OP_byte_to_charend, N, D},
    {"byteleftadj", "sn", OP_byteleftadj, N, D},
    {"ubsubstr", "snn", OP_ubsubstr, S, D},
    {"uisletter", "s", OP_uisletter, N, D},
    {"uisdigit", "s", OP_uisdigit, N, D},
    {"isascii", "s", OP_isascii, N, D},
    {nullptr, nullptr, 0, 0, 0},
};

// Returns the first of a name's rows, not the one that fits the arguments: the caller walks on
// from it while the name stays the same and compares kinds. For "plural" it returns the "ns" row,
// and the "nss" row is the next one. This works only while the rows of one name stay adjacent in
// expr_form_table, since a row placed elsewhere would not be reached by that walk.
const expr_form_row *expr_form_find(const char *name)
{
    // The opcode is tested before the name because the closing row has a null name, which strcmp
    // must not be given. For the same reason a real row can never have opcode 0: the scan would
    // end there and hide the rows after it.
    for (const expr_form_row *r = expr_form_table; r->opcode != 0; ++r)
        if (std::strcmp(r->name, name) == 0) return r;
    // Null means the name has no fixed form. It says nothing about argument counts, because a
    // known name called with the wrong number of arguments still yields its first row.
    return nullptr;
}

// A linear search that serves the main, old-name, variadic and matrix tables alike, as they share
// one row type. The meaning of the columns after the opcode depends on the table, so the caller
// must remember which one it passed: {"round", OP_round, 1, 2, N, N} means one to two numeric
// arguments, while {"mod", OP_mod, 2, N, N} means exactly two. Neither the argument count nor
// highest_version is checked here, so an old name such as invchi is returned whatever version is
// running.
const expr_func_row *expr_func_find(const expr_func_row *table, const char *name)
{
    // The comparison covers the whole name and its case, which several rows rely on: Cofc and cofC
    // are different conversions, hh and hhC differ by one letter, and t must not match tan. When a
    // name stands twice in a table the earlier row wins. The opcode test comes first because the
    // closing row's name is null.
    for (const expr_func_row *r = table; r->opcode != 0; ++r)
        if (std::strcmp(r->name, name) == 0) return r;
    // Null lets the resolver go on to its next table. "max", for example, gives null for the main
    // table and is then found in the variadic one.
    return nullptr;
}

// Looks up a constant by its bare name, without brackets, and hands back a number instead of an
// opcode. On false *value is left untouched, so the caller must test the return value before
// reading it. A name listed here needs no table row and no handler.
bool expr_constant_function(const char *name, double *value)
{
    // The limits are narrower than those of the C types. maxdouble is the last double below
    // 2^1023, the bound from which h_trunc treats a number as missing, and maxfloat is likewise
    // the last float below 2^127. The integer maxima stop 27 short of the type's limit (127 - 100,
    // 32767 - 32740, 2147483647 - 2147483620), and the minima are one above the lowest two's
    // complement value. Widening one of them would make these functions disagree with the range
    // the rest of the evaluator accepts as numbers.
    static const struct {
        const char *name;
        // Held as a double for the integer limits too. Nothing is lost, since a double represents
        // integers exactly up to 2^53, far above maxlong.
        double value;
    } k[] = {
        {"maxdouble", 0x1.fffffffffffffp+1022},
        {"mindouble", -0x1.fffffffffffffp+1022},
        {"epsdouble", 0x1.0p-52},
        {"smallestdouble", 0x1.0p-1022},
        {"maxfloat", 0x1.fffffep+126},
        {"minfloat", -0x1.fffffep+126},
        {"epsfloat", 0x1.0p-23},
        {"maxlong", 2147483620.0},
        {"minlong", -2147483647.0},
        {"maxint", 32740.0},
        {"minint", -32767.0},
        {"maxbyte", 100.0},
        {"minbyte", -127.0},
    };
    // The array has no closing row, unlike the function tables, because the loop takes its length
    // from the type. A constant can be added at any position.
    for (const auto &c : k) {
        // Exact and case-sensitive, like the table searches, so "MaxDouble" is not recognised.
        if (std::strcmp(c.name, name) == 0) {
            *value = c.value;
            // Names are unique in the list, so the first match is final.
            return true;
        }
    }
    // Not an error in itself: the name may still belong to one of the function tables.
    return false;
}

// ---- handlers ---------------------------------------------------------------

namespace {

// x ^ y: the base is below the exponent.
int h_pow(expr_frame *f, const int32_t *)
{
    // Operands are pushed from left to right, so the last one is on top. For 2 ^ 3, n[-1] is 2 and
    // n[0] is 3, and bif_pow multiplies 2 * 2 * 2 to give 8. Both are copied out before the result
    // is stored over them. There is no missing test here because bif_pow settles the special
    // cases, among them an exponent of 0, which gives 1 whatever the base is.
    const double y = f->n[0], x = f->n[-1];
    expr_frame_num_result(f, 2, bif_pow(x, y));
    return 0;
}

// round(x) is round(x, 1).
int h_round(expr_frame *f, const int32_t *operands)
{
    // operands[0] is the number of arguments in the call. The variadic row for round admits one or
    // two, so the else branch always means two.
    if (operands[0] == 1) {
        // One value is replaced by one result, so the top slot is overwritten in place and the
        // stack depth does not change.
        f->n[0] = bif_round(f->n[0], 1);
    } else {
        // The order is the reverse of h_pow: the value to round is on top and the unit lies below
        // it. For round(17, 5), n[0] is 17 and n[-1] is 5. Reading them as h_pow does would round
        // the unit to a multiple of the value.
        expr_frame_num_result(f, 2, bif_round(f->n[0], f->n[-1]));
    }
    // Zero is returned on both paths. A missing result is an ordinary stack value and is not
    // reported through the return code.
    return 0;
}

// Serves both trunc and int, whose rows share OP_trunc. A number at or above 2^1023 never reaches
// bif_trunc, so the different missing values keep their exact bits instead of collapsing into one.
// A NaN also fails the comparison and stays as it is.
int h_trunc(expr_frame *f, const int32_t *)
{
    // A missing argument stays as it is.
    if (f->n[0] < 0x1p1023) f->n[0] = bif_trunc(f->n[0]);
    // The result, or the untouched missing value, is already in the top slot, so there is nothing
    // to push or pop.
    return 0;
}

// Serves uniform0 and runiform0. Each call advances the one shared seed in math_sys without a
// lock, so the value depends on how many calls came before. That is why both rows clear
// parallel_safe and one_pass_safe: threads would race on the seed, and a changed observation order
// would hand the numbers to other observations.
int h_uniform0(expr_frame *f, const int32_t *)
{
    // The count of 0 says that no operand is consumed, so the result takes a new slot instead of
    // replacing one. With a seed of 1001 the next seed is 69069 * 1001 = 69138069, and dividing by
    // 2^31 gives about 0.0322.
    expr_frame_num_result(f, 0, bif_uniform0());
    return 0;
}

}  // namespace

// Fills the evaluator's handler table and must have run before an expression using these opcodes
// is evaluated. Registration is by opcode, so names that share one, such as trunc and int, need a
// single line. The templates h1, h2 and h3 wrap a plain function of one, two or three doubles; a
// handler is written by hand where the argument count varies, where there is no argument, or where
// missing values need their own treatment. Opcodes such as OP_abs and OP_sin have table rows but
// are not registered in this function.
void expr_builtins_install()
{
    // The power operator has no row in the tables, because operators come from the parser, but it
    // is evaluated through the handler table like a named function.
    expr_builtin_register(EOP_POW, h_pow);
    // Above 709 the result is missing and below -709 it is 0, so the exponential is never asked
    // for a value outside the double range.
    expr_builtin_register(OP_exp, h1<bif_exp>);
    // Missing beyond 1e18 in size, and also where the cosine comes out as exactly 0, so that no
    // division by zero takes place.
    expr_builtin_register(OP_tan, h1<bif_tan>);
    // asin and acos answer 1 and -1 from explicit branches and give missing for anything larger in
    // size.
    expr_builtin_register(OP_asin, h1<bif_asin>);
    expr_builtin_register(OP_acos, h1<bif_acos>);
    // Also used by bif_lnfactorial, which calls bif_lngamma(N + 1) once N exceeds 166 instead of
    // multiplying the factorial out.
    expr_builtin_register(OP_lngamma, h1<bif_lngamma>);
    // Defined strictly between 0 and 1; both ends give missing. For 0.975 the distance from 0.5 is
    // 0.475, beyond the central limit of 0.425, so the tail formula runs on 1 - 0.975 = 0.025 and
    // gives about 1.96.
    expr_builtin_register(OP_invnormal, h1<bif_invnormal>);
    // Accepts an argument within a relative 1e-5 of an integer and works on the rounded value. For
    // 5 the product is 120 and the result ln 120, about 4.787.
    expr_builtin_register(OP_lnfactorial, h1<bif_lnfactorial>);
    expr_builtin_register(OP_float, h1<bif_float>);
    // Uses the hand-written handler because of its missing-value guard; h1<bif_trunc> would not go
    // through that guard.
    expr_builtin_register(OP_trunc, h_trunc);
    // Needs its own handler because the call may carry one or two arguments, while h1 and h2 fix
    // the number.
    expr_builtin_register(OP_round, h_round);
    // logit is missing at 0 and 1 and outside them, and invlogit undoes it. At 0.5 logit takes its
    // log1p branch with (2 * 0.5 - 1) / 0.5 = 0 and returns exactly 0, which invlogit turns back
    // into 0.5.
    expr_builtin_register(OP_logit, h1<bif_logit>);
    expr_builtin_register(OP_invlogit, h1<bif_invlogit>);
    // Defined strictly between 0 and 1. Its inverse on the next line gives 1 - exp(-1), about
    // 0.632, for an argument of 0.
    expr_builtin_register(OP_cloglog, h1<bif_cloglog>);
    expr_builtin_register(OP_invcloglog, h1<bif_invcloglog>);
    expr_builtin_register(OP_tanh, h1<bif_tanh>);
    // The interval is open: 1 and -1 give missing, since the function is infinite there.
    expr_builtin_register(OP_atanh, h1<bif_atanh>);
    // sinh and cosh turn a result that is infinite or at least 2^1023 into missing, so an overflow
    // never stays on the stack as an infinity.
    expr_builtin_register(OP_sinh, h1<bif_sinh>);
    expr_builtin_register(OP_cosh, h1<bif_cosh>);
    expr_builtin_register(OP_asinh, h1<bif_asinh>);
    // Arguments below 1 give missing; acosh(1) is 0.
    expr_builtin_register(OP_acosh, h1<bif_acosh>);
    expr_builtin_register(OP_expm1, h1<bif_expm1>);
    // ln1p and log1p have separate opcodes, but bif_log1p simply calls bif_ln1p, so their results
    // are identical. At -1 the logarithm is minus infinity, which becomes missing.
    expr_builtin_register(OP_ln1p, h1<bif_ln1p>);
    expr_builtin_register(OP_log1p, h1<bif_log1p>);
    // ln1m(x) is computed as log1p(-x), which keeps the digits of a small x that 1 - x would round
    // away. At 1 it gives missing. log1m calls the same function.
    expr_builtin_register(OP_ln1m, h1<bif_ln1m>);
    expr_builtin_register(OP_log1m, h1<bif_log1m>);
    // Multiplies up from the smaller of k and n - k. For comb(5, 2) the product starts at 4 and
    // becomes 4 * 5 / 2 = 10. Results too large for a double are detected first and given as
    // missing.
    expr_builtin_register(OP_comb, h2<bif_comb>);
    // The argument order matters: bif_atan2 takes y first and then x, as the C library does.
    expr_builtin_register(OP_atan2, h2<bif_atan2>);
    // Separate from OP_ibeta, so the two functions stay callable side by side and a change to one
    // does not alter the other.
    expr_builtin_register(OP_u_ibeta_old, h3<bif_ibeta_old>);
    expr_builtin_register(OP_uniform0, h_uniform0);
    // No table above has a row with OP_string, so neither search function finds it by name, yet
    // its opcode still needs a handler here.
    expr_builtin_register(OP_string, expr_string_handler);
    // The calls from here on let each function family register its own handlers. The table rows do
    // not depend on them: without this call a name such as regexm would still be found and
    // compiled.
    regex_fn_install();
    dist_fn_install();
    rng_fn_install();
    date_fn_install();
    str_fn_install();
}
