// _matchnn_neighbors_u(): nearest matches with ties, calipers and their
// deficiency message, flags through a dataset view, in-group self matches,
// exact matching, the same matches with 1 and 8 processors (and sorted mode
// with 3), and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/kavu/kv_test_values.h"

namespace {

// Drives _matchnn_neighbors_u() through source text and reads its results back as plain vectors.
// fresh() builds the result structure nnR, whose two pointer vectors nnM and nnB receive one list
// of observation numbers per row, and empties nnST; call() then assembles the statement and keeps
// the function's value in nnrc. Because these globals outlive a call, fresh() has to come before a
// call whose matches are checked, with as many rows as there are observations. nnM holds the
// matches of an observation, nnB the observations that took it as a match.
std::vector<double> elements(const KavuValue *g)
{
    std::vector<double> e;
    if (g && g->eltype == KV_REAL)
        for (int64_t k = 0; k < g->rows * g->cols; ++k) e.push_back(static_cast<const double *>(g->data)[k]);
    return e;
}

// A name that is not found reads as an empty vector, the same as a global with no elements.
std::vector<double> global(const char *name) { return elements(kv_find_global(name)); }

// Element i (0-based) of the pointer vector global name: its target's
// elements (empty for a null pointer).
std::vector<double> target(const char *name, int64_t i)
{
    const KavuValue *g = kv_find_global(name);
    // The -1 keeps a global that is absent, not a pointer vector or too short apart from a null
    // pointer, which reads as empty and means no matches.
    if (!g || g->eltype != KV_POINTER || i >= g->rows) return {-1};
    return elements(static_cast<KavuValue *const *>(g->data)[i]);
}

// Fresh result vectors of n rows in nnR.
void fresh(int n)
{
    // (Defined once for the whole binary; a second definition is refused.)
    static const bool defined = kv_test_run("struct nnres { pointer colvector v }").rc == 0;
    // A failed ASSERT leaves only this function, not the test that called it, and it needs a
    // function returning void.
    ASSERT_TRUE(defined);
    kv_test_run_ok("nnR = nnres()");
    // Every element starts as a null pointer, so an observation the call does not fill reads as
    // empty in target().
    kv_test_run_ok("nnM = J(" + std::to_string(n) + ", 1, NULL)");
    kv_test_run_ok("nnB = J(" + std::to_string(n) + ", 1, NULL)");
    // nnR holds the addresses of the two vectors, so both must exist before this line; the call
    // writes through them and the tests read nnM and nnB by name.
    kv_test_run_ok("nnR.v = (&nnM \\ &nnB)");
    kv_test_run_ok("nnST = J(0, 1, .)");
}

// The call with the given pieces; what it returned in nnrc.
kv_outcome call(const std::string &k, const std::string &tol, const std::string &caliper, const std::string &across,
                const std::string &O, const std::string &T, const std::string &W, const std::string &wflag,
                const std::string &X, const std::string &E, const std::string &method = "0",
                const std::string &which = "0", const std::string &P = "J(0, 1, .)", const std::string &S = "")
{
    // An empty S becomes a column of ones with as many rows as T, so it follows T even when a test
    // gives T a wrong length.
    const std::string s = S.empty() ? "J(rows(" + T + "), 1, 1)" : S;
    // There are two results to tell apart: the returned outcome says how the statement ended,
    // while nnrc holds the function's own value. A caliper deficiency ends with outcome 0 and nnrc
    // 459.
    return kv_test_run("nnrc = _matchnn_neighbors_u(nnR, " + k + ", " + tol + ", " + caliper + ", " + across + ", " + O +
                       ", " + T + ", " + s + ", " + W + ", " + wflag + ", " + X + ", " + E + ", nnST, " + method +
                       ", " + which + ", " + P + ")",
                       250);
}

}  // namespace

