// Values by their value labels in a display format, and the formats of
// labelled variables widened to their longest label.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/output/text/numfmt.h"

TEST(VlabFormat, CopyVariantsKeepTheDisplayBuffer)
{
    // Puts a known number in the shared display buffer first. The variant that writes to a
    // caller's buffer must leave that text in place.
    dfmt_number("%9.0g", 42, 0);
    char out[DISPLAY_BUFFER_SIZE];
    EXPECT_STREQ(dfmt_value_labeled_to(out, "%8.0g", 7, nullptr), "       7");
    EXPECT_STREQ(numfmt.display_buffer, "       42");
}

TEST(VlabFormat, LabelInTheNumbersField)
{
    vlab_set *set = vlab_new_empty("numfmt_test_lbl");
    ASSERT_NE(set, nullptr);
    // vlab_put can hand back another object than it was given, so the pointer is taken anew after
    // every call. The second argument is the position, and missing values stand after the numbers.
    set = vlab_put(set, 0, 1, "Strongly agree");
    ASSERT_NE(set, nullptr);
    set = vlab_put(set, 1, missing_double(1), "refused");
    ASSERT_NE(set, nullptr);

    // The result is the length of the text shown when a label was used and 0 when the number was
    // shown. "Strongly agree" has 14 bytes: a width of 8 cuts it to 8, a width of 20 pads it to
    // 20, and a left-justified width of 8 lets all 14 through.
    struct L {
        const char *format;
        double x;
        const char *shown;
        int result;
    } cases[] = {
        {"%8.0g", 1, "Strongly", 8},                 // cut to the width
        {"%-8.0g", 1, "Strongly agree", 14},         // left-justified: not cut
        {"%20.0g", 1, "      Strongly agree", 20},
        {"%-20.0g", 1, "Strongly agree      ", 20},
        {"%9.0g", missing_double(1), "  refused", 9},
        {"%9.0g", 2, "        2", 0},                 // no label: the number
        {"%9.0g", 1.5, "      1.5", 0},               // not labelable
        {"%9.0g", missing_double(0), "        .", 0},
    };
    for (const L &c : cases) {
        EXPECT_EQ(dfmt_value_labeled(c.format, c.x, set), c.result) << c.format << " " << c.x;
        EXPECT_STREQ(numfmt.display_buffer, c.shown) << c.format << " " << c.x;
    }
    EXPECT_EQ(dfmt_value_labeled("%8.0g", 1, nullptr), 0);
    EXPECT_STREQ(numfmt.display_buffer, "       1");
    // No fixture clears the sets here, so each test frees its own.
    nobj_free(set);
}

TEST(VlabFormat, WidenVariablesForTheirLabels)
{
    vlab_set *set = vlab_new_empty("numfmt_test_yn");
    ASSERT_NE(set, nullptr);
    set = vlab_put(set, 0, 0, "no, never");
    set = vlab_put(set, 1, 1, "yes, at once");  // 12 bytes
    ASSERT_NE(set, nullptr);

    // Four variables: labelled double, labelled string, unlabelled float,
    // and a float naming a set that does not exist.
    storage_type typ[4] = {ST_DOUBLE, 10, ST_FLOAT, ST_FLOAT};
    char fmts[4][DSA_FMT_SLOT] = {"%-9.2fc", "%10s", "%9.0g", "%9.0g"};
    char lbls[4][DSA_LBL_SLOT] = {"numfmt_test_yn", "numfmt_test_yn", "", "no_such_set"};
    // The mirror is pointed at local arrays for the one call. It is saved whole and restored
    // before the checks, so that nothing later can follow pointers into this stack frame.
    dsa_mirror saved = dsa_sys.mirror;
    dsa_sys.mirror.K = 4;
    dsa_sys.mirror.typ = typ;
    dsa_sys.mirror.fmt = &fmts[0][0];
    dsa_sys.mirror.lbl = &lbls[0][0];
    // Both ends are variable numbers counted from 1, so this covers all four.
    dfmt_widen_for_labels(1, 4);
    dsa_sys.mirror = saved;

    // The 12-byte label is wider than 9, so the width becomes 12. The minus sign is dropped, while
    // the decimals and the comma style stay.
    EXPECT_STREQ(fmts[0], "%12.2fc");
    // A string variable keeps its format although it names an existing label set.
    EXPECT_STREQ(fmts[1], "%10s");
    EXPECT_STREQ(fmts[2], "%9.0g");
    EXPECT_STREQ(fmts[3], "%9.0g");
    nobj_free(set);
}
