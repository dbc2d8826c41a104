// summarize: the command, its rows and its table; see summarize_cmd.h.
#include "kernel/estimation/summary/summarize_cmd.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/summary/summarize_detail.h"
#include "kernel/estimation/summary/summarize_stats.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_display.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Labels, headers and rules go out at LEVEL_TEXT; counts and statistics go out at LEVEL_RESULT.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr int STRIPE_KIND = 10;
constexpr const char *STRIPE_NAME = "(summarize)";
// Also the size of the two work vectors in summarize_moments, so the run loop there must stop at
// this many rows.
constexpr int RUN_MAX = 64;   // plain rows computed in one sweep of the data

// Both conditions matter: a true result lets the callers below dereference ctx->fvlist without a
// test of their own.
bool virtual_rows(const syntax_ctx *ctx) { return ctx->virtual_columns && ctx->fvlist; }

std::string num(const char *fmt, double x) { return dfmt_number(fmt, x, 0); }

int text(const std::string &kmcl) { return disp_kmcl_at(LEVEL_TEXT, kmcl); }
int result(const std::string &t) { return disp_text_at(LEVEL_RESULT, t); }

// The rule under the header and between groups of rows.
int summarize_rule(bool wcol) { return text(std::string("{hline 13}{c +}{hline ") + (wcol ? "65" : "57") + "}\n"); }

// Frees the context's factor-variable list on the way out.
struct list_release {
    syntax_ctx *ctx;
    ~list_release() { fvlist_reset_slot(ctx, 0); }
};

// What a hidden row leaves to the next row shown: a term whose first
// level (its base) is not drawn still has its header line and the empty
// line that sets it apart, on the first of its rows that is drawn.
struct label_carry {
    uint8_t newgroup = 0;
    uint8_t apart = 0;
};

