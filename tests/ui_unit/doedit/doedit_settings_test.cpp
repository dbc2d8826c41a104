// The do-file editor's settings record against a settings file of its own:
// the defaults with nothing stored, the round trip, a named set's copy, and
// the stored values that are ignored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ui/doedit/doedit_settings.h"
#include "platform/settings_store.h"

namespace {

class DoEditSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/doedit_settings_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        if (const char *p = std::getenv("KORVA_PREFS")) {
            had_ = true;
            old_ = p;
        }
        setenv("KORVA_PREFS", (dir_ + "/settings").c_str(), 1);
        doedit_system_colours = nullptr;
    }
    void TearDown() override
    {
        if (had_)
            setenv("KORVA_PREFS", old_.c_str(), 1);
        else
            unsetenv("KORVA_PREFS");
        doedit_system_colours = nullptr;
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    static DoEditorSettings fresh()
    {
        DoEditorSettings s;
        s.DetectHighContrast();
        s.Load();
        return s;
    }
    const SyntaxStyleEntry *entry(const DoEditorSettings &s, int style)
    {
        for (const auto &e : s.Styles)
            if (e->style == style)
                return e.get();
        return nullptr;
    }
    std::string dir_, old_;
    bool had_ = false;
};

TEST_F(DoEditSettingsTest, DefaultsWithNothingStored)
{
    DoEditorSettings s = fresh();
    const struct {
        const char *name;
        int32_t got, want;
    } ints[] = {
        {"TabWidth", s.TabWidth, 4},     {"CaretStyle", s.CaretStyle, 0},   {"AutoIndent", s.AutoIndent, 1},
        {"SyntaxColor", s.SyntaxColor, 1}, {"ShowLineNo", s.ShowLineNo, 1}, {"WrapLine", s.WrapLine, 0},
        {"WrapLineVisual", s.WrapLineVisual, 1}, {"Margin", s.Margin, 1}, {"FoldCode", s.FoldCode, 1},
        {"AutoSave", s.AutoSave, 0},     {"VGuild", s.VGuild, 1},           {"VGuildCols", s.VGuildCols, 80},
        {"IndentGuide", s.IndentGuide, 0}, {"HighlightLine", s.HighlightLine, 1},
        {"NormEOLOldFile", s.NormEOLOldFile, 1}, {"NormEOLOldType", s.NormEOLOldType, 0},
        {"ExcludeDot", s.ExcludeDot, 1},
    };
    for (const auto &c : ints)
        EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_EQ(s.LogFont.height, 10);
    EXPECT_EQ(s.LogFont.FaceUtf8(), "Courier New");
    ASSERT_EQ(s.Styles.size(), 21u);
    EXPECT_EQ(s.DefaultStyleEntry, s.Styles[0].get());
    EXPECT_EQ(s.DefaultStyleEntry->style, 32);
    EXPECT_EQ(s.StyleKey, "Style");
    EXPECT_EQ(entry(s, 9)->foreground, 0x800000u);
    EXPECT_EQ(entry(s, 7)->foreground, 0x008000u);
    EXPECT_EQ(entry(s, 10)->foreground, 0x000080u);
    EXPECT_STREQ(entry(s, 19)->label, "PREFS_SYNTAX_LBL_FUNCTIONS");
    EXPECT_EQ(s.BackgroundColor, 0xFFFFFFu);
    EXPECT_EQ(s.WhiteSpaceColor, 0xEA7D25u);
    EXPECT_EQ(s.HilightLineColor, 0xDDFFFFu);
    EXPECT_EQ(s.BookmarksFillColor, 0xF4975Eu);
    EXPECT_EQ(s.CodeFoldingBackgroundColor, 0xF8F8F8u);
}

