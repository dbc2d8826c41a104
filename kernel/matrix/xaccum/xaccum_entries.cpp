// The entries of the cross-product engine: the general worker behind the
// cross-product matrix (plain, deviations, absorbed groups and the score
// path), the vector sums of matrix vecaccum and mlvecsum, the Hessian-type
// sums of mlmatsum and the matrix language's forms with their own sample
// list and weights.
#include <cmath>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/matrix/xaccum/xaccum_internal.h"
#include "kernel/matrix/matrix_hooks.h"
#include "kernel/output/text/disp.h"

namespace {

// The bounds from which a double or a float counts as missing: data values lie below them, which
// is why FLOAT_MISS can start the search for a minimum.
constexpr double MISS = 0x1p1023;
constexpr float FLOAT_MISS = 0x1p127f;

// True when the caller wants omitted columns to read as nothing. The column-sum drivers still give
// them values, under keep_omitted_scope, so the entries zero the results of those columns at the
// end.
bool keeps_no_omitted(const syntax_ctx *ctx) { return ctx->virtual_columns && ctx->fvlist && !ctx->fvlist->ignore_omitted; }

const fvlist *virtual_list(const syntax_ctx *ctx) { return ctx->virtual_columns ? ctx->fvlist : nullptr; }

// Clears row and column i of the lower triangle of order k.
void clear_lower_line(double *m, int64_t i, int64_t k, int64_t stride)
{
    // For k = 4 and i = 2 this clears (2,0), (2,1), (2,2) and then (2,2), (3,2). The upper
    // triangle is left alone, so it has to run before xaccum_fill_upper.
    for (int64_t c = 0; c <= i; ++c) m[i * stride + c] = 0;
    for (int64_t r = i; r < k; ++r) m[r * stride + i] = 0;
}

// The score path: the grand means of the columns become the saved sums
// (design column 0 reading the constant when groups are absorbed), then
// the score multipliers replace the weights.
int score_weights(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan)
{
    if (opts->absorb_var) {
        fvlist *fv = ctx->fvlist;
        if (fv && fv->n_ivars > 0 && fv->ivars[0]->term->kind == FVT_VAR)
            static_cast<fv_svar *>(fv->ivars[0]->term->record)->var = 0;
        // The means need the ordinary weights, so this pass comes before the multipliers replace
        // them further down.
        if (int rc = xaccum_colsums(ctx, opts, list, plan, false, true)) return rc;
        xaccum_sums_to_means(list, opts, plan);
        // The means move to the saved arrays because the sums arrays are used again, for the
        // score-weighted sums of the main worker.
        for (int64_t i = 0; i < plan->m; ++i) {
            plan->saved_level_sums[i] = plan->level_sums[i];
            plan->saved_dense_sums[i] = plan->dense_sums[i];
            plan->level_sums[i] = plan->dense_sums[i] = 0;
        }
        // Centred at the groups' own means the rows do not carry the grand
        // means (a caller that forms its sandwich about the means asks for
        // it); the constant's column (design column 0) keeps its 1.
        if (opts->score_within) {
            for (int32_t i = 0; i < list->n_dense; ++i)
                if (list->dense[i] != 0) plan->saved_dense_sums[i] = 0;
            for (int32_t i = 0; i < list->n_levels; ++i) plan->saved_level_sums[i] = 0;
        }
        list->first_pass_done = 1;
    }
    if (opts->absorb_var && opts->cluster_var) {
        // The cluster form: the scores themselves.
        const int wvar = opts->wgt_var;
        // Ownership moves: the old saved array is freed, the ordinary weights become the saved
        // ones, and weights is set to null so that loading the scores does not go into the array
        // just saved.
        mem_free(plan->saved_weights);
        plan->saved_weights = plan->weights;
        plan->weights = nullptr;
        // xaccum_weights_var loads the variable named by wgt_var, so the score variable stands in
        // for one call. The setting is put back before rc is looked at, which keeps it intact on
        // failure too.
        opts->wgt_var = opts->score_var;
        const int rc = xaccum_weights_var(ctx, opts, plan);
        opts->wgt_var = wvar;
        if (rc) return rc;
    } else {
        if (int rc = xaccum_weights_sq(ctx, opts, plan)) return rc;
    }
    // The multipliers must enter as they are, with no rescaling to a mean of 1, and their total
    // takes the place of sum_w.
    opts->wgt_kind = WEIGHT_IW;
    return xaccum_weight_total(ctx, opts, plan);
}

// Fills the plan's blocks by one of three routes: within groups, in deviations, or plain. In the
// first two each block picks its own split: more columns than M go by columns, others by
// observations. dense_done tells the plain route that the dense block came with the dense sums.
int products(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, bool dense_done)
{
    const int32_t M = xaccum_mpvarpar();
    const int32_t D = list->n_dense, B = list->n_blocks, L = list->n_levels;
    if (opts->absorb_var) {
        // The cluster form works on the absorbed groups, so a cluster variable must be the same
        // one or absent.
        if (opts->cluster_var && opts->cluster_var != opts->absorb_var) return err_report(459);
        opts->k_absorb = 0;
        if (B > 0) {
            if (int rc = L > M ? xaccum_within_levels_cols(ctx, opts, list, plan)
                               : xaccum_within_levels_obs(ctx, opts, list, plan))
                return rc;
            if (D > 0)
                if (int rc = D > M || L > M ? xaccum_within_cross_cols(ctx, opts, list, plan)
                                            : xaccum_within_cross_obs(ctx, opts, list, plan))
                    return rc;
        }
        if (D > 0)
            if (int rc = D > M ? xaccum_within_dense_cols(ctx, opts, list, plan)
                               : xaccum_within_dense_obs(ctx, opts, list, plan))
                return rc;
        return xaccum_break();
    }
    if (opts->deviations) {
        // Overwrites the sums with means in place. The worker has therefore written the first
        // column of the result, which needs the sums, before it calls products.
        xaccum_sums_to_means(list, opts, plan);
        if (B > 0) {
            if (int rc = L > M ? xaccum_dev_levels_cols(ctx, opts, list, plan)
                               : xaccum_dev_levels_obs(ctx, opts, list, plan))
                return rc;
            // The level block gets its centring as a separate pass, after its kernel and while
            // level_sums holds the means; one call covers all B blocks.
            if (int rc = xaccum_level_center(list, opts->sum_w, plan->block_d, nullptr, plan->level_sums, 0, B))
                return rc;
            if (D > 0)
                if (int rc = D > M || L > M ? xaccum_dev_cross_cols(ctx, opts, list, plan)
                                            : xaccum_dev_cross_obs(ctx, opts, list, plan))
                    return rc;
        }
        if (D > 0)
            if (int rc = D > M ? xaccum_dev_dense_cols(ctx, opts, list, plan)
                               : xaccum_dev_dense_obs(ctx, opts, list, plan))
                return rc;
        return xaccum_break();
    }
    return xaccum_xdx_part(ctx, opts, list, plan, false, !dense_done);
}

}  // namespace