// One row of the table: the header before row 0, the separator, the
// label, the counts and the statistics. *shown tells whether the row was
// drawn (a hidden base level is not).
int summarize_output(ms_stripe *ms, ms_elinfo *info, int i, const char *value_format, const summ_result &r,
                     uint8_t kind, diopts *dopts, fvdispopts *fopts, bool *shown, int separator,
                     label_carry *carry)
{
    *shown = false;
    // Frequency weights keep the unweighted layout; analytic and importance weights add the Weight
    // column, which is why the rule is 65 dashes wide instead of 57.
    const bool wcol = kind == WEIGHT_AW || kind == WEIGHT_IW;
    if (i == 0) {
        std::string h = "\n    Variable {c |}     ";
        if (!wcol) h += "   ";
        h += "Obs      ";
        if (wcol) h += "Weight      ";
        h += "  Mean   ";
        if (!wcol) h += " ";
        h += "Std. Dev.       Min        Max\n";
        text(h);
        summarize_rule(wcol);
    }
    // The same record serves row after row, so what the previous row left in it is released before
    // it is set up and filled again.
    ms_elinfo_free(info);
    if (ms_elinfo_init(info)) return err_report(950);
    if (int rc = ms_elinfo_fill(info, dopts, fopts, ms, 0, i)) return rc;
    if (!ms_elinfo_visible(info, dopts)) {
        // OR, not assignment: several hidden rows may follow one another, and a flag set by any of
        // them has to survive until a row is drawn.
        carry->newgroup |= info->newgroup;
        carry->apart |= info->apart;
        return interp.break_flag;
    }
    // Merged before ms_label_show, which draws from these flags. The carry is then cleared so that
    // later rows of the term do not repeat the header or the empty line.
    info->newgroup |= carry->newgroup;
    info->apart |= carry->apart;
    *carry = label_carry{};
    // The test uses the row index, which counts hidden rows too: with separator 5 a rule precedes
    // rows 5, 10 and so on, counting from 0. Zero turns the rules off and must be tested before
    // the modulus.
    if (i > 0 && separator != 0 && i % separator == 0) summarize_rule(wcol);
    if (int rc = ms_label_show(info, dopts, fopts)) return rc;
    *shown = true;

    const bool commas = !fopts->nocommas;
    std::string line;
    if (wcol) line = num(commas ? "%8.0fc" : "%8.0f", r.N) + " " + num("%11.0g", r.sum_w);
    else line = num(commas ? "%11.0fc" : "%11.0f", r.N);
    // Without observations there are no statistics to format, so the line ends after the count
    // (and the weight column, if there is one).
    if (r.N == 0) return result(line + "\n");
    line += "   ";
    // At most one mark is shown, base before empty before omitted. It takes the place of the four
    // statistics, while the count stays.
    const char *mark = info->mark_base ? "(base)" : info->mark_empty ? "(empty)" : info->mark_omit ? "(omitted)" : nullptr;
    if (mark) {
        result(line);
        return text(std::string(mark) + "\n");
    }
    std::string vf = value_format;
    std::string fill;
    // Date texts shorter than the 9-character column are padded by hand. The mean sets the padding
    // for the minimum and maximum as well: a mean of 7 characters gives 2 blanks before each. A
    // mean longer than 9 falls back to plain %d, and the size test also keeps the unsigned
    // subtraction from wrapping.
    if (vf.compare(0, 2, "%d") == 0) {
        const std::string m = num(vf.c_str(), r.mean);
        if (m.size() <= 9) fill.assign(9 - m.size(), ' ');
        else vf = "%d";
    }
    // A four-digit year needs 5 blanks to fill the 9-character column. The comparison is exact, so
    // a longer format that merely begins with %ty gets none.
    const std::string ty = vf == "%ty" ? "     " : "";
    // The standard deviation of dates is a number of days (or milliseconds).
    const char *sd_format = fmt_is_date(vf.c_str()) ? "%9.0g" : vf.c_str();
    // With 9-character values the widths add up to the rule. Unweighted: 11 for the count, 3
    // blanks, then 9+3+9+2+9+2+9, which is 57. Weighted: 8+1+11 for count and weight, 3 blanks,
    // then 9+2+9+2+9+2+9, which is 65. A change to a gap here needs the same change in the header
    // and in summarize_rule.
    line += fill + ty + num(vf.c_str(), r.mean) + "  " + (wcol ? "" : " ") + num(sd_format, r.sd) + fill + "  " + ty +
            num(vf.c_str(), r.min) + "  " + fill + ty + num(vf.c_str(), r.max) + "\n";
    const int rc = result(line);
    disp_flush();
    return rc;
}

}  // namespace

// ---- rows ----------------------------------------------------------------------------

int summarize_row_count(const syntax_ctx *ctx) { return virtual_rows(ctx) ? ctx->fvlist->n_ivars : ctx->var_count; }

// Decides which rows share a sweep in summarize_moments and which may be computed in memory by the
// detail report, so a true result must mean that no temporary variable is needed.
bool summarize_row_is_plain(const syntax_ctx *ctx, int i)
{
    if (virtual_rows(ctx)) {
        const fv_ivar *col = ctx->fvlist->ivars[i];
        // The kind is checked before the cast below, because the record is read as an fv_svar just
        // for FVT_VAR terms. An omitted column is not plain even when its term is a bare variable.
        if (col->term->kind != FVT_VAR || col->omitted) return false;
        const auto *s = static_cast<const fv_svar *>(col->term->record);
        return !s->has_tsop && s->var > 0;
    }
    const ts_operator *op = ctx->var_refs[i].op;
    return !op || !ts_op_is_active(op);
}

int summarize_row_source(syntax_ctx *ctx, int i, int *var)
{
    if (virtual_rows(ctx)) return fvlist_column_source(ctx, ctx->fvlist, i, var);
    // The conversion comes first because varlist[i] is read after it and must then name the
    // temporary. A plain row skips it and yields its own variable.
    if (!summarize_row_is_plain(ctx, i))
        if (int rc = syntax_tsop_to_temp_one(ctx, i)) return rc;
    *var = ctx->varlist[i];
    return 0;
}