TEST(KavuMatchnn, NearestTiesAndBothDirections)
{
    ASSERT_TRUE(kv_stack_init());
    fresh(3);
    // Observation 1 is 0.1 from control 2 and 0.2 from control 3, so it takes 2. Both controls
    // have only observation 1 to go to.
    kv_outcome o = call("1", "1e-7", ".", "1", "J(0, 1, .)", "(1 \\ 0 \\ 0)", "J(3, 1, 1)", "0", "(0.5 \\ 0.4 \\ 0.7)",
                        "J(3, 0, .)");
    ASSERT_EQ(o.rc, 0) << o.shown;
    EXPECT_EQ(global("nnrc"), std::vector<double>{0});
    EXPECT_EQ(target("nnM", 0), std::vector<double>{2});
    EXPECT_EQ(target("nnM", 1), std::vector<double>{1});
    EXPECT_EQ(target("nnM", 2), std::vector<double>{1});
    // Observations 2 and 3 both chose 1, so 1 lists them here even though its own match is 2
    // alone.
    EXPECT_EQ(target("nnB", 0), (std::vector<double>{2, 3}));
    EXPECT_EQ(target("nnB", 1), std::vector<double>{1});
    EXPECT_EQ(global("nnST"), (std::vector<double>{1, 1, 0, 1}));
    // Controls at equal distances (within tol): both.
    fresh(3);
    // Both controls are 0.25 away, so asking for one match yields two.
    o = call("1", "1e-7", ".", "1", "J(0, 1, .)", "(1 \\ 0 \\ 0)", "J(3, 1, 1)", "0", "(0.5 \\ 0.25 \\ 0.75)",
             "J(3, 0, .)");
    ASSERT_EQ(o.rc, 0) << o.shown;
    // A tie goes in before the entry it ties with.
    EXPECT_EQ(target("nnM", 0), (std::vector<double>{3, 2}));
    // The second entry rises to 2 with the tie: observation 1 now has two matches, while each
    // control still has one.
    EXPECT_EQ(global("nnST"), (std::vector<double>{1, 2, 0, 2}));
    // Only the treated (which = 3): the controls keep no matches.
    fresh(3);
    o = call("1", "1e-7", ".", "1", "J(0, 1, .)", "(1 \\ 0 \\ 0)", "J(3, 1, 1)", "0", "(0.5 \\ 0.4 \\ 0.7)",
             "J(3, 0, .)", "0", "3");
    ASSERT_EQ(o.rc, 0) << o.shown;
    EXPECT_EQ(target("nnM", 0), std::vector<double>{2});
    EXPECT_EQ(target("nnM", 1), std::vector<double>{});
    // Covariates missing in every column: distance 0, a match.
    fresh(2);
    // Each column has a missing value on one side or the other, so no column adds to the distance.
    o = call("1", "1e-7", ".", "1", "J(0, 1, .)", "(1 \\ 0)", "J(2, 1, 1)", "0", "(., 1 \\ 3, .)", "J(2, 0, .)");
    ASSERT_EQ(o.rc, 0) << o.shown;
    EXPECT_EQ(target("nnM", 0), std::vector<double>{2});
    // An exact-match variable differing by more than tol: no match at any
    // distance, reported as an exact-match deficiency.
    fresh(3);
    // Control 2 is only 0.01 away but has 2 where observation 1 has 1; control 3 agrees on that
    // variable and is taken at a distance of 8.5.
    o = call("1", "1e-7", ".", "1", "J(0, 1, .)", "(1 \\ 0 \\ 0)", "J(3, 1, 1)", "0", "(0.5 \\ 0.51 \\ 9)",
             "(1 \\ 2 \\ 1)");
    ASSERT_EQ(o.rc, 0) << o.shown;
    EXPECT_EQ(target("nnM", 0), std::vector<double>{3});
}

