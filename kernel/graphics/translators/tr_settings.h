// The settings records of the text translators, their defaults, and their
// load and save through the window-settings store (one section per record,
// "tr" followed by the translator name, one text value per setting).
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int TR_TEXT_SIZE = 80;   // bytes reserved for headertext, user, projecttext
constexpr int TR_TEXT_MAX = 47;    // bytes they hold at most

// What the translators lay out: lines of 40 to 255 characters, page
// margins of up to 20 inches, custom pages of 1 to 20 inches a side, graphs
// of 0.5 to 20 inches a side.
constexpr int32_t TXT_LINESIZE_MIN = 40, TXT_LINESIZE_MAX = 255;
constexpr double TR_MARGIN_MAX = 20;
constexpr double TR_PAGE_DIM_MIN = 1, TR_PAGE_DIM_MAX = 20;
constexpr double TR_GRAPH_SIZE_MIN = 0.5, TR_GRAPH_SIZE_MAX = 20;

// The record of the translators to plain text and logs.
struct txt_settings {
    int32_t fd = -1;   // the output during a run; never stored
    int32_t lmargin = 6;
    int32_t linesize = 79;
    int32_t pagelines = 60;
    uint8_t logo = 1;
    uint8_t header = 1;
    uint8_t cmdnumber = 1;
    char headertext[TR_TEXT_SIZE] = {};
    char user[TR_TEXT_SIZE] = {};
    char projecttext[TR_TEXT_SIZE] = {};
};

// One pen of a text colour scheme; the components are kept red, blue,
// green, shown and stored red, green, blue.
struct tr_pen {
    int32_t red = 0;
    int32_t blue = 0;
    int32_t green = 0;
    uint8_t bold = 0;
    uint8_t underline = 0;
};
constexpr int TR_PENS = 8;   // background, result, standard, a further text colour, error, input, link, hilite
constexpr int TR_SCHEMES = 4;   // monochrome, color, custom1, custom2

struct tr_schemes {
    int32_t scheme = 0;
    tr_pen pens[TR_SCHEMES][TR_PENS];
};

// The scheme word of a code ("monochrome" ... "custom2"), null outside 0-3.
const char *tr_scheme_word(int32_t code);
// The default pens of scheme s.
void translator_defaults_colors(tr_schemes *sc, int s);
// The pens of the chosen scheme into a working set (a bad code leaves them).
void tr_scheme_apply(tr_pen pens[TR_PENS], const tr_schemes &sc);

// The record of the text translators to PostScript.
struct ps_text_settings {
    int32_t fd = -1;
    double lmargin = 1.0, tmargin = 1.0, rmargin = 1.0, bmargin = 1.0;   // inches (points during a run)
    uint8_t logo = 1;
    uint8_t header = 1;
    uint8_t cmdnumber = 1;
    char headertext[TR_TEXT_SIZE] = {};
    char user[TR_TEXT_SIZE] = {};
    char projecttext[TR_TEXT_SIZE] = {};
    int32_t fontsize = 9;
    int32_t pagesize = 0;
    double pagewidth = 8.5, pageheight = 11.0;
    tr_pen pens[TR_PENS];
    int32_t chars_per_line = 0, lines_per_page = 0;   // worked out for a run
    int32_t lines_used = 0;                            // the page writer's line counter
    double line_width = 0.5;
    uint8_t has_schemes = 0;
    tr_schemes schemes;
};

// The record of the text translators to PDF: the page part, then the fonts.
struct pdf_text_settings {
    ps_text_settings page;
    std::string addfonts;
    std::string fontdir = "/usr/share/fonts";
    uint8_t autofont = 1;
};

// The record of the printing translators.
struct prn_settings {
    tr_pen pens[TR_PENS];
    tr_schemes schemes;   // its scheme field is the record's scheme
    char headertext[TR_TEXT_SIZE] = {};
    char user[TR_TEXT_SIZE] = {};
    char projecttext[TR_TEXT_SIZE] = {};
    uint8_t logo = 1;
    uint8_t header = 1;
    uint8_t cmdnumber = 1;
    double lmargin = 1.0, tmargin = 1.0, rmargin = 1.0, bmargin = 1.0;
    int32_t fontsize = 11;
    std::string section = "kmclprn";
    std::string print_path;   // a front end's copy only
    uint8_t to_file = 0;
};

constexpr int TR_PATH_MAX = 5286;   // bytes of fontdir and addfonts
constexpr char TR_FONTDIR_DEFAULT[] = "/usr/share/fonts";

// The stored records of kmcl2txt, kmcl2log, Viewer2txt and Results2txt.
extern txt_settings tr_kmcl2txt, tr_kmcl2log, tr_viewer2txt, tr_results2txt;

// The record of a text-to-text translator kind (1, 2, 13, 14), else null.
txt_settings *tr_txt_record(int kind);

// The records of the PostScript (3, 4, 5, 15, 16), PDF (6, 7, 8, 17, 18)
// and printer (9, 10, 11, 19, 20) kinds, else null.
ps_text_settings *tr_ps_record(int kind);
pdf_text_settings *tr_pdf_record(int kind);
prn_settings *tr_prn_record(int kind);
// True for the kinds whose listings and setters show the colour schemes.
bool tr_kind_shows_schemes(int kind);