// Returns 459 itself rather than the result of err_report, so a missing value cannot pass for
// success.
int xaccum_missing_report()
{
    err_report(459);
    disp_error_kmcl("missing values found in sample\n");
    return 459;
}

// ---- the cross-product matrix ------------------------------------------------------------------

int syn_accum_xx(syntax_ctx *ctx, xaccum_opts *opts, double *result, float *mins, float *maxs)
{
    xacc.value = opts->fv_getter ? syn_value : syn_value_ts;
    fvcol_list *list = syn_column_list(ctx, 0);
    xaccum_plan *plan = list ? xaccum_plan_create(opts, list, 1) : nullptr;
    int rc;
    if (!list || !plan) rc = err_report(909);
    else rc = syn_accum_xx_worker(ctx, opts, list, plan, result, mins, maxs);
    xaccum_plan_free(plan);
    fvcol_list_free(list);
    return rc;
}

int syn_accum_xx_worker(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result,
                        float *mins, float *maxs)
{
    // The result has order n + 1, with design column j at row j + 1. The steps below fill the
    // lower triangle and mirror it near the end, so the early returns on a zero weight total have
    // to mirror it too.
    const int64_t n = xaccum_ncols(ctx);
    const int64_t stride = ksettings.matsize;
    xaccum_prepare(ctx);
    // 1, 2: the result and the bounds.
    xaccum_zero_lower(result, n + 1, stride);
    const bool means = opts->show_means && mins && maxs;
    if (means)
        for (int64_t j = 0; j <= n; ++j) {
            // Element 0 of the bounds keeps these starting values, as step 14 passes mins + 1 and
            // maxs + 1.
            mins[j] = FLOAT_MISS;
            maxs[j] = -FLOAT_MISS;
        }
    opts->missing_found = 0;
    opts->k_absorb = 0;
    // 3: the sample list, in group order when groups are absorbed. Scores
    // without weights or groups: the scan of the marker also squares the
    // scores into the weights (step 5's multipliers), saving a pass over
    // the records.
    const bool scores_in_scan = opts->score_path && !opts->numbered_sample && !opts->absorb_var && !opts->wgt_var;
    if (scores_in_scan) {
        if (int rc = xaccum_obs_and_scores_sq(ctx, opts, plan, opts->score_var)) return rc;
    } else if (int rc = opts->numbered_sample ? xaccum_obs_from_index(ctx, opts, plan)
                                              : xaccum_obs_from_marker(ctx, opts, plan)) {
        return rc;
    }
    const int64_t N = plan->n;
    if (opts->absorb_var && !opts->score_path && N > 1) {
        const int32_t keys[2] = {opts->absorb_var, 0};
        if (!matrix_hook.sort_index_by_vars) return err_report(199);
        // Sorting moves the records, so the sample list read before it is out of date and is
        // loaded again below.
        if (int rc = matrix_hook.sort_index_by_vars(keys, opts->marker_var, N, 1)) return rc == 909 ? err_report(909) : rc;
        if (int rc = xaccum_obs_reload(ctx, opts, plan)) return rc;
    }
    // 4: the weights, analytic weights normalised to a mean of 1.
    if (opts->wgt_var) {
        if (int rc = xaccum_weights_var(ctx, opts, plan)) return rc;
        if (int rc = xaccum_weight_total(ctx, opts, plan)) return rc;
        // Weights 1, 2, 3 and 6 over N = 4 total 12 with mean 3 and become 1/3, 2/3, 1 and 2,
        // whose total is 4 = N; sum_w is set to N directly instead of being added up again.
        if (opts->wgt_kind == WEIGHT_AW && !opts->score_path) {
            if (!opts->quiet_sumw) print_sum_of_wgt(opts->sum_w);
            if (opts->sum_w == 0) {
                xaccum_fill_upper(result, n + 1, stride);
                return 0;
            }
            const double mean = opts->sum_w / static_cast<double>(N);
            ctx->mean_weight = mean;
            if (int rc = xaccum_normalize_weights(ctx, opts, plan, mean)) return rc;
            opts->sum_w = static_cast<double>(N);
        }
    } else {
        opts->sum_w = static_cast<double>(N);
        // The score path builds its multipliers on an array of weights, so one is loaded here even
        // without a weight variable. The scan has already filled its own.
        if (opts->score_path && !scores_in_scan)
            if (int rc = xaccum_weights_var(ctx, opts, plan)) return rc;
    }
    // 5: score multipliers.
    if (scores_in_scan) {
        opts->wgt_kind = WEIGHT_IW;
        if (int rc = xaccum_weight_total(ctx, opts, plan)) return rc;
    } else if (opts->score_path) {
        if (int rc = score_weights(ctx, opts, list, plan)) return rc;
    }
    // 6: the column sums; a missing value ends here. For the plain
    // products the dense sums come with the dense block in one pass when
    // both would split the observations alike.
    for (int64_t i = 0; i < plan->m; ++i) plan->level_sums[i] = plan->dense_sums[i] = 0;
    const bool fused = !opts->absorb_var && !opts->deviations && xaccum_xdx_dense_sums_apply(ctx, list, plan);
    if (int rc = xaccum_colsums_part(ctx, opts, list, plan, false, true, true, !fused)) return rc;
    if (fused && !opts->missing_found)
        if (int rc = xaccum_xdx_dense_sums(ctx, opts, list, plan)) return rc;
    if (opts->missing_found) return xaccum_missing_report();
    // Score totals are exempt: scores of 1 and -1 total 0 and still give products. With ordinary
    // weights a zero total ends with a zero matrix.
    if (!opts->score_path && opts->sum_w == 0) {
        xaccum_fill_upper(result, n + 1, stride);
        return 0;
    }
    // 8-10: the sums, the products, the scatter.
    xaccum_put_first_col(opts, list, plan, result, stride);
    if (int rc = products(ctx, opts, list, plan, fused)) return rc;
    // The order from here matters: scatter into the lower triangle, clear lines in it, then
    // mirror. A line cleared after the mirror would survive in the upper half.
    xaccum_scatter_worker(list, plan, result);
    const fvlist *fv = virtual_list(ctx);
    // 11: omitted columns read nothing.
    if (keeps_no_omitted(ctx))
        for (int j = 0; j < fv->n_ivars; ++j)
            if (fv->ivars[j]->omitted) clear_lower_line(result, j + 1, n + 1, stride);
    // 12: deviations of a level present in every observation are zero.
    if (opts->deviations && fv && fv->state >= 4) {
        const double H = fv->sum_weights;
        for (int j = 0; j < fv->n_ivars; ++j) {
            const fv_term *t = fv->ivars[j]->term;
            if (t->kind != FVT_FACTOR) continue;
            const auto *f = static_cast<const fv_fvar *>(t->record);
            if (!f->freq) continue;
            const double G = f->freq[fv->ivars[j]->level];
            // A level whose total equals the sample's is a column of ones, so its deviations are
            // exactly 0 and what rounding left is cleared. G = H = 500 gives 0 and clears; G = 499
            // gives 1/501, about 0.002, and stays. Missing totals are passed over.
            if (G < MISS && H < MISS && std::fabs(G - H) / (std::fabs(H) + 1) < 1e-12)
                clear_lower_line(result, j + 1, n + 1, stride);
        }
    }
    xaccum_fill_upper(result, n + 1, stride);
    // 14: least and greatest values, element j + 1 for column j.
    if (means) {
        if (list->n_blocks > 0)
            if (int rc = xaccum_level_ranges(ctx, list, mins + 1, maxs + 1)) return rc;
        if (list->n_dense > 0)
            if (int rc = list->n_dense > xaccum_mpvarpar()
                             ? xaccum_dense_ranges_cols(ctx, opts, list, plan, mins + 1, maxs + 1)
                             : xaccum_dense_ranges_obs(ctx, opts, list, plan, mins + 1, maxs + 1))
                return rc;
    }
    return xaccum_break();
}

