// The do-file editor's settings: one process-wide record shared by every
// do-file editor window, created on first use and filled from the settings
// file, written back at the end of the run and when a named preference set
// is saved. Layout under the section (normally "DoEditor"):
//
//   Section            the seventeen integers as decimal text, "LOGFONT" as
//                      the 92-byte font record in hexadecimal text
//   Section\DisplayStyle (or HCDisplayStyle in dark high contrast)
//                      one key per display colour
//   Section\Style (or HCStyle)\<label key>
//                      "bBold", "bItalic" (one byte each) and the key
//                      "crForeground"
//
// A colour is a key with the one-byte values "red", "green" and "blue"; the
// colour counts as stored only when all three are there with one byte each.
// Colours are 0x00BBGGRR.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The system colours and the high-contrast state the defaults depend on;
// the desktop fills them from its palette, and without it they are the
// plain light colours.
struct doedit_system_colours_t {
    bool high_contrast = false;
    uint32_t window = 0xFFFFFF;        // window background
    uint32_t window_text = 0x000000;
    uint32_t button_text = 0x000000;
    uint32_t highlight = 0xD77800;     // the list's selection colour
};
extern doedit_system_colours_t (*doedit_system_colours)();

// The 92-byte font record stored as "LOGFONT": five 32-bit integers (the
// height member holds the size in points), eight bytes of flags, a face of
// 32 UTF-16 units.
struct DoLogFont {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strike_out = 0, char_set = 0, out_precision = 0, clip_precision = 0,
            quality = 0, pitch_and_family = 0;
    char16_t face[32] = {};
    std::string FaceUtf8() const;
    void SetFace(const std::string &utf8);
};
static_assert(sizeof(DoLogFont) == 92, "the stored font record is 92 bytes");

struct SyntaxStyleEntry {
    int32_t style = 0;        // lexer style, or 32 / 34 of the component
    char label[1024] = {};    // "ui_ex" key, also the settings key name
    uint32_t foreground = 0;
    int32_t bold = 0;
    int32_t italic = 0;
};

// Appends to target a copy of every entry of source.
void copy_style_table(const std::vector<std::unique_ptr<SyntaxStyleEntry>> &source,
                      std::vector<std::unique_ptr<SyntaxStyleEntry>> &target);

// Reads and writes a colour under key\name; read gives false (and leaves
// out) when it is not stored with three one-byte values; write stops at
// the first value it cannot write.
bool profile_read_rgb(const std::string &key, const char *name, uint32_t *out);
bool profile_write_rgb(const std::string &key, const char *name, uint32_t colour);

// The tab width and font size the editing component is given. The record
// keeps what the settings file holds, but a value the options sheet cannot
// set (a damaged or hand-edited file) is not given to the component: a tab
// width outside 1 to 64 is applied as the default 4, and a font size that
// is not positive or is past 1,638 points (a glyph taller than any screen;
// billions of points draw no text at all) as 0, the component's default.
constexpr int32_t DOEDIT_TAB_WIDTH_MAX = 64;
constexpr int32_t DOEDIT_FONT_POINTS_MAX = 1638;
int32_t doedit_sound_tab_width(int32_t stored);
int32_t doedit_sound_font_points(int32_t stored);

class DoEditorSettings {
public:
    // The record, made and loaded on the first call; frame (when given) is
    // kept as the owner frame.
    static DoEditorSettings &Instance(void *frame = nullptr);

    void Load();
    void Save();
    void SetSection(const std::string &name) { Section = name; }
    // Removes the "DoEditor" key with every key below it; the record keeps
    // its values.
    static void DeleteKey();
    void DetectHighContrast();
    void SetDefaultColors();
    void BuildStyleTable(bool reset);
    void ReadColors(const std::string &key);
    void WriteColors(const std::string &key);
    void LoadStyle(int style, const char *label, uint32_t dflt);
    void SaveStyle(const SyntaxStyleEntry &e);
    // The display-colour key of the section: Section\DisplayStyle or
    // Section\HCDisplayStyle.
    std::string DisplayKey() const;

    // The number of display colours and their names, in field order.
    static constexpr int COLOUR_COUNT = 14;
    static const char *const COLOUR_NAMES[COLOUR_COUNT];
    uint32_t *Colour(int i) { return &BackgroundColor + i; }

    int32_t TabWidth = 4;
    int32_t CaretStyle = 0;
    int32_t AutoIndent = 1;
    int32_t SyntaxColor = 1;
    int32_t ShowLineNo = 1;
    int32_t WrapLine = 0;
    int32_t WrapLineVisual = 1;
    int32_t Margin = 1;
    int32_t FoldCode = 1;
    int32_t AutoSave = 0;
    int32_t VGuild = 1;
    int32_t VGuildCols = 80;
    int32_t IndentGuide = 0;
    int32_t HighlightLine = 1;
    int32_t NormEOLOldFile = 1;
    int32_t NormEOLOldType = 0;
    int32_t ExcludeDot = 1;
    DoLogFont LogFont;
    uint32_t BackgroundColor = 0, CaretColor = 0, SelectionColor = 0, WhiteSpaceColor = 0, PageGuideColor = 0,
             IndentGuideColor = 0, HilightLineColor = 0, LineNumbersColor = 0, LineNumbersBackgroundColor = 0,
             BookmarksLineColor = 0, BookmarksFillColor = 0, CodeFoldingLineColor = 0, CodeFoldingFillColor = 0,
             CodeFoldingBackgroundColor = 0;
    SyntaxStyleEntry *DefaultStyleEntry = nullptr;
    std::vector<std::unique_ptr<SyntaxStyleEntry>> Styles;
    std::string Section = "DoEditor";
    std::string StyleKey;
    void *OwnerFrame = nullptr;
    int32_t HighContrastDark = 0;

    // A record with the defaults, not loaded (the instance is one of these
    // after Load); for the option pages' and the tests' use.
    DoEditorSettings();

private:
    struct IntField {
        const char *name;
        int32_t DoEditorSettings::*field;
    };
    static const IntField INT_FIELDS[17];
};

// Loads the named set's copy of the settings into the record and goes back
// to the plain section; saves the record into the set's copy likewise. The
// set's section is "<set>\DoEditor".
void doedit_settings_load_set(const std::string &set);
void doedit_settings_save_set(const std::string &set);

// Whether the record has been made (a do-file editor window or page needed
// it); the saves below do nothing before.
bool doedit_settings_made();
// The end-of-run and set saves: with set empty the record into "DoEditor",
// else into the set's copy. Nothing when the record was never made.
void doedit_settings_save_current(const std::string &set);
// With set not empty, the set's copy is loaded into the record (when it was
// made); true when it was.
bool doedit_settings_load_current(const std::string &set);
