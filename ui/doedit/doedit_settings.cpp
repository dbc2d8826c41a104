// The do-file editor's settings record and its storage in the settings file.
#include "ui/doedit/doedit_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/settings_store.h"
#include "ui/shell/gui_text_conv.h"

// Source of the system colours, null until other code installs one. It is called afresh at each
// use, so a later change of scheme is seen the next time defaults are built.
doedit_system_colours_t (*doedit_system_colours)() = nullptr;

namespace {

// Without a source the structure's own default values stand in, so callers need no null check.
doedit_system_colours_t system_colours()
{
    return doedit_system_colours ? doedit_system_colours() : doedit_system_colours_t{};
}

// Red sits in the lowest byte: rgb(37, 125, 234) is 0xEA7D25. Plain hexadecimal constants in this
// file follow the same order, which makes no difference for greys such as 0xE0E0E0.
constexpr uint32_t rgb(int r, int g, int b) { return (uint32_t)r | ((uint32_t)g << 8) | ((uint32_t)b << 16); }

const char HEX[] = "0123456789abcdef";

// Two digits for each byte, high half first: the byte 0xE1 becomes "e1". read_bytes depends on
// this order.
std::string to_hex(const unsigned char *p, size_t n)
{
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        s += HEX[p[i] >> 4];
        s += HEX[p[i] & 15];
    }
    return s;
}

// Upper-case digits are accepted too, though to_hex writes lower case only. Any other character
// gives -1.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A stored block; false when absent or not hexadecimal text.
bool read_bytes(const std::string &key, const char *name, std::string *out)
{
    std::string v;
    if (settings_get(key.c_str(), name, v) != 0 || v.size() % 2 != 0)
        return false;
    // Use out only when the result is true: a bad digit further on leaves the bytes decoded so far
    // in it. An empty stored value counts as read and yields no bytes.
    out->clear();
    for (size_t i = 0; i < v.size(); i += 2) {
        const int hi = hex_digit(v[i]), lo = hex_digit(v[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out->push_back((char)(hi * 16 + lo));
    }
    return true;
}

bool write_bytes(const std::string &key, const char *name, const void *p, size_t n)
{
    return settings_set(key.c_str(), name, to_hex((const unsigned char *)p, n).c_str()) == 0;
}

// One stored byte; false unless the value holds exactly one.
bool read_byte(const std::string &key, const char *name, unsigned char *out)
{
    std::string b;
    // On failure out is left alone, so a caller may put its default there first.
    if (!read_bytes(key, name, &b) || b.size() != 1)
        return false;
    *out = (unsigned char)b[0];
    return true;
}

bool read_int(const std::string &key, const char *name, int32_t *io)
{
    // A number an int cannot hold (a damaged or hand-edited file) is taken
    // as not stored: the value held stays, not the number wrapped around.
    std::string v;
    int x = 0;
    if (settings_get(key.c_str(), name, v) != 0 || !gui_int_from_text(v.c_str(), &x))
        return false;
    *io = x;
    return true;
}

// One row of the default style table. The labels double as storage key names, so changing one
// loses the values stored under it.
struct StyleRow {
    int style;
    const char *label;
    uint32_t normal;
    // Colours made by rgb() never exceed 0xFFFFFF, so they stay positive as an int and cannot be
    // mistaken for the two negative markers.
    int dark;   // -1: the system window-text colour; -2: same as normal; else the colour
};
// The syntax styles in build order; entries that share a label share a key.
const StyleRow STYLE_ROWS[] = {
    {32, "PREFS_SYNTAX_LBL_PLAIN_TEXT", 0x000000, -1},
    {9, "PREFS_SYNTAX_LBL_KEYWORDS", rgb(0, 0, 128), (int)rgb(0, 0, 255)},
    {1, "PREFS_SYNTAX_LBL_COMMENTS", rgb(0, 128, 0), -2},
    {2, "PREFS_SYNTAX_LBL_COMMENTS", rgb(0, 128, 0), -2},
    {3, "PREFS_SYNTAX_LBL_COMMENTS", rgb(0, 128, 0), -2},
    {4, "PREFS_SYNTAX_LBL_COMMENTS", rgb(0, 128, 0), -2},
    {5, "PREFS_SYNTAX_LBL_COMMENTS", rgb(0, 128, 0), -2},
    {6, "PREFS_SYNTAX_LBL_COMMENTS", rgb(0, 128, 0), -2},
    {7, "PREFS_SYNTAX_LBL_COMMENTS", rgb(0, 128, 0), -2},
    {19, "PREFS_SYNTAX_LBL_FUNCTIONS", rgb(0, 0, 255), -2},
    {20, "PREFS_SYNTAX_LBL_FUNCTIONS", rgb(0, 0, 255), -2},
    {21, "PREFS_SYNTAX_LBL_FUNCTIONS", rgb(0, 0, 255), -2},
    {22, "PREFS_SYNTAX_LBL_FUNCTIONS", rgb(0, 0, 255), -2},
    {15, "PREFS_SYNTAX_LBL_FUNCTIONS", rgb(0, 0, 255), -2},
    {17, "PREFS_SYNTAX_LBL_MACROS", rgb(0, 128, 128), -2},
    {16, "PREFS_SYNTAX_LBL_MACROS", rgb(0, 128, 128), -2},
    {10, "PREFS_SYNTAX_LBL_STRINGS", rgb(128, 0, 0), -2},
    {18, "PREFS_SYNTAX_LBL_COMPOUND_STRINGS", rgb(128, 0, 0), -2},
    {8, "PREFS_SYNTAX_LBL_NUMBERS", 0x000000, (int)rgb(120, 109, 255)},
    {12, "PREFS_SYNTAX_LBL_OPERATORS", 0x000000, (int)rgb(120, 109, 255)},
    {34, "PREFS_SYNTAX_LBL_BRACE_MATCHING", rgb(0, 128, 0), -2},
};

}  // namespace

std::string DoLogFont::FaceUtf8() const
{
    std::string out;
    // Stops at the first zero or after 32 units, so a face copied from a stored block without a
    // terminator is not read past its end.
    for (size_t i = 0; i < 32 && face[i]; ++i) {
        uint32_t c = face[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < 32 && face[i + 1] >= 0xDC00 && face[i + 1] < 0xE000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra step of i keeps the second half from being taken as a character of its
            // own.
            c = 0x10000 + ((c - 0xD800) << 10) + (face[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // Half of a pair without its other half (a damaged record).
            c = 0xFFFD;
        }
        // One to four bytes according to the size of the code point. U+00E9 takes the two-byte
        // branch: 0xC0 | 3 and 0x80 | 0x29, which is C3 A9.
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 63));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 63));
            out += (char)(0x80 | (c & 63));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 63));
            out += (char)(0x80 | ((c >> 6) & 63));
            out += (char)(0x80 | (c & 63));
        }
    }
    return out;
}