TEST_F(DoEditSettingsTest, RoundTripAndNamedSet)
{
    {
        DoEditorSettings s = fresh();
        s.TabWidth = 8;
        s.NormEOLOldType = 2;
        s.ExcludeDot = 0;
        s.LogFont.height = 13;
        s.LogFont.SetFace("DejaVu Sans Mono");
        s.CaretColor = 0x123456;
        s.CodeFoldingBackgroundColor = 0x0A0B0C;
        for (auto &e : s.Styles)
            if (e->style == 10) {
                e->foreground = 0x00AABB;
                e->italic = 1;
            }
        s.Save();
    }
    DoEditorSettings r = fresh();
    EXPECT_EQ(r.TabWidth, 8);
    EXPECT_EQ(r.NormEOLOldType, 2);
    EXPECT_EQ(r.ExcludeDot, 0);
    EXPECT_EQ(r.LogFont.height, 13);
    EXPECT_EQ(r.LogFont.FaceUtf8(), "DejaVu Sans Mono");
    EXPECT_EQ(r.CaretColor, 0x123456u);
    EXPECT_EQ(r.CodeFoldingBackgroundColor, 0x0A0B0Cu);
    EXPECT_EQ(entry(r, 10)->foreground, 0x00AABBu);
    EXPECT_EQ(entry(r, 10)->italic, 1);
    std::string v;
    ASSERT_EQ(settings_get("DoEditor\\Style\\PREFS_SYNTAX_LBL_STRINGS\\crForeground", "red", v), 0);
    EXPECT_EQ(v, "bb");
    ASSERT_EQ(settings_get("DoEditor", "TabWidth", v), 0);
    EXPECT_EQ(v, "8");

    // A named set keeps its own copy under "<set>\DoEditor"; the plain
    // section is untouched and the record goes back to it.
    DoEditorSettings &inst = DoEditorSettings::Instance();
    inst.TabWidth = 3;
    doedit_settings_save_set("Presentation");
    EXPECT_EQ(inst.Section, "DoEditor");
    ASSERT_EQ(settings_get("Presentation\\DoEditor", "TabWidth", v), 0);
    EXPECT_EQ(v, "3");
    ASSERT_EQ(settings_get("DoEditor", "TabWidth", v), 0);
    EXPECT_EQ(v, "8");
    inst.TabWidth = 6;
    doedit_settings_load_set("Presentation");
    EXPECT_EQ(inst.TabWidth, 3);
    EXPECT_EQ(inst.Section, "DoEditor");
    inst.Load();
    EXPECT_EQ(inst.TabWidth, 8);
}

TEST_F(DoEditSettingsTest, StoredValuesThatAreIgnoredOrShared)
{
    // "bBold" of the comments key makes all seven comment styles bold.
    ASSERT_EQ(settings_set("DoEditor\\Style\\PREFS_SYNTAX_LBL_COMMENTS", "bBold", "01"), 0);
    // A two-byte "red" leaves the colour at its default.
    ASSERT_EQ(settings_set("DoEditor\\DisplayStyle\\PageGuideColor", "red", "0102"), 0);
    ASSERT_EQ(settings_set("DoEditor\\DisplayStyle\\PageGuideColor", "green", "01"), 0);
    ASSERT_EQ(settings_set("DoEditor\\DisplayStyle\\PageGuideColor", "blue", "01"), 0);
    // A font record of 60 bytes leaves the font as it was.
    ASSERT_EQ(settings_set("DoEditor", "LOGFONT", std::string(120, 'a').c_str()), 0);
    // Integers are taken as stored, without a range test.
    ASSERT_EQ(settings_set("DoEditor", "TabWidth", "900"), 0);
    ASSERT_EQ(settings_set("DoEditor", "VGuildCols", "x"), 0);
    DoEditorSettings s = fresh();
    for (int st = 1; st <= 7; ++st)
        EXPECT_EQ(entry(s, st)->bold, 1) << st;
    EXPECT_EQ(entry(s, 9)->bold, 0);
    EXPECT_EQ(s.PageGuideColor, 0xE0E0E0u);
    EXPECT_EQ(s.LogFont.FaceUtf8(), "Courier New");
    EXPECT_EQ(s.TabWidth, 900);
    EXPECT_EQ(s.VGuildCols, 80);

    // Two entries of one label with different colours: the earlier one's
    // colour is stored.
    for (auto &e : s.Styles) {
        if (e->style == 17)
            e->foreground = 0x111111;
        if (e->style == 16)
            e->foreground = 0x222222;
    }
    s.Save();
    DoEditorSettings r = fresh();
    EXPECT_EQ(entry(r, 16)->foreground, 0x111111u);
    EXPECT_EQ(entry(r, 17)->foreground, 0x111111u);

    // DeleteKey forgets the stored values but not the record's.
    r.DeleteKey();
    std::string v;
    EXPECT_NE(settings_get("DoEditor", "TabWidth", v), 0);
    EXPECT_EQ(r.TabWidth, 900);
    // A reset of the style table forgets the stored styles.
    r.Save();
    r.BuildStyleTable(true);
    EXPECT_EQ(entry(r, 16)->foreground, 0x808000u);
}

