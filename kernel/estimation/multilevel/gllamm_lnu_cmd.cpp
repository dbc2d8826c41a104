// _gllamm_lnu [in], levno() lintlv() lintprv() lprodlv() lfaclv() lfacprv()
//     extra() lnf() prvsort() sortlst() first() what()
// One level-and-point step of the multilevel likelihood's recursion: reads
// the settings macros HG_tprf, HG_adapt and HG_lzpr and the matrices M_nrfc,
// M_ip and M_nip, makes the scratch variable of the point's log prior weight
// and runs gllamm_levels. Options are matched by their full names; unknown
// ones are ignored.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/multilevel/gllamm.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"

namespace {

int lnu_error(const char *text)
{
    interp.output_level = 3;
    disp_text(text);
    return 198;
}

int full(const char *name) { return static_cast<int>(std::strlen(name)); }

// One variable of an option, 0 when absent or not exactly one.
int lnu_one_var(parse_ctx *tok, syntax_ctx *sc, const char *name)
{
    std::vector<int32_t> v;
    return opt_varlist_arg(tok, sc, name, full(name), &v, 0) == 1 ? v[0] : 0;
}

// 1 .. 10 variables of an option into out; false when absent or too many.
bool lnu_var_list(parse_ctx *tok, syntax_ctx *sc, const char *name, int32_t *out, int32_t *n)
{
    std::vector<int32_t> v;
    const int k = opt_varlist_arg(tok, sc, name, full(name), &v, 0);
    if (k < 1 || k > GLLAMM_CLUSTER_MAX) return false;
    for (int i = 0; i < k; ++i) out[i] = v[static_cast<size_t>(i)];
    *n = k;
    return true;
}

// The integer a macro text begins with; false when it begins with none.
bool leading_int(const std::string &text, int32_t *out)
{
    const char *s = text.c_str();
    char *end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    if (end == s) return false;
    *out = v > 2147483647LL ? 2147483647 : v < -2147483648LL ? INT32_MIN : static_cast<int32_t>(v);
    return true;
}

// A new double "_delete" without name checks; its number or minus the code.
int lnu_scratch()
{
    const uint8_t saved = interp.varname_internal;
    interp.varname_internal = 1;
    const int rc = varname_check_new("_delete", ST_DOUBLE);
    interp.varname_internal = saved;
    if (rc) return -rc;
    return static_cast<int>(dsa_sys.cur->K);
}

}  // namespace

int cmd_gllamm_lnu(int arg)
{
    (void)arg;
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;

    gllamm_lnu_ctx ctx;
    double lev = 0;
    if (opt_number_args(tok, sc, "levno", 5, &lev, 1, true) != 1 || lev != std::floor(lev) || lev < 0 ||
        lev > 2147483647.0)
        return err_invalid("levno()");
    ctx.levno = static_cast<int32_t>(lev);
    if (!(ctx.lintlv = lnu_one_var(tok, sc, "lintlv"))) return err_invalid("lintlv()");
    if (!(ctx.lintprv = lnu_one_var(tok, sc, "lintprv"))) return err_invalid("lintprv()");
    if (!(ctx.lprodlv = lnu_one_var(tok, sc, "lprodlv"))) return err_invalid("lprodlv()");
    if (!(ctx.lfaclv = lnu_one_var(tok, sc, "lfaclv"))) return err_invalid("lfaclv()");
    if (!(ctx.lfacprv = lnu_one_var(tok, sc, "lfacprv"))) return err_invalid("lfacprv()");
    if (!(ctx.extra = lnu_one_var(tok, sc, "extra"))) return err_invalid("extra()");
    char lnf[GLLAMM_NAME_SIZE];
    if (!opt_string_arg(tok, sc, "lnf", 3, lnf, GLLAMM_NAME_SIZE, 1)) return 909;
    if (!lnf[0]) return err_invalid("lnf()");
    // An overflow sets the scalar of that name: it must be one a command
    // can name again.
    if (int rc = name_check(lnf, true)) return rc;
    ctx.lnf = lnf;
    if (!lnu_var_list(tok, sc, "prvsort", ctx.prvsort, &ctx.prvsort_n)) return err_invalid("prvsort()");
    if (!lnu_var_list(tok, sc, "sortlst", ctx.sortlst, &ctx.sortlst_n)) return err_invalid("sortlst()");
    if ((ctx.first = opt_int_arg(tok, sc, "first", 5, -1)) < 0) return err_invalid("first()");
    if ((ctx.what = opt_int_arg(tok, sc, "what", 4, -1)) < 0) return err_invalid("what()");

    // The settings macros are read whole; no length is assumed.
    if (ctx.what == 1) {
        const std::string tprf = gllamm_macro_text("HG_tprf");
        if (tprf.empty()) return lnu_error("HG_tprf macro missing\n");
        if (!leading_int(tprf, &ctx.tprf)) ctx.tprf = 0;
    }
    const std::string adapt = gllamm_macro_text("HG_adapt");
    if (adapt.empty()) return lnu_error("HG_adapt macro missing\n");
    int32_t adapt_v = 0;
    if (!leading_int(adapt, &adapt_v)) return lnu_error("error in HG_adapt macro\n");
    ctx.adapt = adapt_v != 0;

    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (int rc = mat_find_checked("M_nrfc", &ctx.nrfc)) return rc;
    if (int rc = mat_find_checked("M_ip", &ctx.ip)) return rc;
    if (int rc = mat_find_checked("M_nip", &ctx.nip)) return rc;

    const int scratch = lnu_scratch();
    if (scratch < 0) return -scratch;
    ctx.scratch = scratch;

    ctx.lzpr = gllamm_macro_text("HG_lzpr");
    if (ctx.lzpr.empty()) return lnu_error("HG_lzpr macro missing\n");

    if (ctx.levno < 3 || ctx.what != 1) return gllamm_levels(&ctx);

    // The moment table of the level below: as many entries as its walk
    // produces, counted in 64 bits before anything is taken.
    ctx.nrfc2 = gllamm_mat_int(&ctx.nrfc, 2, static_cast<int64_t>(ctx.levno) - 1);
    const int64_t count = gllamm_moment_count(ctx.nrfc2, ctx.tprf);
    if (count < 0) return err_report(909);
    ctx.moments_cap = count;
    return gllamm_levels(&ctx);
}
