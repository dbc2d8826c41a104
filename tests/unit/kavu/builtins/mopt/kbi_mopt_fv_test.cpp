// The optimiser's sums and predictors over a dataset view whose columns are
// factor-variable terms (i.g x): the same numbers as over the expanded
// indicator matrix, the base level's column contributing zeros.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/kavu/kv_test_statement.h"
#include "tests/unit/matrix/fv_test_util.h"

namespace {

class KavuMoptFv : public FvTest {
protected:
    void SetUp() override
    {
        FvTest::SetUp();
        syntax_module.lag_first = 1;
        syntax_module.lag_last = 6;
        ASSERT_TRUE(kv_stack_init());
    }
    void put(const char *name, const std::vector<double> &values)
    {
        const int v = varname_find_exact(name);
        for (size_t i = 0; i < values.size(); ++i) dsa_put_number(s, v, i + 1, s->typ[v - 1], values[i]);
    }
    // Parses text, settles its levels over the six observations and lays
    // out its columns.
    int expand(const std::string &text)
    {
        int rc = parse(text);
        if (rc) return rc;
        ctx.first = 1;
        ctx.last = 6;
        rc = fvlist_build_levels(&ctx, ctx.fvlist, true);
        return rc ? rc : fvlist_finish(ctx.fvlist);
    }
    // A named view of the list's columns over observations 1 .. 6, holding
    // its own copy of the list.
    void operated_view(const char *name)
    {
        fvlist *copy = fvlist_clone(ctx.fvlist);
        ASSERT_NE(copy, nullptr);
        kv_view_ops *d = kv_view_ops_new(copy);
        ASSERT_NE(d, nullptr);
        const int64_t c = ctx.fvlist->n_ivars;
        KavuValue *v = kv_new_view(KV_REAL, 3, 6, static_cast<uint64_t>(c));
        uint64_t *e = static_cast<uint64_t *>(v->data);
        std::memcpy(&e[0], &d, sizeof d);
        for (int64_t j = 0; j < c; ++j) e[1 + j] = static_cast<uint64_t>(j);
        e[1 + c] = 1;
        kv_set_name(v, name);
        v->level = -1;
        v->refcount = 1;
    }
    // The copy shares the list's records, which the slot's clearing frees:
    // the view lets go of it first (it then reads ".").
    void TearDown() override
    {
        if (KavuValue *v = kv_find_global("mfV"); v && v->view == 3) {
            kv_view_ops *d = *static_cast<kv_view_ops **>(v->data);
            if (d) d->fv = nullptr;
            kv_view_release_ops(v);
        }
        FvTest::TearDown();
    }
};

}  // namespace

TEST_F(KavuMoptFv, FactorDesignsEqualTheirIndicators)
{
    put("g", {1, 2, 3, 1, 2, 3});
    put("x", {0.5, -1, 2, 3, 0.25, -2});
    ASSERT_EQ(expand("i.g x"), 0) << msg;
    ASSERT_EQ(ctx.fvlist->n_ivars, 4);
    operated_view("mfV");
    const char *setup[] = {
        // The base level 1 is an omitted column of zeros.
        "mfD = (0, 0, 0, .5 \\ 0, 1, 0, -1 \\ 0, 0, 1, 2 \\ 0, 0, 0, 3 \\ 0, 1, 0, .25 \\ 0, 0, 1, -2)",
        "mfS = (1.5 \\ -0.3 \\ 0.7 \\ 2 \\ -1.1 \\ 0.4)",
        "mfw = (1 \\ 2 \\ 1 \\ 3 \\ 1 \\ 2)",
        "mfZ = (1, 2 \\ 3, 4 \\ 5, 6 \\ 7, 8 \\ 9, 10 \\ 11, 12)",
        "lnf = 0",
    };
    for (const char *st : setup) ASSERT_EQ(kv_test_run(st).rc, 0) << st;
    EXPECT_EQ(kv_test_run("mfV == mfD").shown, "  1\n");
    const char *checks[] = {
        "mreldif(_mopt_vecsum(&mfV, 1, &mfw, mfS, 1, lnf), _mopt_vecsum(&mfD, 1, &mfw, mfS, 1, lnf)) < 1e-13",
        "mreldif(_mopt_matsum_xx(&mfV, 1, &mfw, mfS, lnf), _mopt_matsum_xx(&mfD, 1, &mfw, mfS, lnf)) < 1e-13",
        "mreldif(_mopt_matsum_xy(&mfV, 1, &mfZ, 0, &mfw, mfS, lnf), _mopt_matsum_xy(&mfD, 1, &mfZ, 0, &mfw, mfS, lnf)) < 1e-13",
        "mreldif(_mopt_matsum_xy(&mfZ, 1, &mfV, 1, NULL, mfS, lnf), _mopt_matsum_xy(&mfZ, 1, &mfD, 1, NULL, mfS, lnf)) < 1e-13",
        "mreldif(_mopt_matbysum_xx((1 \\ 1 \\ 2 \\ 2 \\ 3 \\ 3), &mfV, 1, NULL, mfS, mfw, lnf),"
        " _mopt_matbysum_xx((1 \\ 1 \\ 2 \\ 2 \\ 3 \\ 3), &mfD, 1, NULL, mfS, mfw, lnf)) < 1e-13",
        "_mopt_xb(&mfV, 1, (9, 1, 2, 3, 4), 1, 5, NULL, 0, 0) == _mopt_xb(&mfD, 1, (9, 1, 2, 3, 4), 1, 5, NULL, 0, 0)",
        "lnf == 0",
    };
    for (const char *c : checks) EXPECT_EQ(kv_test_run(c).shown, "  1\n") << c;
    // The base level's entries are zero.
    EXPECT_EQ(kv_test_run("_mopt_vecsum(&mfV, 0, NULL, mfS, 1, lnf)[1] == 0").shown, "  1\n");
}
