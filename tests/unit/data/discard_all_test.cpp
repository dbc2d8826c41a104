// discard_all: what it drops and what it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/discard_all.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "tests/unit/data/dsa_test_util.h"

namespace {

// Checks which parts of the session discard_all removes and which it leaves. The first test fills
// named objects, macros, stored results and the estimation state, then looks each of them up
// again. The second puts variables into the store and sets interp.committed_vars, the number of
// leading variables that do not count as temporaries. names reads the surviving variable names
// straight from the store, in order, so a wrong order fails as well as a wrong set.
class Discard : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_EQ(mac_capacity_ensure(), 0);
        dsa_mirror_load(s);
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (uint32_t v = 0; v < s->K; ++v) out.emplace_back(dsa_slot(s->nam, v));
        return out;
    }
};

TEST_F(Discard, NamedObjectsOfTheDroppedKindsAndTheEstimationGlobalsGo)
{
    // The objects share one name, so a lookup has to tell them apart by kind.
    for (int kind : {3, 61, 4, 57, 18}) ASSERT_NE(nobj_alloc("obj", kind, 0, 8), nullptr) << kind;
    ASSERT_NE(nobj_alloc("other", 5, 0, 8), nullptr);   // an estimation matrix: goes with e()
    ASSERT_EQ(mac_store("S_E_cmd", "regress"), 0);
    ASSERT_EQ(mac_store("keep", "kept"), 0);
    ret_set_macro("names", "a b", RESULT_VISIBLE);
    ASSERT_EQ(eret_set_macro("cmd", "regress", RESULT_VISIBLE), 0);
    est.est_state = 18;
    discard_all();
    for (int kind : {3, 61, 4, 57, 18, 5}) EXPECT_EQ(nobj_find_payload("obj", kind), nullptr) << kind;
    EXPECT_EQ(nobj_find_payload("other", 5), nullptr);
    EXPECT_EQ(mac_value("S_E_cmd"), nullptr);
    // An ordinary global must survive, which shows that the macros are not wiped as a whole.
    ASSERT_NE(mac_value("keep"), nullptr);
    EXPECT_STREQ(mac_value("keep"), "kept");
    EXPECT_EQ(ret_lookup("names"), RESULT_NONE);
    EXPECT_EQ(eret_lookup("cmd"), RESULT_NONE);
    EXPECT_EQ(est.est_state, 0);
    // keep outlives discard_all, so the test empties it itself.
    mac_store("keep", "");
}

TEST_F(Discard, TheEstimationSampleGoesWithTheTemporariesBeyondTheCut)
{
    // With x, (e), y, tmp and a cut of 3, tmp lies beyond the cut and goes as a temporary, (e)
    // goes from within it, and x and y are left.
    struct Case {
        std::vector<std::string> vars;
        int cut;
        std::vector<std::string> left;
    } cases[] = {
        {{"x", "(e)", "y"}, 3, {"x", "y"}},
        {{"x", "(e)", "y", "tmp"}, 3, {"x", "y"}},
        {{"(e)"}, 1, {}},
        // Above the cut "(e)" is a temporary of the running command itself.
        {{"x", "y", "(e)"}, 2, {"x", "y", "(e)"}},
        {{"x", "y"}, 2, {"x", "y"}},
    };
    for (const auto &c : cases) {
        dsa_drop_vars_after(s, 0, 0);
        for (const auto &v : c.vars) add(ST_BYTE, v.c_str());
        // The variables were added directly to the store, so the mirror is loaded again before
        // discard_all runs.
        dsa_mirror_load(s);
        interp.committed_vars = c.cut;
        discard_all();
        EXPECT_EQ(names(), c.left) << c.vars.size() << " variables, cut " << c.cut;
    }
    dsa_drop_vars_after(s, 0, 0);
    // committed_vars is global, so the last case's cut would otherwise carry over into later
    // tests.
    interp.committed_vars = 0;
}

}  // namespace