void DoLogFont::SetFace(const std::string &s)
{
    // The whole array is cleared, not just terminated, because Save stores the structure byte for
    // byte and the remains of a longer name would go with it.
    std::memset(face, 0, sizeof face);
    size_t o = 0;
    // At most 31 units are filled, so the last of the 32 stays zero as the terminator. A longer
    // name is cut.
    for (size_t i = 0; i < s.size() && o < 31;) {
        const unsigned char b = (unsigned char)s[i];
        uint32_t c = b;
        size_t len = 1;
        if (b >= 0xF0 && i + 3 < s.size() + 0) {
            c = ((b & 7u) << 18) | ((s[i + 1] & 63u) << 12) | ((s[i + 2] & 63u) << 6) | (s[i + 3] & 63u);
            len = 4;
        } else if (b >= 0xE0 && i + 2 < s.size()) {
            c = ((b & 15u) << 12) | ((s[i + 1] & 63u) << 6) | (s[i + 2] & 63u);
            len = 3;
        } else if (b >= 0xC0 && i + 1 < s.size()) {
            c = ((b & 31u) << 6) | (s[i + 1] & 63u);
            len = 2;
        }
        i += len;
        if (c >= 0x10000) {
            // A pair is written whole or not at all. With 30 units used only one is free, so the
            // name ends there rather than with half a character.
            if (o + 2 > 31)
                break;
            // The reverse of the joining in FaceUtf8: 0x1F600 less 0x10000 is 0xF600, whose upper
            // part 0x3D gives D83D and whose low ten bits 0x200 give DE00.
            c -= 0x10000;
            face[o++] = (char16_t)(0xD800 + (c >> 10));
            face[o++] = (char16_t)(0xDC00 + (c & 0x3FF));
        } else {
            face[o++] = (char16_t)c;
        }
    }
}

// An unusable width is replaced, not clamped: 0, a negative number and one above the maximum all
// give 4.
int32_t doedit_sound_tab_width(int32_t stored)
{
    return stored >= 1 && stored <= DOEDIT_TAB_WIDTH_MAX ? stored : 4;
}