char *summarize_row_format(const syntax_ctx *ctx, int i, bool format, char *out)
{
    // Written first so that every later exit leaves a valid format in out, including a row for
    // which no display format is found.
    std::strcpy(out, "%9.0g");
    if (!format) return out;
    const char *own = nullptr;
    if (virtual_rows(ctx)) {
        own = syn_column_format(ctx, i);
    } else {
        // The table asks for the format after the row's temporary has been dropped, so an operated
        // variable is looked up through var_refs, not through varlist[i].
        const int v = ctx->var_refs[i].op ? ctx->var_refs[i].var : ctx->varlist[i];
        // Variable numbers start at 1 and the formats lie in fixed slots, so variable 3 has its
        // format 2 slots in. A number out of range keeps the default.
        if (v >= 1 && v <= static_cast<int>(dsa_sys.mirror.K))
            own = dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT;
    }
    if (own) dfmt_merge_widths("%9.0g", own, out);
    return out;
}

// ---- the table -------------------------------------------------------------------------

int summarize_moments(syntax_ctx *ctx, bool format, bool meanonly, int separator, ms_stripe *ms, ms_elinfo *info,
                      diopts *dopts, fvdispopts *fopts)
{
    summ_sample smp;
    if (int rc = summarize_sample_build(ctx, &smp)) return rc;
    // Declared after the build has succeeded, so it frees the sample on every later return, early
    // errors included.
    struct sample_release {
        summ_sample *s;
        ~sample_release() { summarize_sample_free(s); }
    } release{&smp};

    const int rows = summarize_row_count(ctx);
    // Hiding the table does not stop the work: the rows are still computed and their results
    // posted.
    const bool show = !meanonly && interp.quiet_level < 3;
    char vf[DIOPTS_FORMAT_SIZE];
    label_carry carry;
    // Completes a row once its numbers are known. Posting comes before display and rows arrive in
    // order, so the last row finished is the one whose results remain.
    auto finish_row = [&](int i, const summ_result &r) -> int {
        summarize_post(r, meanonly);
        if (!show) return interp.break_flag;
        bool shown = false;
        summarize_row_format(ctx, i, format, vf);
        if (int rc = summarize_output(ms, info, i, vf, r, smp.weight_kind, dopts, fopts, &shown, separator, &carry))
            return rc;
        if (shown) {
            // Changed after a drawn row alone, so hidden rows at the top leave the next one still
            // marked as the first.
            fopts->first = 0;
            fopts->notfirst = 1;
        }
        return 0;
    };
    std::vector<int32_t> vars(RUN_MAX);
    std::vector<summ_result> res(RUN_MAX);
    for (int i = 0; i < rows;) {
        // Rows that are dataset variables as they stand are swept together.
        int j = i;
        // Takes the longest stretch of plain rows from i, up to RUN_MAX. With 70 rows of which row
        // 3 needs a temporary, the steps are rows 0-2, row 3 alone, rows 4-67 and rows 68-69.
        while (j < rows && j - i < RUN_MAX && summarize_row_is_plain(ctx, j)) {
            int v = 0;
            summarize_row_source(ctx, j, &v);
            vars[static_cast<size_t>(j - i)] = v;
            ++j;
        }
        if (j > i) {
            // The whole run is computed before any of its rows is posted or shown, so a failure
            // here leaves none of the run in the table.
            if (int rc = summarize_stats_vars(vars.data(), j - i, meanonly, smp, res.data())) return rc;
            for (int k = i; k < j; ++k)
                if (int rc = finish_row(k, res[static_cast<size_t>(k - i)])) return rc;
            i = j;
            continue;
        }
        // A row held in a temporary variable for the time of the row.
        const uint32_t kept = dsa_sys.cur->K;
        int v = 0;
        int rc = summarize_row_source(ctx, i, &v);
        if (rc == 0) rc = summarize_stats(v, meanonly, smp, res.data());
        // Done before rc is looked at, so a temporary made by a failing row is dropped too. The
        // numbers are already in res, and a row that added no variable leaves K unchanged and
        // drops nothing.
        if (dsa_sys.cur->K > kept) dsa_drop_vars_after(dsa_sys.cur, kept, 1);
        if (rc) return rc;
        if ((rc = finish_row(i, res[0]))) return rc;
        ++i;
    }
    return interp.break_flag;
}