// ---- vector sums ---------------------------------------------------------------------------

int syn_accum_matrix(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result)
{
    // Column 0 is y, so the result has n - 1 elements for the others and one more at the end for
    // the constant.
    const int64_t n = xaccum_ncols(ctx);
    const int64_t k = n - 1 + (opts->constant ? 1 : 0);
    for (int64_t i = 0; i < k; ++i) result[i] = 0;
    opts->missing_found = 0;
    xaccum_prepare(ctx);
    if (int rc = xaccum_obs_from_marker(ctx, opts, plan)) return rc;
    const int64_t N = plan->n;
    if (int rc = xaccum_weights_exp(ctx, opts, plan)) return rc;
    double total = static_cast<double>(N);
    const bool weighted = ctx->has_weight && ctx->exp_expr;
    const bool aw = weighted && ctx->weight_kind == WEIGHT_AW;
    if (weighted) {
        if (int rc = xaccum_weight_total(ctx, opts, plan)) return rc;
        total = opts->sum_w;
    }
    // From here the weights are products of weight and y, so plain column sums give X'Wy. The
    // total of the ordinary weights was taken above because it can no longer be had from the
    // array.
    if (int rc = xaccum_weights_times_y(ctx, opts, plan)) return rc;
    // Column 0 (y) leaves the list.
    if (list->n_dense > 0 && list->dense[0] == 0) {
        // y is inside the multipliers already, and the result has no element for it as a column.
        // Moving the pointer makes element 0 of dense_sums belong to the next dense column.
        ++list->dense;
        --list->n_dense;
    }
    // The total of the products is the constant's element, and it passes through sum_w, which gets
    // its weight total back below.
    if (int rc = xaccum_weight_total(ctx, opts, plan)) return rc;
    const double ysum = opts->sum_w;
    if (!opts->missing_found)
        if (int rc = xaccum_colsums(ctx, opts, list, plan, false, false)) return rc;
    opts->sum_w = weighted ? total : static_cast<double>(N);
    if (opts->missing_found) return xaccum_missing_report();
    double ytotal = ysum;
    // Dividing the finished sums replaces a normalisation of the weights. With a weight total of
    // 12 over N = 4 the scale is 3, and a sum of 30 becomes 10. A zero total is left unscaled.
    if (aw && total != 0) {
        const double scale = total / static_cast<double>(N);
        for (int64_t i = 0; i < list->n_levels; ++i) plan->level_sums[i] /= scale;
        for (int64_t i = 0; i < list->n_dense; ++i) plan->dense_sums[i] /= scale;
        ytotal /= scale;
    }
    xaccum_put_vector(opts, list, plan, result, 1, opts->constant ? n - 1 : -1, ytotal);
    // Starts from column 1, as y has no element in the result.
    if (keeps_no_omitted(ctx)) fvlist_zero_omitted_vec(ctx->fvlist, 1, result, n - 1);
    return 0;
}