TEST_F(DoEditSettingsTest, HighContrast)
{
    doedit_system_colours = [] {
        doedit_system_colours_t c;
        c.high_contrast = true;
        c.window = 0x000000;
        c.window_text = 0xFFFFFF;
        return c;
    };
    DoEditorSettings dark = fresh();
    EXPECT_EQ(dark.HighContrastDark, 1);
    EXPECT_EQ(dark.StyleKey, "HCStyle");
    EXPECT_EQ(dark.DisplayKey(), "DoEditor\\HCDisplayStyle");
    EXPECT_EQ(dark.DefaultStyleEntry->foreground, 0xFFFFFFu);
    EXPECT_EQ(entry(dark, 9)->foreground, 0xFF0000u);
    EXPECT_EQ(entry(dark, 8)->foreground, 0xFF6D78u);
    EXPECT_EQ(dark.HilightLineColor, 0x2E2E2Eu);
    doedit_system_colours = [] {
        doedit_system_colours_t c;
        c.high_contrast = true;
        c.window = 0xFFFFFF;
        return c;
    };
    DoEditorSettings light = fresh();
    EXPECT_EQ(light.HighContrastDark, 0);
    EXPECT_EQ(light.StyleKey, "Style");
    EXPECT_EQ(entry(light, 9)->foreground, 0x800000u);
}

TEST_F(DoEditSettingsTest, IntegersPastTheRangeOfAnIntKeepTheValueHeld)
{
    // A hand-edited or damaged file: a number an int cannot hold is not
    // stored, so the value held before stands (not the number wrapped
    // around); the ends of the range are taken.
    using F = int32_t DoEditorSettings::*;
    const struct {
        const char *name;
        F field;
        const char *text;
        int32_t want;
    } cases[] = {
        {"FoldCode", &DoEditorSettings::FoldCode, "4294967296", 1},
        {"TabWidth", &DoEditorSettings::TabWidth, "4294967300", 4},
        {"ShowLineNo", &DoEditorSettings::ShowLineNo, "-4294967296", 1},
        {"VGuildCols", &DoEditorSettings::VGuildCols, "99999999999999999999", 80},
        {"AutoSave", &DoEditorSettings::AutoSave, "-99999999999999999999", 0},
        {"VGuildCols", &DoEditorSettings::VGuildCols, "2147483648", 80},
        {"TabWidth", &DoEditorSettings::TabWidth, "-2147483648", -2147483647 - 1},
        {"VGuildCols", &DoEditorSettings::VGuildCols, "2147483647", 2147483647},
        {"NormEOLOldType", &DoEditorSettings::NormEOLOldType, "2", 2},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(settings_delete("DoEditor", nullptr), 0);
        ASSERT_EQ(settings_set("DoEditor", c.name, c.text), 0);
        DoEditorSettings s = fresh();
        EXPECT_EQ(s.*(c.field), c.want) << c.name << "=" << c.text;
    }
}

TEST_F(DoEditSettingsTest, FaceFromAStoredFontIsValidUtf8)
{
    // The face of a stored font record is UTF-16 from outside: a half of a
    // surrogate pair without its other half becomes U+FFFD, a whole pair
    // one four-byte character, and all 32 units are read when no NUL ends
    // them.
    const struct {
        std::u16string units;
        const char *want;
    } cases[] = {
        {u"Courier New", "Courier New"},
        {std::u16string{0xD800, u'A'}, "\xEF\xBF\xBD" "A"},
        {std::u16string{u'A', 0xDFFF}, "A\xEF\xBF\xBD"},
        {std::u16string{0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::u16string{0xD83D, 0xDE00, u'x'}, "\xF0\x9F\x98\x80x"},
        {std::u16string{u'\u00E9', u'\u4E2D'}, "\xC3\xA9\xE4\xB8\xAD"},
        {std::u16string(31, u'B') + std::u16string{0xD800}, nullptr},
    };
    for (const auto &c : cases) {
        DoLogFont f;
        for (size_t i = 0; i < c.units.size() && i < 32; ++i)
            f.face[i] = c.units[i];
        const std::string got = f.FaceUtf8();
        if (c.want)
            EXPECT_EQ(got, c.want);
        else
            EXPECT_EQ(got, std::string(31, 'B') + "\xEF\xBF\xBD");
    }
}

TEST_F(DoEditSettingsTest, CopyStyleTable)
{
    DoEditorSettings s = fresh();
    std::vector<std::unique_ptr<SyntaxStyleEntry>> copy;
    copy_style_table(s.Styles, copy);
    ASSERT_EQ(copy.size(), s.Styles.size());
    copy[1]->foreground = 1;
    EXPECT_EQ(s.Styles[1]->foreground, 0x800000u);
    EXPECT_STREQ(copy[1]->label, "PREFS_SYNTAX_LBL_KEYWORDS");
}

}  // namespace
