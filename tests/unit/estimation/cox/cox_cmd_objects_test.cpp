// What a cox fit leaves besides e(): the global macros of its strata and
// entry times, and with tvc() the "gamma" record and the two equations'
// "_bn" stripe.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

constexpr int EST_CLASS = 5, EST_STRIPES = 49;   // records; stripes

class CoxObjects : public EstDataset {
protected:
    void SetUp() override
    {
        EstDataset::SetUp();
        // With 30 observations and times from 1 to 13, failure times are tied: observations 1 and
        // 14 both get t = 8. Every fourth observation is censored, and t0 = t / 3 keeps each entry
        // before its exit.
        for (const char *l : {"set obs 30", "generate double t = mod(_n * 7, 13) + 1",
                              "generate double d = mod(_n, 4) > 0", "generate double x = mod(_n * 5, 11) / 5 - 1",
                              "generate double s = 1 + mod(_n, 2)", "generate double t0 = t / 3",
                              "generate double id = _n"})
            run(l);
    }
    static std::string macro(const char *name)
    {
        // An undefined macro reads as an empty string, so a missing global shows up as a failed
        // comparison instead of a null pointer.
        const char *v = mac_value(name);
        return v ? v : "";
    }
};

TEST_F(CoxObjects, GlobalsNameTheStrataAndTheEntryTimes)
{
    run("quietly cox t x, dead(d) strata(s) t0(t0)");
    EXPECT_EQ(macro("S_E_svn"), "s");
    EXPECT_EQ(macro("S_E_t0"), "t0");
    run("quietly cox t x, dead(d) id(id)");
    EXPECT_EQ(macro("S_E_tvid"), "id");
}

TEST_F(CoxObjects, TvcFitStoresTheGammaRecordAndTheEquationsStripe)
{
    run("quietly cox t x, dead(d)");
    // Finding neither object after a plain fit shows that the ones found below come from tvc().
    EXPECT_EQ(nobj_find_payload("gamma", EST_CLASS), nullptr);
    EXPECT_EQ(ms_find_stripe("_bn", EST_STRIPES), nullptr);
    run("quietly cox t x, dead(d) tvc(x)");
    const auto *rec = static_cast<const uint8_t *>(nobj_find_payload("gamma", EST_CLASS));
    ASSERT_NE(rec, nullptr);
    int64_t n = 0;
    int32_t k = 0;
    // The record is packed: 8 bytes for n, 4 for k, three single bytes at 12 to 14, then the name
    // of the time variable as NUL-terminated text from byte 15. The numbers are copied out so that
    // no alignment is assumed.
    std::memcpy(&n, rec, 8);
    std::memcpy(&k, rec + 8, 4);
    EXPECT_EQ(n, 30);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(rec[12], 1);
    EXPECT_EQ(rec[13], 1);
    EXPECT_EQ(rec[14], 1);
    EXPECT_STREQ(reinterpret_cast<const char *>(rec + 15), "t");
    ms_stripe *bn = ms_find_stripe("_bn", EST_STRIPES);
    ASSERT_NE(bn, nullptr);
    ASSERT_EQ(bn->nel, 2);
    char text[200] = {};
    // Each element is written as equation:name with a space between elements, so both equation
    // names are checked in order.
    ASSERT_EQ(ms_elements_text(bn, 0, 2, 3, 0, 1, 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "main:_cons tvc:_cons");
    // A later fit without tvc() leaves neither behind.
    run("quietly cox t x, dead(d)");
    // rec and bn must not be read past this fit, since the objects they pointed to are no longer
    // found.
    EXPECT_EQ(nobj_find_payload("gamma", EST_CLASS), nullptr);
    EXPECT_EQ(ms_find_stripe("_bn", EST_STRIPES), nullptr);
}

}  // namespace
