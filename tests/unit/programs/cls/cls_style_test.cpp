// The built-in programs of the style classes on a scheme fixture: styles
// set by name from the scheme's lists, records read on demand, attributes
// copied with _Set_Attrib for those set explicitly, the notes for missing
// styles and the fallback to the scheme's default that never loops; and
// grid's _shift_at.
#include <gtest/gtest.h>

#include <string>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/unit/programs/cls_fixture.h"

namespace {

class ClsStyle : public cls_test {
protected:
    void SetUp() override
    {
        cls_test::SetUp();
        class_file("style", "class style {\n  double styledex = 0\n}\n");
        class_file("linestyle",
                   "class linestyle {\n  double color = 0\n  double color_hasset = 0\n  double width = 1\n}, inherit(style)\n"
                   "program _Set_Attrib\n  global SETATTRIB \"$SETATTRIB `1'\"\nend\n"
                   "program _read_style\n  args name idx\n  global READSTYLE \"`name' `idx'\"\n"
                   "  .`c(curscm)'.linestyle._refs[`idx'] = .rec2.ref\nend\n");
        class_file("scheme", "class scheme {\n  double mode = 0\n}\n"
                             "program style\n  global SCHEMEASKED \"$SCHEMEASKED `1'/`2'\"\n"
                             "  if `.mode' == 1 {\n    class exit \"dashed\"\n  }\nend\n");
        class_file("grid", "class grid {\n  double min1 = 2\n  double max1 = 3\n  double min2\n  double max2 = 5\n}\n");
        for (const char *g : {"SETATTRIB", "READSTYLE", "SCHEMEASKED"})
            mac_store(g, "");
        ASSERT_EQ(run(".sch = .scheme.new"), 0);
        cls_item *sch = cls_find_simple("sch");
        ASSERT_EQ(cls_register_key(sch), 0);
        ASSERT_EQ(run("set curscm " + cls_key_text(sch)), 0);
        // The scheme knows three line styles; the second is not read yet.
        ASSERT_EQ(run(".rec1 = .null.new"), 0);
        ASSERT_EQ(run(".rec1.Declare double color = 3"), 0);
        ASSERT_EQ(run(".rec1.Declare double width = 2"), 0);
        ASSERT_EQ(run(".rec2 = .null.new"), 0);
        ASSERT_EQ(run(".rec2.Declare double color = 7"), 0);
        ASSERT_EQ(run(".rec2.Declare double width = 4"), 0);
        ASSERT_EQ(run(".sch.Declare null linestyle"), 0);
        ASSERT_EQ(run(".sch.linestyle.Declare array _styles = {\"solid\", \"dashed\", \"dotted\"}"), 0);
        ASSERT_EQ(run(".sch.linestyle.Declare array _refs"), 0);
        ASSERT_EQ(run(".sch.linestyle._refs[1] = .rec1.ref"), 0);
        ASSERT_EQ(run(".ls = .linestyle.new"), 0);
    }
    void TearDown() override
    {
        run("set curscm \"\"");
        cls_test::TearDown();
    }
    double value(const char *ref) { return cls_get_double(cls_find_simple(ref)); }
    static std::string macro(const char *name)
    {
        const char *v = mac_value(name);
        return v ? v : "";
    }
    // What a command printed, its paragraphs on one line each.
    std::string printed(const std::string &line)
    {
        std::string out, flat;
        run(line, &out);
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i] == '\n') {
                while (i + 1 < out.size() && out[i + 1] == ' ')
                    ++i;
                flat += ' ';
            } else {
                flat += out[i];
            }
        }
        return flat;
    }
};

TEST_F(ClsStyle, NamedStylesCopyTheirAttributes)
{
    ASSERT_EQ(run(".ls.setstyle, style(solid)"), 0);
    EXPECT_EQ(value("ls.styledex"), 1);
    EXPECT_EQ(value("ls.color"), 3);
    EXPECT_EQ(value("ls.width"), 2);
    EXPECT_EQ(macro("SETATTRIB"), "") << "no attribute was marked as set";
    // The second record is read when first asked for; color is set
    // explicitly, so _Set_Attrib runs for it (and only for it).
    ASSERT_EQ(run(".ls.color_hasset = 1"), 0);
    ASSERT_EQ(run(".ls.setstyle, style(dashed)"), 0);
    EXPECT_EQ(macro("READSTYLE"), "dashed 2");
    EXPECT_EQ(value("ls.styledex"), 2);
    EXPECT_EQ(value("ls.color"), 7);
    EXPECT_EQ(value("ls.width"), 4);
    EXPECT_EQ(macro("SETATTRIB"), " color");
    // The object shares the record's value items.
    EXPECT_EQ(cls_find_simple("ls.width"), cls_find_simple("rec2.width"));
}