TEST(KavuMatchnn, CaliperDeficiency)
{
    ASSERT_TRUE(kv_stack_init());
    struct Case {
        const char *k, *first;
    };
    // The only control is 0.1 away and the caliper is 0.05, so both cases find nothing. The
    // wording follows the number asked for, not the number found.
    for (const Case &c : {Case{"1", "no nearest-neighbor matches for observation 1 within caliper 0.05; use option"},
                          Case{"2", "fewer than 2 nearest-neighbor matches for observation 1 within caliper 0.05;"}}) {
        fresh(2);
        const kv_outcome o = call(c.k, "1e-7", "0.05", "1", "J(0, 1, .)", "(1 \\ 0)", "J(2, 1, 1)", "0", "(0.5 \\ 0.6)",
                                  "J(2, 0, .)");
        ASSERT_EQ(o.rc, 0) << o.shown;
        // The statement itself succeeds; the deficiency is reported by this return value and the
        // printed message.
        EXPECT_EQ(global("nnrc"), std::vector<double>{459});
        EXPECT_NE(o.shown.find(c.first), std::string::npos) << o.shown;
        EXPECT_NE(o.shown.find("osample() to identify all observations with deficient matches"), std::string::npos)
            << o.shown;
    }
    // In-group matching names the robust() option.
    fresh(2);
    // Both observations are in group 0 and across is 0, so the match is sought within the group;
    // the method argument of 1 switches the message to propensity scores.
    const kv_outcome o = call("1", "1e-7", "0.05", "0", "J(0, 1, .)", "(0 \\ 0)", "J(2, 1, 1)", "0", "(0.5 \\ 0.6)",
                              "J(2, 0, .)", "1");
    EXPECT_EQ(global("nnrc"), std::vector<double>{459});
    EXPECT_NE(o.shown.find("no propensity-score matches for observation 1 within caliper 0.05 when in-group matching "
                           "for the robust() option; use option"),
              std::string::npos)
        << o.shown;
}

TEST(KavuMatchnn, FlagsThroughAViewAndSelfMatches)
{
    ASSERT_TRUE(kv_stack_init());
    dsa_store *store = test_dataset_start(3);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, "short", "%9.0g"), 0);
    // The flag variable starts at 0 everywhere, so any 1 read later was written by the call.
    for (uint64_t o = 1; o <= 3; ++o) dsa_put_double(store, 1, o, 0);
    KavuValue *v = kv_new_view(KV_REAL, 1, 3, 1);
    uint64_t *e = static_cast<uint64_t *>(v->data);
    e[0] = 1, e[1] = 1;
    // The view is built by hand, not by a statement, so it needs the name nnO before the call text
    // can refer to it.
    kv_set_name(v, "nnO");
    v->level = -1;
    v->refcount = 1;
    fresh(3);
    // Observation 1's only control is 0.1 away, beyond the caliper; the
    // controls reach observation 1 (0.1 away) too: all three flagged.
    kv_outcome o = call("1", "1e-7", "0.05", "1", "nnO", "(1 \\ 0 \\ 0)", "J(3, 1, 1)", "0", "(0.5 \\ 0.6 \\ 0.4)",
                        "J(3, 0, .)");
    ASSERT_EQ(o.rc, 0) << o.shown;
    // With somewhere to put flags, deficient observations are marked and the function returns 0,
    // where the same shortage without a view gives 459.
    EXPECT_EQ(global("nnrc"), std::vector<double>{0});
    double flags[3];
    // The flags are read from the dataset and not through the view, which shows that the writes
    // reached the stored variable.
    for (uint64_t r = 1; r <= 3; ++r) flags[r - 1] = dsa_get_double(store, 1, r);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 1);
    // The third entry counts the deficient observations, here all three.
    EXPECT_EQ(global("nnST")[2], 3);
    // A view where O must be one: an array with rows is refused.
    EXPECT_EQ(call("1", "1e-7", ".", "1", "J(3, 1, 0)", "(1 \\ 0 \\ 0)", "J(3, 1, 1)", "0", "(0.5 \\ 0.6 \\ 0.4)",
                   "J(3, 0, .)")
                  .rc,
              3104);
    dsa_destroy(store);

    // In-group with frequency weights: observation 1 (weight 3) matches
    // itself, counting 2 = k.
    fresh(3);
    o = call("2", "1e-7", ".", "0", "J(0, 1, .)", "(0 \\ 0 \\ 0)", "(3 \\ 1 \\ 1)", "1", "(0 \\ 5 \\ 9)", "J(3, 0, .)");
    ASSERT_EQ(o.rc, 0) << o.shown;
    EXPECT_EQ(target("nnM", 0), std::vector<double>{1});
    // Observation 2 has weight 1, so it cannot count itself. Observation 3 at distance 4 supplies
    // one match, and observation 1 at distance 5 completes the two.
    EXPECT_EQ(target("nnM", 1), (std::vector<double>{3, 1}));
    // Observation 1 appears in its own list because it matched itself; observations 2 and 3 both
    // reach it as their second choice.
    EXPECT_EQ(target("nnB", 0), (std::vector<double>{1, 2, 3}));
}

