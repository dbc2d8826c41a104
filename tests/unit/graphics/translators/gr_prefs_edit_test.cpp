// The graph preferences sheets' settings without their windows: typed
// numbers in and out of range, the copy that Cancel puts back (the
// metafile kind with it), the scheme row, and what OK writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/graphics/translators/gr_prefs_edit.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/startup_prefs.h"

namespace {

TEST(GrPrefsEdit, MagnificationsAndResolutions)
{
    // A magnification runs from 1 to 500 and a resolution from 1 to 9999. The text as a whole must
    // be an integer; only blanks around it are allowed.
    struct row {
        const char *text;
        bool mag_ok;
        int32_t mag;
        bool res_ok;
        int32_t res;
    } rows[] = {
        {"0", false, 77, false, 77},     {"1", true, 1, true, 1},        {"500", true, 500, true, 500},
        {"501", false, 77, true, 501},   {"9999", false, 77, true, 9999}, {"10000", false, 77, false, 77},
        {"-5", false, 77, false, 77},    {"abc", false, 77, false, 77},  {"", false, 77, false, 77},
        {"12x", false, 77, false, 77},   {"2.5", false, 77, false, 77},  {" 40 ", true, 40, true, 40},
    };
    for (const row &r : rows) {
        // 77 is set before each call and must still be there after a refusal, so a caller keeps
        // the old setting when the typed text is bad.
        int32_t m = 77, res = 77;
        EXPECT_EQ(gr_prefs_magnification(r.text, &m), r.mag_ok) << r.text;
        EXPECT_EQ(m, r.mag) << r.text;
        EXPECT_EQ(gr_prefs_resolution(r.text, &res), r.res_ok) << r.text;
        EXPECT_EQ(res, r.res) << r.text;
    }
}

TEST(GrPrefsEdit, InchesTakeDecimalsAndTheHexadecimalForm)
{
    // In the X form the mantissa is hexadecimal and the exponent a power of two: 1.8X+0 is 1 +
    // 8/16 = 1.5, and +1.0X+1 is 1 * 2 = 2. A decimal exponent may be written with e or d, so 2d-1
    // is 0.2.
    struct row {
        const char *text;
        bool ok;
        double v;
    } rows[] = {
        {"0.5", true, 0.5},    {"abc", false, 1.0},   {"", false, 1.0},    {"1e0", true, 1.0},
        {"2d-1", true, 0.2},   {"+1.0X+1", true, 2.0}, {"1.8X+0", true, 1.5}, {"1.5.", false, 1.0},
        {".", false, 1.0},      {" 3 ", true, 3.0},
    };
    for (const row &r : rows) {
        // Refused text leaves the 1.0 in place.
        double v = 1.0;
        EXPECT_EQ(gr_prefs_inches(r.text, &v), r.ok) << r.text;
        EXPECT_DOUBLE_EQ(v, r.v) << r.text;
    }
    // The number is shown with three decimals, even when it is whole.
    EXPECT_EQ(gr_prefs_inches_text(0.5), "0.500");
    EXPECT_EQ(gr_prefs_inches_text(1), "1.000");
}

TEST(GrPrefsEdit, RestorePutsEveryValueBackWithTheMetafileKind)
{
    // The defaults come first, so that after the restore many values can be checked against plain
    // numbers such as 300 or 100; the others are checked against the copy.
    gr_prefs_defaults();
    gr_prefs_copy copy;
    gr_prefs_copy_take(&copy);
    const std::string scheme = gr_new_graph_scheme();
    const int32_t printcolor = perm_settings.printcolor, emftype = perm_settings.emftype;
    // Every kind of change the sheets make.
    gr_new_graph_scheme_set("s1mono");
    perm_settings.printcolor = 3;
    perm_settings.copycolor = 4;
    // The new value must differ from the current one, or the restore of this setting would prove
    // nothing: 0 becomes 2, and anything else becomes 0.
    perm_settings.emftype = emftype == 0 ? 2 : 0;
    perm_settings.autotabgraphs = !perm_settings.autotabgraphs;
    gr_wmf_prefs.copyasemf = 0;
    gr_wmf_prefs.resx = 1234;
    gr_print_prefs.lmargin = 0.25;
    gr_print_prefs.mag = 250;
    gr_screen_prefs.faces.fontface = "Serif";
    gr_screen_prefs.scheme = 4;
    // The palettes are global tables too, so the copy must hold their pens and symbol sizes and
    // not just the number of the chosen scheme.
    gr_schemes[3].pens[3].thick = 9;
    gr_schemes[4].pens[0].red = 17;
    gr_schemes[5].symmag[2] = 300;
    gr_prefs_copy_restore(copy);
    EXPECT_EQ(gr_new_graph_scheme(), scheme);
    EXPECT_EQ(perm_settings.printcolor, printcolor);
    EXPECT_EQ(perm_settings.copycolor, copy.copycolor);
    EXPECT_EQ(perm_settings.emftype, emftype);
    EXPECT_EQ(perm_settings.autotabgraphs, copy.autotabgraphs);
    EXPECT_EQ(gr_wmf_prefs.copyasemf, 1);
    EXPECT_EQ(gr_wmf_prefs.resx, 300);
    EXPECT_DOUBLE_EQ(gr_print_prefs.lmargin, 1.0);
    EXPECT_EQ(gr_print_prefs.mag, 100);
    EXPECT_EQ(gr_screen_prefs.faces.fontface, copy.screen.faces.fontface);
    EXPECT_EQ(gr_screen_prefs.scheme, 0);
    EXPECT_EQ(gr_schemes[3].pens[3].thick, 1);
    EXPECT_EQ(gr_schemes[4].pens[0].red, copy.schemes[4].pens[0].red);
    EXPECT_EQ(gr_schemes[5].symmag[2], 100);
}

TEST(GrPrefsEdit, SchemeRowOfAnUnlistedSchemeIsTheFirst)
{
    // Rows count from 0. An unlisted scheme and an empty list give 0 as well, so a result of 0
    // does not tell that the scheme was found.
    const std::vector<std::string> files = {"s2color", "s1mono", "economist"};
    EXPECT_EQ(gr_scheme_row(files, "s1mono"), 1);
    EXPECT_EQ(gr_scheme_row(files, "economist"), 2);
    EXPECT_EQ(gr_scheme_row(files, "nosuch"), 0);
    EXPECT_EQ(gr_scheme_row({}, "s2color"), 0);
}

TEST(GrPrefsEdit, OkWritesTheFiveSetWValues)
{
    gr_new_graph_scheme_set("s1color");
    perm_settings.printcolor = 2;
    perm_settings.copycolor = 3;
    perm_settings.autotabgraphs = 1;
    perm_settings.emftype = 0;
    gr_prefs_write_set_w();
    char v[64];
    struct row {
        const char *name, *want;
    } rows[] = {{"scheme", "s1color"}, {"printcolor", "2"}, {"copycolor", "3"}, {"autotabgraphs", "1"}, {"emftype", "0"}};
    for (const row &r : rows) {
        // The ASSERT stops the test when a name was not written; otherwise the comparison would
        // use what the previous row left in v.
        ASSERT_NE(winpref_get("set_w", r.name, nullptr, v, sizeof v), nullptr) << r.name;
        EXPECT_STREQ(v, r.want) << r.name;
    }
    // These settings are global and no fixture restores them, so the test puts them back itself
    // for the tests that follow.
    gr_new_graph_scheme_set("s2color");
    perm_settings = perm_settings_state{};
}

}  // namespace