// Defaults of the page records (flags on, or off for the logs), with the
// schemes' default pens when the record has them.
void translator_defaults_ps(ps_text_settings *r, bool flags, bool schemes);
void translator_defaults_pdf(pdf_text_settings *r, bool flags, bool schemes);
void translator_defaults_prn(prn_settings *r, bool flags);
// The defaults of the record of one translator kind; false for a kind
// without a text record.
bool translator_defaults_kind(int kind);

// Defaults: lmargin 6 and the three flags on, or (logs) lmargin 0 and the
// flags off.
void translator_defaults_txt(txt_settings *r, bool log);

// The length of the first n bytes of text cut to at most max bytes, the
// cut moved back to the start of a UTF-8 character that would not fit whole.
size_t tr_text_cut_length(const char *text, size_t n, size_t max);
// Copies at most TR_TEXT_MAX bytes of text into a text field, cut before a
// UTF-8 character that would not fit whole.
void tr_text_copy(char dst[TR_TEXT_SIZE], const char *text);

// The integers of a stored list "a,b,c": the walk takes the integer that
// starts at each item (0 for an item without digits; values past the
// 64-bit range saturate) and stops after n items or at the last one.
// Returns how many items it took.
int tr_int_list(const char *text, long long out[], int n);

// Load and save of one txt record under its section. A value absent from
// the store, or one that does not parse, leaves the field; an absent text
// empties it.
void translator_settings_load_log(txt_settings *r, const char *section);
void translator_settings_save_log(const txt_settings *r, const char *section);

void translator_settings_load_page(ps_text_settings *r, const char *section, pdf_text_settings *fonts);
void translator_settings_save_page(const ps_text_settings *r, const char *section, const pdf_text_settings *fonts);
void translator_settings_load(prn_settings *r, const char *section);
void translator_settings_save(const prn_settings *r, const char *section);
void translator_custom_colors_load(tr_pen pens[TR_PENS], int which, const char *section);
void translator_custom_colors_save(const tr_pen pens[TR_PENS], int which, const char *section);

// The store's value readers: an integer text as a whole (true and the
// value), a decimal or hexadecimal number, a flag (positive integer: 1).
bool tr_load_int(const char *section, const char *name, int32_t *out);
bool tr_load_real(const char *section, const char *name, double *out);
bool tr_load_flag(const char *section, const char *name, uint8_t *out);
void tr_load_text(const char *section, const char *name, char dst[TR_TEXT_SIZE]);
void tr_save_int(const char *section, const char *name, int32_t v);
void tr_save_real(const char *section, const char *name, double v);

// One stored field of a settings record: its key, how its value is read
// and written, and where it lives. A record's fields are listed once, in
// the store's order, and that list serves both its load and its save.
enum tr_field_kind : uint8_t {
    TR_FIELD_INT,      // int32_t, taken only within low..high
    TR_FIELD_FLAG,     // uint8_t, a positive integer read as 1
    TR_FIELD_REAL,     // double, written with three decimals, taken only within low..high
    TR_FIELD_CODE,     // int32_t taken only within 0..arg
    TR_FIELD_TEXT,     // char[TR_TEXT_SIZE], one line cut to TR_TEXT_MAX; absent empties it
    TR_FIELD_STRING,   // std::string of at most arg - 1 bytes; absent empties it
    TR_FIELD_NAME,     // std::string of at most arg - 1 bytes; absent or empty leaves it
};
struct tr_field {
    const char *key;
    tr_field_kind kind;
    void *field;
    int32_t arg;
    double low = -HUGE_VAL, high = HUGE_VAL;
};
// Typed makers, so that a list cannot pair a key with a field of the wrong
// type. They take const fields too: the saver only reads through them.
// A stored text ends at its first line end; one longer than its capacity
// is cut at a character boundary.
// A stored number outside low..high is not a value the record can use:
// the field keeps what it holds.
tr_field tr_field_int(const char *key, const int32_t *f, int32_t low = INT32_MIN, int32_t high = INT32_MAX);
tr_field tr_field_flag(const char *key, const uint8_t *f);
tr_field tr_field_real(const char *key, const double *f, double low = -HUGE_VAL, double high = HUGE_VAL);
tr_field tr_field_code(const char *key, const int32_t *f, int32_t high);
tr_field tr_field_text(const char *key, const char *f);
tr_field tr_field_string(const char *key, const std::string *f, int32_t size);
tr_field tr_field_name(const char *key, const std::string *f, int32_t size);
void tr_fields_load(const char *section, const std::vector<tr_field> &fields);
void tr_fields_save(const char *section, const std::vector<tr_field> &fields);

// The defaults of every translator record, and the load and save of every
// section, in the store's order.
void prefs_export_defaults();
// The same defaults for the main window's commands that bring every
// preference back to its default (the SVG export record is kept).
void prefs_reset_all();
void prefs_load_translators();
void prefs_translators_save();