namespace {

// The ml sums: the sample of the ml marker and the if condition, each
// weight (1 unweighted) times the context's expression. The weight total
// stays in opts->sum_w; the total of the products is the constant's sum.
int ml_weights(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan, double *weight_total, double *products)
{
    // Order matters: the weight total is taken before the expression is multiplied in, the product
    // total after, and sum_w ends with the weight total again.
    if (int rc = xaccum_obs_ml(ctx, opts, plan)) return rc;
    if (int rc = xaccum_weights_var(ctx, opts, plan)) return rc;
    opts->sum_w = static_cast<double>(plan->n);
    if (opts->wgt_var)
        if (int rc = xaccum_weight_total(ctx, opts, plan)) return rc;
    *weight_total = opts->sum_w;
    if (int rc = xaccum_weights_times_exp(ctx, opts, plan)) return rc;
    if (int rc = xaccum_weight_total(ctx, opts, plan)) return rc;
    *products = opts->sum_w;
    opts->sum_w = *weight_total;
    return 0;
}

}  // namespace

int syn_vecsum(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result)
{
    const int64_t n = xaccum_ncols(ctx);
    for (int64_t i = 0; i < n + (opts->constant ? 1 : 0); ++i) result[i] = 0;
    opts->missing_found = 0;
    xaccum_prepare(ctx);
    double wtotal = 0, total = 0;
    if (int rc = ml_weights(ctx, opts, plan, &wtotal, &total)) return rc;
    if (!opts->missing_found)
        if (int rc = xaccum_colsums(ctx, opts, list, plan, false, false)) return rc;
    // Returns 0 with a zero result and missing_found set, where syn_accum_matrix reports an error;
    // the caller has to test the flag.
    if (opts->missing_found) return 0;
    xaccum_put_vector(opts, list, plan, result, 0, opts->constant ? n : -1, total);
    if (keeps_no_omitted(ctx)) fvlist_zero_omitted_vec(ctx->fvlist, 0, result, n);
    return 0;
}

