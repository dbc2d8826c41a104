// The internal commands _cluster and _clustermat: one job per call, chosen
// by a method word among the options. _cluster runs k-means or k-medians,
// hands one of the seven linkages to the hierarchical engines, or computes
// a measure between one observation and every observation of the sample
// (computemeasures); _clustermat hands a dissimilarity matrix to the
// hierarchical engines. The front ends parse, choose and hand over.
#include <cmath>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/cluster/cluster_hier.h"
#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/estimation/cluster/cluster_measures.h"
#include "kernel/estimation/cluster/kmeans.h"
#include "kernel/estimation/commands.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/break_poll.h"

namespace {

struct linkage_word {
    const char *word;
    int min;
    int32_t code;
};

// The linkages other than single, in the order they are looked for.
const linkage_word other_linkages[] = {
    {"complete", 8, 2}, {"average", 7, 1}, {"median", 6, 4},  {"waverage", 8, 5},
    {"centroid", 8, 6}, {"wards", 5, 7},
};

bool integral_int32(double v) { return v == std::floor(v) && v >= -2147483648.0 && v <= 2147483647.0; }

// Marks the option the last lookup found as incorrectly specified.
void mark_incorrect(syntax_ctx *sc)
{
    if (interp.opt_last_matched) sc->option_flags[interp.opt_last_matched - 1] = OPT_SEEN;
}

int require_numeric(int var)
{
    if (storage_type_is_numeric(dsa_sys.cur->typ[var - 1])) return 0;
    return err_report(109);
}

int engine_result(int rc) { return rc ? rc : interp.break_flag; }

int computemeasures(parse_ctx *pc, syntax_ctx *sc, int32_t code, double arg)
{
    double v = 0;
    interp.opt_last_matched = 0;
    const int got = opt_number_args(pc, sc, "compare", 7, &v, 1, true);
    if (got != 1) return err_report(198);
    if (!integral_int32(v)) {
        mark_incorrect(sc);
        return err_report(198);
    }
    // 0 is refused, and so is any observation outside the dataset, which
    // has no values to compare with.
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    if (v < 1 || v > static_cast<double>(N)) return err_report(198);
    const int64_t compare = static_cast<int64_t>(v);

    char name[129];
    const char *gen = opt_string_arg(pc, sc, "generate", 3, name, sizeof name, 1);
    if (!gen || !*gen) return err_report(198);
    const uint8_t propvars = opt_switch(pc, sc, "propvars", 5, 0) == 1;
    const uint8_t propcompares = opt_switch(pc, sc, "propcompares", 5, 0) == 1;
    if (int rc = opt_report_leftover(pc, sc)) return rc;
    if (int rc = varname_check_new(gen, ST_DOUBLE)) return rc;
    const int32_t result = static_cast<int32_t>(dsa_sys.cur->K);
    if (int rc = cluster_computemeasures(result, compare, code, arg, propcompares, propvars)) return rc;
    interp.committed_vars = result;
    data_changed_advance();
    return interp.break_flag;
}

}  // namespace

int cmd_cluster(int)
{
    if (int rc = limit_note_2billion("cluster")) return rc;
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    // Every method measures numbers: a string variable has none.
    for (int j = 0; j < sc->var_count; ++j)
        if (int rc = require_numeric(sc->varlist[j])) return rc;

    int32_t code = 0;
    double arg = 0;
    uint8_t continuous = 1;
    if (int rc = cluster_measure_parse(&code, &arg, true, true, &continuous)) return rc;

    double kv = 0;
    interp.opt_last_matched = 0;
    if (opt_number_args(pc, sc, "kmeans", 6, &kv, 1, true) == 1) {
        // A fraction, a number out of range or a negative k is no number
        // of clusters: the option stays for the left-over check of
        // whichever method runs; kmeans(0) counts as absent.
        if (!integral_int32(kv) || kv < 0) mark_incorrect(sc);
        else if (kv > 0) return engine_result(cluster_kmeans(static_cast<int32_t>(kv), code, arg));
    }

    if (opt_switch(pc, sc, "single", 6, 0) == 1) {
        if (opt_switch(pc, sc, "forcelinkclus", 13, 0) == 1) return engine_result(cluster_hier(code, arg, 3, nullptr));
        return engine_result(cluster_slink(code, arg));
    }
    for (const linkage_word &w : other_linkages)
        if (opt_switch(pc, sc, w.word, w.min, 0) == 1) return engine_result(cluster_hier(code, arg, w.code, nullptr));

    if (opt_switch(pc, sc, "computemeasures", 11, 0) != 1) {
        err_print("missing a valid cluster method option\n");
        return 198;
    }
    return computemeasures(pc, sc, code, arg);
}

int cmd_clustermat(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    char name[129];
    const char *dm = opt_string_arg(pc, sc, "dmatrix", 4, name, sizeof name, 1);
    if (!dm || !*dm) return err_report(198);
    static const linkage_word linkages[] = {
        {"single", 6, 3},   {"complete", 8, 2}, {"average", 7, 1}, {"median", 6, 4},
        {"waverage", 8, 5}, {"centroid", 8, 6}, {"wards", 5, 7},
    };
    for (const linkage_word &w : linkages)
        if (opt_switch(pc, sc, w.word, w.min, 0) == 1) return engine_result(cluster_hier(0, 0.0, w.code, dm));
    err_print("missing a valid clustermat method option\n");
    return 198;
}