// Here 0 means that the stored size is unusable, and the caller has to choose a size itself.
int32_t doedit_sound_font_points(int32_t stored)
{
    return stored >= 1 && stored <= DOEDIT_FONT_POINTS_MAX ? stored : 0;
}

// Entry i names the colour that Colour(i) returns, so the two orders must change together. The
// spellings, "HilightLineColor" among them, are the names in the settings file and must stay for
// stored colours to be found.
const char *const DoEditorSettings::COLOUR_NAMES[COLOUR_COUNT] = {
    "BackgroundColor",   "CaretColor",           "SelectionColor",       "WhiteSpaceColor",
    "PageGuideColor",    "IndentGuideColor",     "HilightLineColor",     "LineNumbersColor",
    "LineNumbersBackgroundColor", "BookmarksLineColor", "BookmarksFillColor", "CodeFoldingLineColor",
    "CodeFoldingFillColor", "CodeFoldingBackgroundColor",
};

// The integers in the order Load and Save go through them.
const DoEditorSettings::IntField DoEditorSettings::INT_FIELDS[17] = {
    {"TabWidth", &DoEditorSettings::TabWidth},         {"AutoIndent", &DoEditorSettings::AutoIndent},
    {"SyntaxColor", &DoEditorSettings::SyntaxColor},   {"ShowLineNo", &DoEditorSettings::ShowLineNo},
    {"WrapLine", &DoEditorSettings::WrapLine},         {"WrapLineVisual", &DoEditorSettings::WrapLineVisual},
    {"Margin", &DoEditorSettings::Margin},             {"FoldCode", &DoEditorSettings::FoldCode},
    {"AutoSave", &DoEditorSettings::AutoSave},         {"CaretStyle", &DoEditorSettings::CaretStyle},
    {"VGuild", &DoEditorSettings::VGuild},             {"VGuildCols", &DoEditorSettings::VGuildCols},
    {"IndentGuide", &DoEditorSettings::IndentGuide},   {"HighlightLine", &DoEditorSettings::HighlightLine},
    {"NormEOLOldFile", &DoEditorSettings::NormEOLOldFile}, {"NormEOLOldType", &DoEditorSettings::NormEOLOldType},
    {"ExcludeDot", &DoEditorSettings::ExcludeDot},
};

// Deep copy: the target owns its own entries, and editing them leaves the source alone. Entries
// are appended, so a target that is to be an exact copy must be empty beforehand. Null entries are
// dropped, which moves later ones to a lower index.
void copy_style_table(const std::vector<std::unique_ptr<SyntaxStyleEntry>> &source,
                      std::vector<std::unique_ptr<SyntaxStyleEntry>> &target)
{
    for (const auto &e : source)
        if (e)
            target.push_back(std::make_unique<SyntaxStyleEntry>(*e));
}

bool profile_read_rgb(const std::string &key, const char *name, uint32_t *out)
{
    // A colour is a subkey with three one-byte values. If one of them is missing or malformed, out
    // keeps what it held, and no colour is mixed from stored and default parts.
    const std::string sub = key + "\\" + name;
    unsigned char r = 0, g = 0, b = 0;
    if (!read_byte(sub, "red", &r) || !read_byte(sub, "green", &g) || !read_byte(sub, "blue", &b))
        return false;
    *out = rgb(r, g, b);
    return true;
}

bool profile_write_rgb(const std::string &key, const char *name, uint32_t colour)
{
    const std::string sub = key + "\\" + name;
    // Takes the value apart in the order rgb() builds it: 0xEA7D25 gives red 37, green 125 and
    // blue 234.
    const unsigned char r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return write_bytes(sub, "red", &r, 1) && write_bytes(sub, "green", &g, 1) && write_bytes(sub, "blue", &b, 1);
}

DoEditorSettings::DoEditorSettings()
{
    LogFont.height = 10;
    LogFont.SetFace("Courier New");
}

namespace {
// Set when Instance() first builds the record. It lets the load and save of the current settings
// find out whether there is a record without creating one by asking.
bool record_made = false;
}

DoEditorSettings &DoEditorSettings::Instance(void *frame)
{
    // Built at the first call and kept until the program ends. The contrast mode must be known
    // before Load, which takes the style key and the display key from it.
    static DoEditorSettings *one = [] {
        record_made = true;
        auto *s = new DoEditorSettings;
        s->DetectHighContrast();
        s->Load();
        return s;
    }();
    // A call without a frame leaves the previous owner in place.
    if (frame)
        one->OwnerFrame = frame;
    return *one;
}