// ---- square and block sums ------------------------------------------------------------------

namespace {

// The square X'DX of order n (+ the constant, last) with row stride
// stride, over the plan's sample list and multipliers.
int square_sum(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, bool skip, double total,
               double *result, int64_t stride)
{
    // The constant makes the order n + 1 and takes the last row, index n, from the column sums and
    // total.
    const int64_t n = xaccum_ncols(ctx);
    const int64_t k = n + (opts->constant ? 1 : 0);
    if (opts->constant) {
        if (!opts->missing_found)
            if (int rc = xaccum_colsums(ctx, opts, list, plan, skip, false)) return rc;
        if (opts->missing_found && !skip) {
            xaccum_fill_upper(result, n, stride);
            return 0;
        }
        xaccum_put_const_row(opts, list, plan, result, n, stride, total);
    }
    if (!opts->missing_found)
        if (int rc = xaccum_xdx(ctx, opts, list, plan, skip)) return rc;
    if (opts->missing_found) return 0;
    xaccum_scatter_xx(list, plan, result, stride);
    // Omitted lines are zeroed before the mirror, so both halves agree.
    if (keeps_no_omitted(ctx)) fvlist_zero_omitted_sq(ctx->fvlist, result, opts->constant, k, stride);
    xaccum_fill_upper(result, k, stride);
    return 0;
}

// The block X1'DX2: rows the first split columns (then the first
// constant), columns the others (then the second constant).
int block_sum(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, bool skip, double total,
              double *result, int64_t stride)
{
    const int64_t n = xaccum_ncols(ctx);
    // With 5 columns and a split of 2 the block has 2 rows and 3 columns, plus a row for the first
    // constant and a column for the second when asked for.
    const int64_t k1 = opts->split, k2 = n - opts->split;
    // Either constant needs the column sums: the first is a row of sums over the second set, the
    // second a column of sums over the first.
    if (opts->constant || opts->constant2) {
        if (!opts->missing_found)
            if (int rc = xaccum_colsums(ctx, opts, list, plan, skip, false)) return rc;
        if (opts->missing_found) return 0;
        xaccum_put_const_block(opts, list, plan, result, k1, k2, stride, total);
    }
    if (!opts->missing_found)
        if (int rc = xaccum_xy(ctx, opts, list, plan, skip)) return rc;
    if (opts->missing_found) return 0;
    xaccum_scatter_xy(list, plan, result, opts->split, stride);
    if (keeps_no_omitted(ctx))
        fvlist_zero_omitted_block(ctx->fvlist, result, static_cast<int>(k1), k2 + (opts->constant2 ? 1 : 0),
                                  static_cast<int>(k2), k1 + (opts->constant ? 1 : 0), stride);
    return 0;
}

// A caller's sample list and weights lent to a plan for one call.
struct lent_sample {
    // Borrows, without owning. The plan must come in without arrays of its own, since the
    // constructor overwrites the pointers and the destructor leaves them null, so that freeing the
    // plan cannot reach the caller's memory.
    xaccum_plan *plan;
    lent_sample(xaccum_plan *p, const int64_t *sample, int64_t n, const double *weights) : plan(p)
    {
        plan->sample = const_cast<int64_t *>(sample);
        plan->weights = const_cast<double *>(weights);
        plan->n = n;
        plan->caller_sample = 1;
    }
    ~lent_sample()
    {
        plan->sample = nullptr;
        plan->weights = nullptr;
        plan->n = 0;
        plan->caller_sample = 0;
    }
};

}  // namespace

