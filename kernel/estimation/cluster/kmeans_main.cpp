// The k-means and k-medians command: its options and data checks, the
// assignment variable and work variables, and the iterations of
// assignment and centre update until a pass moves nothing or the
// iteration limit is reached. Nothing is printed on success.
#include <cmath>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/estimation/cluster/kmeans.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/core/break_poll.h"

// Runs the clustering command around one shared state object. The outer function allocates and
// releases the Gower arrays and reports changed data after a failure; the inner one reads the
// options, checks the data, creates its variables and then alternates assignment with the centre
// update that suits the measure. The centres are the last k observations of the dataset itself,
// and a row list kept in a scratch variable holds the selected observations first and the centres
// after them.
kmeans_state kmeans;

void kmeans_store_centre(int v, int64_t obs, double x)
{
    cl_store(v, obs, x);
    // Raised with the store, so that cluster_kmeans can tell after a failed run whether the
    // dataset was altered.
    kmeans.centres_written = true;
}

char *kmeans_row_record(int32_t obs_list, int32_t i)
{
    // Only positions 1 to rows_n are cached; the centres at n + 1 onward go through the row list.
    // The cached pointers hold only while the records stay where they are.
    if (kmeans.rows && i >= 1 && i <= kmeans.rows_n) return kmeans.rows[i];
    return dsa_record(dsa_sys.cur, static_cast<uint64_t>(cl_row(obs_list, i)));
}

namespace {

int fail(const char *text)
{
    err_print(text);
    return 198;
}

int scratch_var(int32_t *v)
{
    const int r = varname_error_pending(ST_DOUBLE, false);
    // A negative result carries an error code with its sign reversed; otherwise it is the number
    // of the new variable.
    if (r < 0) return -r;
    *v = r;
    return 0;
}

// The Gower arrays: per variable, binary when every selected value is
// exactly 0 or 1 (range 1), else the range of the selected values.
void gower_setup(int32_t obs_list, int32_t n)
{
    for (int j = 0; j < syntax_global.var_count; ++j) {
        const int v = syntax_global.varlist[j];
        kmeans.gower_binary[j] = 1;
        for (int32_t i = 1; i <= n; ++i) {
            const double x = cl_value(v, cl_row(obs_list, i));
            // A missing value fails this test too, so one missing among zeros and ones makes the
            // variable non-binary.
            if (x != 0.0 && x != 1.0) {
                kmeans.gower_binary[j] = 0;
                break;
            }
        }
        if (kmeans.gower_binary[j]) {
            // The distance code takes its binary branch for this variable and does not divide by
            // this range.
            kmeans.gower_range[j] = 1.0;
            continue;
        }
        // The starting bounds are reversed so that the first ordinary value replaces both. Values
        // 2, 5 and 9 give a range of 7; a constant 3 gives 0, and the distance then skips the
        // variable.
        double lo = CL_MISSING, hi = -CL_MISSING;
        for (int32_t i = 1; i <= n; ++i) {
            const double x = cl_value(v, cl_row(obs_list, i));
            lo = std::fmin(x, lo);
            hi = std::fmax(x, hi);
        }
        kmeans.gower_range[j] = std::fabs(hi - lo);
    }
}

}  // namespace

int cluster_kmeans(int32_t k, int32_t code, double arg)
{
    if (int rc = limit_note_2billion("cluster kmeans")) return rc;
    if (code == MEASURE_GOWER) {
        // At least one element is requested, so a null result means a failed allocation and not an
        // empty request.
        const size_t p = static_cast<size_t>(syntax_global.var_count > 0 ? syntax_global.var_count : 1);
        kmeans.gower_binary = static_cast<uint8_t *>(mem_alloc(p));
        // The second array is tried only if the first was obtained, so the single test below
        // covers both failures.
        kmeans.gower_range = kmeans.gower_binary ? static_cast<double *>(mem_alloc(p * sizeof(double))) : nullptr;
        if (!kmeans.gower_range) {
            mem_free(kmeans.gower_binary);
            kmeans.gower_binary = nullptr;
            return err_report(909);
        }
    }
    kmeans.centres_written = false;
    // The many early returns of kmeans_main all come back here, which is why the Gower arrays are
    // released at this level.
    const int rc = kmeans_main(k, code, arg);
    // A run that fails or is interrupted keeps the centres it wrote: the
    // data changed, so the views of the data are told (a successful run
    // says so itself when it keeps its variable).
    if (rc && kmeans.centres_written) data_changed_advance();
    kmeans.centres_written = false;
    if (code == MEASURE_GOWER) {
        mem_free(kmeans.gower_range);
        mem_free(kmeans.gower_binary);
        kmeans.gower_range = nullptr;
        kmeans.gower_binary = nullptr;
    }
    return rc ? rc : interp.break_flag;
}