TEST(KavuMatchnn, ThreadsGiveTheSameMatches)
{
    ASSERT_TRUE(kv_stack_init());
    // The processor count is shared beyond this test, so it is kept here and put back at the end.
    const int32_t processors = par_processors();
    // 60 observations, 20 treated, covariates on a coarse grid (many ties).
    std::string T = "(", X = "(";
    for (int i = 0; i < 60; ++i) {
        // Every third observation is treated, starting with the first. Row i = 1, for example, is
        // a control with covariates 37 mod 17 = 3 and 11 mod 5 = 1.
        T += std::string(i ? " \\ " : "") + (i % 3 == 0 ? "1" : "0");
        X += std::string(i ? " \\ " : "") + std::to_string((i * 37) % 17) + ", " + std::to_string((i * 11) % 5);
    }
    T += ")";
    X += ")";
    kv_test_run_ok("nnT = " + T);
    kv_test_run_ok("nnX = " + X);
    std::vector<std::vector<double>> serial;
    // The run with one processor comes first and becomes the reference for the run with eight.
    for (int32_t p : {1, 8}) {
        par_set_processors(p);
        fresh(60);
        const kv_outcome o = call("2", "1e-7", ".", "1", "J(0, 1, .)", "nnT", "J(60, 1, 1)", "0", "nnX", "J(60, 0, .)");
        ASSERT_EQ(o.rc, 0) << o.shown;
        std::vector<std::vector<double>> got;
        // The lists are compared element by element, so the order in which ties were inserted must
        // agree too, not just the set of matches.
        for (int64_t i = 0; i < 60; ++i) {
            got.push_back(target("nnM", i));
            got.push_back(target("nnB", i));
        }
        got.push_back(global("nnST"));
        if (p == 1)
            serial = got;
        else
            EXPECT_EQ(got, serial);
    }
    // Sorted propensity-score mode (controls first, then treated, each by
    // score): 3 processors run two threads, one per group.
    std::string Ts = "(", Xs = "(", Ps = "(";
    for (int i = 0; i < 20; ++i) {
        Ts += std::string(i ? " \\ " : "") + (i < 12 ? "0" : "1");
        // Scores rise within each group, as this mode needs: controls run from 0 to 0.88 in steps
        // of 0.08, treated from 0.01 to 0.92 in steps of 0.13.
        Xs += std::string(i ? " \\ " : "") + std::to_string(i < 12 ? i * 0.08 : (i - 12) * 0.13 + 0.01);
        Ps += std::string(i ? " \\ " : "") + std::to_string(100 + i);
    }
    kv_test_run_ok("nnTs = " + Ts + ")");
    kv_test_run_ok("nnXs = " + Xs + ")");
    kv_test_run_ok("nnPs = " + Ps + ")");
    // The reference lists of the first mode must go, since this part compares nnM alone over 20
    // observations.
    serial.clear();
    for (int32_t p : {1, 3}) {
        par_set_processors(p);
        fresh(20);
        const kv_outcome o =
            call("1", "1e-7", ".", "1", "J(0, 1, .)", "nnTs", "J(20, 1, 1)", "0", "nnXs", "J(20, 0, .)", "1", "0", "nnPs");
        ASSERT_EQ(o.rc, 0) << o.shown;
        std::vector<std::vector<double>> got;
        for (int64_t i = 0; i < 20; ++i) got.push_back(target("nnM", i));
        if (p == 1)
            serial = got;
        else
            EXPECT_EQ(got, serial);
        // Two runs that both found nothing would compare equal, so at least the first observation
        // must have a match.
        EXPECT_FALSE(got[0].empty());
    }
    par_set_processors(processors);
}