int syn_matsum(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result)
{
    const int64_t n = xaccum_ncols(ctx), stride = ksettings.matsize;
    xaccum_zero_lower(result, n + (opts->constant ? 1 : 0), stride);
    opts->missing_found = 0;
    xaccum_prepare(ctx);
    double wtotal = 0, total = 0;
    if (int rc = ml_weights(ctx, opts, plan, &wtotal, &total)) return rc;
    return square_sum(ctx, opts, list, plan, false, total, result, stride);
}

int syn_matsum_xy(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result)
{
    const int64_t n = xaccum_ncols(ctx), stride = ksettings.matsize;
    xaccum_zero_block(result, opts->split + (opts->constant ? 1 : 0), n - opts->split + (opts->constant2 ? 1 : 0),
                      stride);
    opts->missing_found = 0;
    xaccum_prepare(ctx);
    double wtotal = 0, total = 0;
    if (int rc = ml_weights(ctx, opts, plan, &wtotal, &total)) return rc;
    return block_sum(ctx, opts, list, plan, false, total, result, stride);
}

// ---- the matrix language's forms ------------------------------------------------------------

int syn_accum_vecsum_kavu(syntax_ctx *ctx, xaccum_opts *opts, const int64_t *sample, int64_t n,
                          const double *weights, bool skip_missing, double *result)
{
    xacc.value = syn_value_ts;
    fvcol_list *list = syn_column_list(ctx, 0);
    xaccum_plan *plan = list ? xaccum_plan_create(opts, list, 0) : nullptr;
    int rc = 0;
    if (!list || !plan) {
        rc = err_report(909);
    } else {
        // The loan lives in this branch and ends before xaccum_plan_free below; widening its scope
        // would let the plan be freed while it still points at the caller's arrays.
        lent_sample lent(plan, sample, n, weights);
        const int64_t k = xaccum_ncols(ctx);
        for (int64_t i = 0; i < k + (opts->constant ? 1 : 0); ++i) result[i] = 0;
        opts->missing_found = 0;
        xaccum_prepare(ctx);
        rc = xaccum_weight_total(ctx, opts, plan);
        if (rc == 0) rc = xaccum_colsums(ctx, opts, list, plan, skip_missing, false);
        // rc stays 0 on a missing value and the result keeps its zeros, so missing_found is the
        // one signal.
        if (rc == 0 && !opts->missing_found) {
            xaccum_put_vector(opts, list, plan, result, 0, opts->constant ? k : -1, opts->sum_w);
            if (keeps_no_omitted(ctx)) fvlist_zero_omitted_vec(ctx->fvlist, 0, result, k);
        }
    }
    xaccum_plan_free(plan);
    fvcol_list_free(list);
    return rc;
}