int kmeans_main(int32_t k, int32_t code, double arg)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    char name[129];
    const char *gen = opt_string_arg(pc, sc, "generate", 3, name, sizeof name, 1);
    if (!gen || !*gen) return fail("generate() option required\n");
    const int means = opt_switch(pc, sc, "means", 5, 0);
    const int medians = opt_switch(pc, sc, "medians", 7, 0);
    if (means && medians) return fail("cannot specify both means and medians\n");
    if (!means && !medians) return fail("one of means or medians is required\n");
    int32_t limit = 10000;
    double x = 0;
    // Cleared first, so that a nonzero value afterwards is the one-based position of the option
    // matched by this call.
    interp.opt_last_matched = 0;
    if (opt_number_args(pc, sc, "iterate", 4, &x, 1, true) == 1) {
        // An integral value is taken as the limit, or refused below 1: 3 allows three passes, 0 is
        // an error. A value such as 2.5 leaves the limit at 10000 and has its option flag set back
        // before the leftover check.
        if (x == std::floor(x) && x >= -2147483648.0 && x <= 2147483647.0) {
            if (x < 1) return fail("iterate() must be positive integer\n");
            limit = static_cast<int32_t>(x);
        } else if (interp.opt_last_matched) {
            sc->option_flags[interp.opt_last_matched - 1] = OPT_SEEN;
        }
    }
    if (int rc = opt_report_leftover(pc, sc)) return rc;

    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    // With N = 100 and k = 3 this tests observations 98 to 100. The start is held at 1 when k
    // exceeds N, a case refused just after the loop. Without an if condition each observation
    // counts as selected, so the first one tested ends the command.
    for (int64_t obs = std::max<int64_t>(N - k + 1, 1); obs <= N; ++obs) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (!sc->has_if || expr_eval_obs(sc, sc->if_expr, obs) != 0.0)
            return fail("the last k observations are used as cluster centers\nand may not be selected for clustering\n");
    }
    if (k > N) return fail("k must be <= to the number of selected observations\n");

    if (int rc = varname_check_new(gen, ST_LONG)) return rc;
    // Read before the scratch variables are created, since they would raise the variable count.
    const int32_t assign = static_cast<int32_t>(dsa_sys.cur->K);
    int32_t obs_list = 0, tally = 0, spread = 0;
    if (int rc = scratch_var(&obs_list)) return rc;
    if (int rc = scratch_var(&tally)) return rc;
    if (int rc = scratch_var(&spread)) return rc;

    int32_t n = 0;
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        // Selected observations are packed into positions 1 to n in dataset order.
        if (!sc->has_if || expr_eval_obs(sc, sc->if_expr, obs) != 0.0) cl_set_row(obs_list, ++n, double(obs));
    }
    // The list has room for these entries because none of the last k observations is selected, so
    // n + k cannot exceed N. With N = 100 and k = 3, positions n + 1 to n + 3 hold 98, 99 and 100.
    for (int32_t c = 1; c <= k; ++c) cl_set_row(obs_list, int64_t(n) + c, double(N - k + c));
    if (n < k) return fail("k must be <= to the number of selected observations\n");
    for (int32_t c = 1; c <= k; ++c) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        for (int j = 0; j < sc->var_count; ++j)
            if (!(cl_value(sc->varlist[j], N - k + c) < CL_MISSING))
                return fail("no missing values allowed in the k seed observations\n");
    }
    // Covers the whole dataset and not just the selected rows, so an observation that no pass
    // assigns reads as missing.
    for (int64_t obs = 1; obs <= N; ++obs) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        cl_store(assign, obs, CL_MISSING);
    }
    // Must follow the filling of the row list, through which it reads the values.
    if (code == MEASURE_GOWER) gower_setup(obs_list, n);
    // The rows' records for the passes, given up when the run ends.
    struct row_records {
        // A destructor does the release because the loop below has several return paths.
        ~row_records()
        {
            mem_free(kmeans.rows);
            mem_free(kmeans.sums);
            kmeans.rows = nullptr;
            kmeans.rows_n = 0;
            kmeans.sums = nullptr;
            kmeans.sums_cap = 0;
            kmeans.want_sums = kmeans.sums_ready = false;
        }
    } records;
    // Rows count from 1, so slot 0 goes unused. A failed allocation is no error: rows_n is not set
    // and kmeans_row_record looks each record up instead.
    kmeans.rows = static_cast<char **>(mem_alloc(sizeof(char *) * (static_cast<size_t>(n) + 1)));
    if (kmeans.rows) {
        for (int32_t i = 1; i <= n; ++i) kmeans.rows[i] = dsa_record(dsa_sys.cur, static_cast<uint64_t>(cl_row(obs_list, i)));
        kmeans.rows_n = n;
    }

    const uint8_t binary = code >= MEASURE_KULCZYNSKI && code <= MEASURE_PEARSON;
    kmeans.want_sums = means && !binary;
    uint8_t changed = 1;
    // The flag starts at 1 to let the first pass in and is cleared before each assignment. It is
    // tested only here, so the pass that moves nothing still updates the centres before the loop
    // ends.
    for (int32_t iter = 1; iter <= limit && changed; ++iter) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        changed = 0;
        if (int rc = kmeans_assign(code, arg, binary, k, n, assign, obs_list, tally, spread, &changed)) return rc;
        int rc;
        if (means) rc = binary ? kmeans_update_props(assign, obs_list, k, n, tally)
                               : kmeans_update_means(assign, obs_list, k, n, tally, spread);
        else rc = binary ? kmeans_update_medians_binary(assign, obs_list, k, n, tally, spread)
                         : kmeans_update_medians(assign, obs_list, k, n, tally, spread);
        if (rc) return rc;
    }
    // Reached only when the loop ends without an error. The scratch variables were created after
    // assign, so the count of kept variables stops at the generated one.
    interp.committed_vars = assign;
    data_changed_advance();
    return interp.break_flag;
}