// The dark high-contrast colours have a key of their own, so saving in one mode leaves the colours
// of the other untouched.
std::string DoEditorSettings::DisplayKey() const
{
    return Section + (HighContrastDark ? "\\HCDisplayStyle" : "\\DisplayStyle");
}

void DoEditorSettings::Load()
{
    // An integer that is absent or unreadable keeps the value the record holds now. Loading a set
    // that lacks one therefore carries over the current setting, not the built-in default.
    for (const IntField &f : INT_FIELDS)
        read_int(Section, f.name, &(this->*f.field));
    BuildStyleTable(false);
    std::string font;
    // Three outcomes: no readable block restores 10-point Courier New, a block of the right size
    // is taken as it is, and one of another size leaves the font unchanged.
    if (!read_bytes(Section, "LOGFONT", &font)) {
        LogFont = DoLogFont{};
        LogFont.height = 10;
        LogFont.SetFace("Courier New");
    } else if (font.size() == sizeof(DoLogFont)) {
        // The block is the raw memory of DoLogFont, so changing that structure's size or layout
        // makes fonts stored earlier unreadable or wrong.
        std::memcpy(&LogFont, font.data(), sizeof(DoLogFont));
    }
    // Defaults go in first because ReadColors overwrites only those colours that are stored
    // completely.
    SetDefaultColors();
    ReadColors(DisplayKey());
}

void DoEditorSettings::Save()
{
    // All writes of one save are bracketed as a batch, so every way out added to this function
    // must still reach the matching end call.
    settings_batch_begin();
    for (const IntField &f : INT_FIELDS)
        settings_set(Section.c_str(), f.name, std::to_string(this->*f.field).c_str());
    write_bytes(Section, "LOGFONT", &LogFont, sizeof LogFont);
    WriteColors(DisplayKey());
    // From the last entry to the first: of entries sharing a label the
    // earliest is written last and is the one stored.
    for (auto it = Styles.rbegin(); it != Styles.rend(); ++it)
        if (*it)
            SaveStyle(**it);
    settings_batch_end();
}

// Names the plain section outright and not the current Section, as it is static and serves as a
// hook. Only stored values go; the record in memory keeps its own.
void DoEditorSettings::DeleteKey() { settings_delete("DoEditor", nullptr); }

void DoEditorSettings::DetectHighContrast()
{
    const doedit_system_colours_t sys = system_colours();
    HighContrastDark = sys.high_contrast && (sys.window & 0xFF) == 0 && ((sys.window >> 16) & 0xFF) == 0;
    // Style entries are read and written under this key, so after a change of mode the table has
    // to be built again before it is saved.
    StyleKey = HighContrastDark ? "HCStyle" : "Style";
}

// Sets the fields only and stores nothing. HighContrastDark must be settled beforehand, as it
// selects the whole palette.
void DoEditorSettings::SetDefaultColors()
{
    const doedit_system_colours_t sys = system_colours();
    if (!HighContrastDark) {
        BackgroundColor = 0xFFFFFF;
        CaretColor = sys.button_text;
        SelectionColor = sys.highlight;
        WhiteSpaceColor = rgb(37, 125, 234);
        PageGuideColor = 0xE0E0E0;
        IndentGuideColor = 0xC0C0C0;
        HilightLineColor = rgb(255, 255, 221);
        LineNumbersColor = 0x000000;
        LineNumbersBackgroundColor = 0xF0F0F0;
        BookmarksLineColor = 0xFFFFFF;
        BookmarksFillColor = rgb(94, 151, 244);
        CodeFoldingLineColor = 0x808080;
        CodeFoldingFillColor = 0xFFFFFF;
        CodeFoldingBackgroundColor = 0xF8F8F8;
    } else {
        BackgroundColor = sys.window;
        CaretColor = sys.button_text;
        SelectionColor = rgb(131, 124, 96);
        WhiteSpaceColor = 0x7F7F7F;
        PageGuideColor = 0x808080;
        IndentGuideColor = 0x808080;
        HilightLineColor = 0x2E2E2E;
        LineNumbersColor = rgb(43, 145, 175);
        LineNumbersBackgroundColor = sys.window;
        BookmarksLineColor = 0xFFFFFF;
        BookmarksFillColor = rgb(43, 145, 175);
        CodeFoldingLineColor = 0xAAAAAA;
        CodeFoldingFillColor = sys.window;
        CodeFoldingBackgroundColor = 0x2F2F2F;
    }
}