int syn_matsum_sq_kavu(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan,
                       const int64_t *sample, int64_t n, const double *weights, bool skip_missing, double *result)
{
    lent_sample lent(plan, sample, n, weights);
    const int64_t k = xaccum_ncols(ctx) + (opts->constant ? 1 : 0);
    // The caller's matrix is packed, with rows k apart rather than matsize apart.
    xaccum_zero_lower(result, k, k);
    opts->missing_found = 0;
    xaccum_prepare(ctx);
    if (int rc = xaccum_weight_total(ctx, opts, plan)) return rc;
    return square_sum(ctx, opts, list, plan, skip_missing, opts->sum_w, result, k);
}

int syn_matsum_kavu(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, const int64_t *sample,
                    int64_t n, const double *weights, bool skip_missing, double *result)
{
    lent_sample lent(plan, sample, n, weights);
    // Counts the columns and is the row stride too: 5 columns split at 2 with a second constant
    // give 4.
    const int64_t cols = xaccum_ncols(ctx) - opts->split + (opts->constant2 ? 1 : 0);
    xaccum_zero_block(result, opts->split + (opts->constant ? 1 : 0), cols, cols);
    opts->missing_found = 0;
    xaccum_prepare(ctx);
    if (int rc = xaccum_weight_total(ctx, opts, plan)) return rc;
    return block_sum(ctx, opts, list, plan, skip_missing, opts->sum_w, result, cols);
}