// ---- the command --------------------------------------------------------------------------

int cmd_summarize(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    // These settings tell syntax_parse what the command accepts, so they have to be in place
    // before the call.
    ctx->fv_setting = 1;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_ALLOWED;
    // Set up before the parse so that a parse that fails also releases the list.
    list_release release{ctx};
    if (int rc = syntax_parse(pc, ctx)) return rc;
    if (interp.by_phase == 2)
        for (int i = 0; i < ctx->option_count; ++i) ctx->option_flags[i] = 0;

    parse_ctx tok{};
    const bool format = opt_switch(&tok, ctx, "format", 1, 0) == 1;
    const int separator = opt_int_arg(&tok, ctx, "separator", 3, 5);
    const bool detail = opt_switch(&tok, ctx, "detail", 1, 0) == 1;
    const bool meanonly = opt_switch(&tok, ctx, "meanonly", 4, 0) == 1;
    // An old-style weight does not name its kind: the scale option makes it analytic, otherwise it
    // counts as frequency weights. With other weights scale is not looked up at all.
    if (ctx->has_weight && ctx->weight_old_style) {
        const uint8_t kind = opt_switch(&tok, ctx, "scale", 1, 1) ? WEIGHT_AW : WEIGHT_FW;
        ctx->weight_typed = ctx->weight_kind = kind;
    }
    if (detail && meanonly) {
        err_print("only one of meanonly or detail may be specified\n");
        return 198;
    }
    diopts dopts{};
    fvdispopts fopts{};
    // With detail the display options are not parsed, so they are still unclaimed when the
    // leftover check below runs.
    if (!detail) {
        if (int rc = diopts_parse(ctx, &dopts, 1, 0)) return rc;
        if (int rc = diopts_parse_fv(ctx, &fopts, 1, 1)) return rc;
    }
    // Must follow all the option lookups, since it reports what none of them took. A new option
    // has to be read above this line.
    if (int rc = opt_report_leftover(&tok, ctx)) return rc;
    wgt_note_assumed(ctx, WEIGHT_AW);

    fvlist *fv = ctx->fvlist;
    // Factor variables or interactions make the rows design columns. A list without them is turned
    // back into ordinary varlist entries, and with no list the parsed varlist is used as it
    // stands.
    if (fv && (fv->n_fvars > 0 || fv->n_iterms > 0)) {
        if (fv->state < 4)
            if (int rc = fvlist_build_levels(ctx, fv, true)) return rc;
        // From here on summarize_row_count and the other row functions work on the design columns,
        // so this must precede the row count taken for the stripe.
        ctx->virtual_columns = 1;
        if (int rc = fvlist_finish(fv)) return rc;
    } else if (fv) {
        if (int rc = syn_vars_from_fvlist_checked(ctx, fv)) return rc;
    }

    ms_stripe *ms = nullptr;
    ms_elinfo info{};
    // Holds the address of ms because the stripe is created later; under meanonly it stays null
    // and is skipped. Being declared after the list guard, it runs first, so the stripe goes
    // before the factor-variable list.
    struct stripe_release {
        ms_stripe **ms;
        ms_elinfo *info;
        ~stripe_release()
        {
            ms_elinfo_free(info);
            if (*ms) ms_free(*ms);
        }
    } stripe_guard{&ms, &info};
    if (!meanonly) {
        const int rows = summarize_row_count(ctx);
        ms = ms_create(STRIPE_NAME, STRIPE_KIND, rows);
        if (!ms || ms_elinfo_init(&info)) return err_report(950);
        const bool virt = virtual_rows(ctx);
        int rc = virt ? ms_append_fvlist(ms, "", ctx->fvlist, 0, rows, 1, 0)
                      : ms_append_varlist(ctx, ms, "", 0, rows, 0);
        // Design columns need this closing step after they have all been appended; a plain varlist
        // stripe does not.
        if (rc == 0 && virt) rc = ms_finalize_fv(ms);
        if (rc) return rc;
    }
    if (detail) return summarize_detail_all(ctx, format);
    return summarize_moments(ctx, format, meanonly, separator, ms, &info, &dopts, &fopts);
}
