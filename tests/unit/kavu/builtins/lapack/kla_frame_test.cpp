// The argument frame of the LA_* built-ins where Kavu code alone cannot
// reach it: dataset views in option-letter, integer, matrix and output
// positions, and the quiet LAPACK error hook during a call; and the thread
// partitions of the moment covariances.
#include <gtest/gtest.h>

#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/matrix/ops/lapack_glue.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

// A one-column kind-1 view of variable var from observation first.
void named_view(const char *name, int16_t type, uint64_t var, uint64_t first, uint64_t rows)
{
    KavuValue *v = kv_new_view(type, 1, rows, 1);
    uint64_t *e = static_cast<uint64_t *>(v->data);
    e[0] = var;
    e[1] = first;
    kv_set_name(v, name);
    v->level = -1;
    v->refcount = 1;
}

}  // namespace

TEST(KavuLapackFrame, ViewsInLetterNumericAndOutputPositions)
{
    ASSERT_TRUE(kv_stack_init());
    dsa_store *store = test_dataset_start(3);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, "x", "%9.0g"), 0);
    ASSERT_EQ(dsa_add_var(store, 10, "s", "%10s"), 0);
    const char *s[] = {"V", "v", "NV"};
    for (uint64_t o = 1; o <= 3; ++o) {
        dsa_put_double(store, 1, o, 2.0);
        dsa_put_str(store, 2, o, s[o - 1]);
    }
    named_view("kla_s1", KV_STRING, 2, 1, 1);   // "V"
    named_view("kla_s2", KV_STRING, 2, 2, 1);   // "v"
    named_view("kla_s3", KV_STRING, 2, 3, 1);   // "NV"
    named_view("kla_s9", KV_STRING, 2, 9, 1);   // beyond the observations
    named_view("kla_x1", KV_REAL, 1, 1, 1);     // a numeric cell holding 2
    named_view("kla_x2", KV_REAL, 1, 1, 2);     // two numeric cells
    ASSERT_EQ(kv_test_run("kwr = kwi = kvl = kvr = kwork = kinfo = .").rc, 0);
    const std::string tail = ", kwr, kwi, kvl, 2, kvr, 2, kwork, 50, kinfo)";
    const struct {
        const char *call;
        int rc;
        const char *shown;  // a line the output must hold; null for none
    } cases[] = {
        // A one-cell string view is read from the dataset; it must hold one letter.
        {"LA_DGEEV(kla_s1, \"N\", ., kA, .", 0, nullptr},
        {"LA_DGEEV(kla_s2, \"N\", ., kA, .", 3930, "parameter 1 is invalid."},
        {"LA_DGEEV(kla_s3, \"N\", ., kA, .", 3930, "parameter 1 is invalid."},
        {"LA_DGEEV(\"N\", kla_s9, ., kA, .", 3930, "parameter 2 is invalid."},
        // Numeric views are never read, resized or handed to LAPACK.
        {"LA_DGEEV(\"N\", \"N\", kla_x1, kA, .", 3103, nullptr},
        {"LA_DGEEV(\"N\", \"N\", ., kla_x2, .", 3103, nullptr},
        {"LA_DGEEV(\"N\", \"N\", ., kA, kla_x1", 3103, nullptr},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(kv_test_run("kA = (4, 1 \\ 2, 3)'").rc, 0);
        const kv_outcome o = kv_test_run(std::string(c.call) + tail);
        EXPECT_EQ(o.rc, c.rc) << c.call;
        if (c.shown) EXPECT_NE(o.shown.find(c.shown), std::string::npos) << c.call << "\n" << o.shown;
        EXPECT_EQ(o.shown.find("lapack:"), std::string::npos) << c.call;
    }
    // The view case that succeeded: left vectors were wanted and made.
    ASSERT_EQ(kv_test_run("kA = (4, 1 \\ 2, 3)'").rc, 0);
    ASSERT_EQ(kv_test_run("LA_DGEEV(kla_s1, \"N\", ., kA, ., kwr, kwi, kvl, 2, kvr, 2, kwork, 50, kinfo)").rc, 0);
    EXPECT_EQ(kv_test_run("mreldif((4, 1 \\ 2, 3)' * kvl', kvl' :* kwr) < 1e-14").shown, "  1\n");
    // A view in an output position stays the view.
    ASSERT_EQ(kv_test_run("kA = (4, 1 \\ 2, 3)'").rc, 0);
    EXPECT_EQ(kv_test_run("LA_DGEEV(\"N\", \"N\", ., kA, ., kla_x2, kwi, kvl, 1, kvr, 1, kwork, 50, kinfo)").rc, 3103);
    KavuValue *x2 = kv_find_global("kla_x2");
    ASSERT_NE(x2, nullptr);
    EXPECT_EQ(x2->view, 1);
    EXPECT_EQ(x2->rows, 2);
    EXPECT_DOUBLE_EQ(dsa_get_double(store, 1, 1), 2.0);
    // The banded product refuses views of its matrices and leaves them.
    EXPECT_EQ(kv_test_run("SPMATbandedmultfull(kla_x2, 0, 1, (1 \\ 2))").rc, 3103);
    EXPECT_EQ(kv_test_run("SPMATbandedmultfull((2, 1), 0, 0, kla_x1)").rc, 3103);
    EXPECT_EQ(x2->view, 1);
    // Moment weights are read as stored numbers: a view is refused; the
    // data matrix itself may be a view.
    EXPECT_EQ(kv_test_run("_cov_ms((1 \\ 3), kla_x2, 2)").rc, 3103);
    EXPECT_EQ(kv_test_run("_cov_ms(kla_x2, 1)").shown, "  1\n");
    dsa_destroy(store);
}