void DoEditorSettings::BuildStyleTable(bool reset)
{
    // Deleting the stored styles first makes LoadStyle find nothing in the plain section, so every
    // entry comes out with its default. Without reset the stored values take precedence.
    if (reset)
        settings_delete(("DoEditor\\" + StyleKey).c_str(), nullptr);
    Styles.clear();
    // This pointer refers to an entry owned by Styles, which has just been freed. It is null until
    // the row with style 32 is loaded again.
    DefaultStyleEntry = nullptr;
    const uint32_t window_text = system_colours().window_text;
    for (const StyleRow &r : STYLE_ROWS) {
        uint32_t dflt = r.normal;
        // Only the dark mode looks at the second column: keywords turn from rgb(0, 0, 128) to
        // rgb(0, 0, 255), while comments, marked -2, keep their normal green.
        if (HighContrastDark)
            dflt = r.dark == -1 ? window_text : r.dark == -2 ? r.normal : (uint32_t)r.dark;
        LoadStyle(r.style, r.label, dflt);
    }
}

void DoEditorSettings::LoadStyle(int style, const char *label, uint32_t dflt)
{
    auto e = std::make_unique<SyntaxStyleEntry>();
    e->style = style;
    // SaveStyle builds its key from this copy while the key below uses the full label. A label
    // must therefore fit the array whole, or the two keys would differ.
    std::snprintf(e->label, sizeof e->label, "%s", label);
    const std::string key = Section + "\\" + StyleKey + "\\" + label;
    e->foreground = dflt;
    // The result can be ignored, because a failed read leaves the default assigned just before.
    profile_read_rgb(key, "crForeground", &e->foreground);
    unsigned char b = 0;
    e->bold = read_byte(key, "bBold", &b) ? b : 0;
    b = 0;
    e->italic = read_byte(key, "bItalic", &b) ? b : 0;
    // Style 32 is Scintilla's default style. The pointer stays valid after the move below, since
    // that hands over ownership and leaves the entry where it is in memory.
    if (style == 32)
        DefaultStyleEntry = e.get();
    Styles.push_back(std::move(e));
}

void DoEditorSettings::SaveStyle(const SyntaxStyleEntry &e)
{
    // Entries with the same label write to the same key, so the last one saved wins; Save arranges
    // its order around this.
    const std::string key = Section + "\\" + StyleKey + "\\" + e.label;
    profile_write_rgb(key, "crForeground", e.foreground);
    const unsigned char bold = (unsigned char)e.bold, italic = (unsigned char)e.italic;
    write_bytes(key, "bBold", &bold, 1);
    write_bytes(key, "bItalic", &italic, 1);
}

void DoEditorSettings::ReadColors(const std::string &key)
{
    // Each colour is read on its own, and one that is missing does not stop the rest.
    for (int i = 0; i < COLOUR_COUNT; ++i)
        profile_read_rgb(key, COLOUR_NAMES[i], Colour(i));
}

void DoEditorSettings::WriteColors(const std::string &key)
{
    for (int i = 0; i < COLOUR_COUNT; ++i)
        profile_write_rgb(key, COLOUR_NAMES[i], *Colour(i));
}

void doedit_settings_load_set(const std::string &set)
{
    DoEditorSettings &s = DoEditorSettings::Instance();
    // The section is switched only for the length of the load. Afterwards the record holds the
    // set's values but points to the plain section again, so the next ordinary Save writes them
    // there.
    s.SetSection(set + "\\DoEditor");
    s.Load();
    s.SetSection("DoEditor");
}

void doedit_settings_save_set(const std::string &set)
{
    DoEditorSettings &s = DoEditorSettings::Instance();
    // Writes the values now in memory under the set's name and leaves the plain section's stored
    // values as they are.
    s.SetSection(set + "\\DoEditor");
    s.Save();
    s.SetSection("DoEditor");
}

bool doedit_settings_made() { return record_made; }

void doedit_settings_save_current(const std::string &set)
{
    // With no record built there is nothing to keep, and calling Instance() would load one merely
    // to write it back.
    if (!record_made)
        return;
    if (set.empty())
        DoEditorSettings::Instance().Save();
    else
        doedit_settings_save_set(set);
}

bool doedit_settings_load_current(const std::string &set)
{
    // False tells the caller that nothing was loaded and open views need no refresh. An empty name
    // means no named set is in force, and the record already stands for the plain section.
    if (!record_made || set.empty())
        return false;
    doedit_settings_load_set(set);
    return true;
}