TEST_F(ClsStyle, RestyleByIndex)
{
    ASSERT_EQ(run(".ls._restyle 1"), 0);
    EXPECT_EQ(value("ls.color"), 3);
    std::string out;
    EXPECT_EQ(run(".ls._restyle x", &out), 198);
    out = printed(".ls._restyle 9");
    EXPECT_NE(out.find("(note:  _restyle could not find style indexed 9 in the current scheme for class linestyle)"),
              std::string::npos)
        << out;
    EXPECT_EQ(value("ls.styledex"), 1) << "nothing changed";
    // _reset_attrib copies one attribute; styledex is never copied.
    ASSERT_EQ(run(".ls._reset_attrib rec2 width"), 0);
    EXPECT_EQ(value("ls.width"), 4);
    ASSERT_EQ(run(".ls._reset_attrib rec2 styledex"), 0);
    EXPECT_EQ(value("ls.styledex"), 1);
    EXPECT_EQ(run(".ls._reset_attrib rec2 nosuch", &out), 4012);
    out = printed(".ls._reset_attrib");
    EXPECT_NE(out.find("(note:  in style._restyle source class not specified or found.)"), std::string::npos) << out;
}

TEST_F(ClsStyle, MissingStyleFallsBackToTheSchemeOnce)
{
    std::string out = printed(".ls.setstyle, style(foo)");
    EXPECT_NE(out.find("(note:  named style foo not found in class linestyle,"), std::string::npos) << out;
    EXPECT_NE(out.find("default attributes used)"), std::string::npos) << out;
    // The scheme was asked once for the default; it named none, so nothing
    // more happens.
    EXPECT_EQ(macro("SCHEMEASKED"), " linestyle/scheme");
    EXPECT_EQ(value("ls.styledex"), 0);
    // A scheme that names a default: that style is set.
    mac_store("SCHEMEASKED", "");
    ASSERT_EQ(run(".sch.mode = 1"), 0);
    ASSERT_EQ(run(".ls.setstyle, style(foo)", &out), 0);
    EXPECT_EQ(macro("SCHEMEASKED"), " linestyle/scheme");
    EXPECT_EQ(value("ls.styledex"), 2);
    EXPECT_EQ(run(".ls.setstyle, weight(2)", &out), 198);
}

TEST_F(ClsStyle, SettingNamesTheCurrentStyle)
{
    ASSERT_EQ(run(".__STYLES = .null.new"), 0);
    ASSERT_EQ(run(".__STYLES.Declare array linestyle = {\"s1\", \"s2\"}"), 0);
    ASSERT_EQ(run(".ls.styledex = 2"), 0);
    ASSERT_EQ(run(".n1 = .ls.setting"), 0);
    EXPECT_STREQ(cls_get_string(cls_find_simple("n1")), "s2");
    // Beyond the object's list the name comes from the scheme's.
    ASSERT_EQ(run(".ls.styledex = 3"), 0);
    ASSERT_EQ(run(".n2 = .ls.snm"), 0);
    EXPECT_STREQ(cls_get_string(cls_find_simple("n2")), "dotted");
}

TEST_F(ClsStyle, GridShiftsBoundsAtOrAboveAValue)
{
    ASSERT_EQ(run(".g = .grid.new"), 0);
    ASSERT_EQ(run(".g._shift_at g 1 3"), 0);
    EXPECT_EQ(value("g.min1"), 2);
    EXPECT_EQ(value("g.max1"), 4);
    ASSERT_EQ(run(".g._shift_at g 2 3"), 0);
    EXPECT_FALSE(value("g.min2") < MATH_MISSING) << "a missing value stays missing";
    EXPECT_EQ(value("g.max2"), 6);
    std::string out;
    EXPECT_EQ(run(".g._shift_at g 1 x", &out), 198);
    EXPECT_EQ(run(".g._shift_at nosuch 1 1", &out), 0);
}

}  // namespace