TEST(KavuLapackFrame, RefusalDuringACallIsQuietAndClearsTheFlag)
{
    ASSERT_TRUE(kv_stack_init());
    ASSERT_EQ(kv_test_run("kA = (4, 1 \\ 2, 3)'").rc, 0);
    ASSERT_EQ(kv_test_run("kwr = kwi = kvl = kvr = kwork = kinfo = .").rc, 0);
    const kv_outcome o =
        kv_test_run("LA_DGEEV(\"N\", \"N\", ., kA, ., kwr, kwi, kvl, 1, kvr, 1, kwork, 1, kinfo)");
    EXPECT_EQ(o.rc, 3930);
    EXPECT_NE(o.shown.find("parameter 13 is invalid."), std::string::npos) << o.shown;
    EXPECT_EQ(o.shown.find("lapack:"), std::string::npos) << o.shown;
    EXPECT_EQ(lapack.in_call, 0);
    EXPECT_EQ(lapack.bad_argument, 13);
    EXPECT_EQ(kv_test_run("kinfo").shown, "  -13\n");
}

TEST(KavuMomentCovariances, PartitionsGiveTheSerialResult)
{
    // Partitioned by output elements (more pairs than vxvarpar) each
    // element gets its additions in observation order: bit for bit the
    // serial result. Partitioned by observations: within 1e-13.
    ASSERT_TRUE(kv_stack_init());
    const int32_t vxvarpar = setv.vxvarpar, processors = par_processors();
    ASSERT_EQ(kv_test_run("kX = (1::240) * (1, -1, 0.5) / 240 + sin((1::240) * (1, 2, 3))").rc, 0);
    ASSERT_EQ(kv_test_run("kM = (0.5, -0.25, 0.1)").rc, 0);
    ASSERT_EQ(kv_test_run("kS = (1, 0.2, 0.1 \\ 0.2, 2, 0.3 \\ 0.1, 0.3, 3)").rc, 0);
    ASSERT_EQ(kv_test_run("kSS1 = _cov_ss(kX, kM, kS)").rc, 0);
    ASSERT_EQ(kv_test_run("kMS1 = _cov_ms(kX, kM)").rc, 0);
    par_set_processors(4);
    setv.vxvarpar = 2;
    EXPECT_EQ(kv_test_run("_cov_ss(kX, kM, kS) == kSS1, _cov_ms(kX, kM) == kMS1").shown,
              "       1   2\n    +---------+\n  1 |  1   1  |\n    +---------+\n");
    setv.vxvarpar = 300;
    EXPECT_EQ(kv_test_run("mreldif(_cov_ss(kX, kM, kS), kSS1) < 1e-13, mreldif(_cov_ms(kX, kM), kMS1) < 1e-13").shown,
              "       1   2\n    +---------+\n  1 |  1   1  |\n    +---------+\n");
    setv.vxvarpar = vxvarpar;
    par_set_processors(processors);
}

TEST(KavuMomentCovariances, ObservationPiecesGiveOneResultWithAnyThreadCount)
{
    // 10,000 observations make three pieces of 4096, their sums combined in
    // piece order whichever threads ran them: every processors setting (one
    // included) gives the same bits, weighted and not (the weights' sum is
    // split the same way). The rows of kV and -kV cancel in the third
    // moments about 0, leaving sums so ill-conditioned that any other
    // grouping of the additions changes their leading digits.
    ASSERT_TRUE(kv_stack_init());
    const int32_t processors = par_processors();
    for (const char *line : {"kV = exp(20 * sin((1::3000) * (1, 2, 3)))", "kX = kV \\ -kV \\ sin((1::4000) * (1, 2, 3))",
                             "kW = 1 :+ abs(cos(1::10000)) * 1e6", "kM = (0, 0, 0)",
                             "kS = (1, 0.2, 0.1 \\ 0.2, 2, 0.3 \\ 0.1, 0.3, 3)"})
        ASSERT_EQ(kv_test_run(line).rc, 0) << line;
    par_set_processors(1);
    for (const char *line : {"kSS1 = _cov_ss(kX, kM, kS)", "kSW1 = _cov_ss(kX, kW, kM, kS)", "kMS1 = _cov_ms(kX, kM)",
                             "kMW1 = _cov_ms(kX, kW, kM)"})
        ASSERT_EQ(kv_test_run(line).rc, 0) << line;
    for (int threads : {2, 3, 8}) {
        par_set_processors(threads);
        EXPECT_EQ(kv_test_run("(_cov_ss(kX, kM, kS) == kSS1, _cov_ss(kX, kW, kM, kS) == kSW1, "
                              "_cov_ms(kX, kM) == kMS1, _cov_ms(kX, kW, kM) == kMW1)")
                      .shown,
                  "       1   2   3   4\n    +-----------------+\n  1 |  1   1   1   1  |\n    +-----------------+\n")
            << threads;
    }
    par_set_processors(processors);
}