TEST(KavuMatchnn, Refusals)
{
    ASSERT_TRUE(kv_stack_init());
    fresh(3);
    // The defaults make up an acceptable call for three observations. Each row of the table
    // replaces one piece, so the code it expects can be traced to that piece.
    struct Bad {
        std::string k = "1", O = "J(0, 1, .)", T = "(1 \\ 0 \\ 0)", W = "J(3, 1, 1)", X = "(0.5 \\ 0.4 \\ 0.7)",
                    E = "J(3, 0, .)";
        int rc;
    };
    std::vector<Bad> table(8);
    table[0].k = "\"1\"", table[0].rc = 3253;
    table[1].k = "(1, 1)", table[1].rc = 3204;
    table[2].T = "(1, 0 \\ 0, 0 \\ 0, 0)", table[2].rc = 3203;
    table[3].W = "J(2, 1, 1)", table[3].rc = 3200;
    table[4].X = "J(3, 0, .)", table[4].rc = 3200;  // neither covariates nor exact variables
    table[5].X = "(0.5 \\ 0.4)", table[5].rc = 3200;
    table[6].O = "(0, 0 \\ 0, 0 \\ 0, 0)", table[6].rc = 3203;
    // S is built from the rows of T, so T and S have two rows here while the other inputs keep
    // three.
    table[7].T = "(1 \\ 0)", table[7].rc = 3200;
    for (const Bad &b : table) {
        // nnST is set to a marker before each call; finding the 7 afterwards shows that the
        // refusal came before any statistics were stored.
        kv_test_run_ok("nnST = 7");
        EXPECT_EQ(call(b.k, "1e-7", ".", "1", b.O, b.T, b.W, "0", b.X, b.E).rc, b.rc) << b.k << b.T << b.W << b.X;
        EXPECT_EQ(global("nnST"), std::vector<double>{7});
        // Still a null pointer: no match list was attached for the first observation. This is also
        // why one fresh() serves the whole table.
        EXPECT_EQ(target("nnM", 0), std::vector<double>{});
    }
    // The marker is replaced by an empty column again, so that the calls below fail for their own
    // reason.
    kv_test_run_ok("nnST = J(0, 1, .)");
    kv_test_run_ok("nnNot = 1");
    // nnNot is a plain number in the place of the result structure.
    EXPECT_EQ(kv_test_run("_matchnn_neighbors_u(nnNot, 1, 0, ., 1, J(0, 1, .), (1 \\ 0), (1 \\ 1), (1 \\ 1), 0, "
                          "(1 \\ 2), J(2, 0, .), nnST, 0, 0, J(0, 1, .))")
                  .rc,
              3259);
    // The result vectors must have one row per observation.
    EXPECT_EQ(kv_test_run("_matchnn_neighbors_u(nnR, 1, 0, ., 1, J(0, 1, .), (1 \\ 0), (1 \\ 1), (1 \\ 1), 0, "
                          "(1 \\ 2), J(2, 0, .), nnST, 0, 0, J(0, 1, .))")
                  .rc,
              3200);
    // The name can still be called, but the outcome is an error with its own code and a message,
    // unlike the argument errors above.
    const kv_outcome o = kv_test_run("_matchnn_ematch_validate_u(1, 2, 3, 4, 5, 6)");
    EXPECT_EQ(o.rc, 3498);
    EXPECT_NE(o.shown.find("obsolete function"), std::string::npos) << o.shown;
}
