// The package's own spreadsheet workbook model: sheets of sparse cells,
// the workbook's lists of cell formats and fonts, custom number formats
// (identifiers from 164), merged ranges, column and row settings, the
// active sheet, the default font, the date system and the text of the last
// error. The .xlsx reader and writer (xl_xlsx.cpp) move it to and from
// files; the Kavu spreadsheet layer (xlb_layer.h) hands it out by slot.
//
// Rows and columns are 0-based. An .xlsx sheet holds rows 0..1,048,575 and
// columns 0..16,383; a write outside them is refused.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t XL_MAX_ROWS = 1048576;
constexpr int32_t XL_MAX_COLS = 16384;
constexpr int32_t XL_CUSTOM_NUMFMT_FIRST = 164;

enum xl_cell_kind : uint8_t {
    XLC_EMPTY = 0,     // no cell
    XLC_NUMBER = 1,
    XLC_STRING = 2,
    XLC_BOOLEAN = 3,
    XLC_BLANK = 4,     // a cell with a format and no value
    XLC_ERROR = 5,
};

// Colours: a palette index 0..63, or 2^24 + 65536 r + 256 g + b.
constexpr int32_t XL_RGB_BASE = 16777216;
constexpr int32_t XL_COLOR_AUTO = 64;   // the palette's "automatic" colour

struct xl_font {
    std::string name = "Calibri";
    double size = 11;
    bool bold = false, italic = false, strike = false;
    int32_t underline = 0;   // 0 none, 1 single, 2 double
    int32_t script = 0;      // 0 normal, 1 superscript, 2 subscript
    int32_t color = 8;       // black
};

struct xl_format {
    int32_t numfmt = 0;
    int32_t font = 0;            // index into the workbook's fonts
    int32_t halign = 0, valign = 2;   // general; bottom
    bool wrap = false, shrink = false, locked = true, hidden = false;
    int32_t rotation = 0, indent = 0;
    int32_t border[4] = {0, 0, 0, 0};            // left, right, top, bottom styles
    int32_t border_color[4] = {8, 8, 8, 8};
    int32_t diag_style = 0, diag = 0, diag_color = 8;   // diag: 0 none, 1 down, 2 up, 3 both
    int32_t fill_pattern = 0;
    int32_t fill_fg = XL_COLOR_AUTO, fill_bg = XL_COLOR_AUTO;
};

// A cell's text. The cells that name one shared string of a file hold one
// copy of its bytes between them (a string of a megabyte named by a
// hundred thousand cells stays a megabyte); setting a cell's text gives
// that cell a copy of its own.
class xl_text {
public:
    xl_text() = default;
    xl_text(std::string s) { *this = std::move(s); }
    xl_text(const char *s) { *this = std::string(s); }
    xl_text &operator=(std::string s)
    {
        p_ = s.empty() ? nullptr : std::make_shared<const std::string>(std::move(s));
        return *this;
    }
    xl_text &operator=(const char *s) { return *this = std::string(s); }
    const std::string &get() const { return p_ ? *p_ : empty_text(); }
    operator const std::string &() const { return get(); }
    size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    const char *data() const { return get().data(); }
    const char *c_str() const { return get().c_str(); }
    std::string substr(size_t at, size_t n = std::string::npos) const { return get().substr(at, n); }
    void clear() { p_.reset(); }
    void assign(const char *t, size_t n) { *this = std::string(t, n); }
    // The bytes' address, shared by the cells that share the text (null
    // for the empty text).
    const void *buffer() const { return p_.get(); }
    friend bool operator==(const xl_text &a, const std::string &b) { return a.get() == b; }

private:
    static const std::string &empty_text()
    {
        static const std::string none;
        return none;
    }
    std::shared_ptr<const std::string> p_;
};

struct xl_cell {
    int32_t col = 0;
    int32_t fmt = 0;          // index into the workbook's formats
    uint8_t kind = XLC_EMPTY;
    bool has_formula = false;
    double num = 0;           // number, boolean (0/1), error code, or a formula's cached number
    xl_text str;              // string, or a formula's cached text
    std::string formula;      // without the leading "="
};

struct xl_row {
    std::vector<xl_cell> cells;   // sorted by column
    double height = -1;           // -1: the default
    int32_t fmt = -1;
    bool hidden = false;
};

struct xl_colinfo {
    int32_t first = 0, last = 0;
    double width = -1;
    int32_t fmt = -1;
    bool hidden = false;
};

struct xl_merge {
    int32_t r1 = 0, r2 = 0, c1 = 0, c2 = 0;
};

struct xl_placement {
    int32_t picture = 0;
    int32_t row = 0, col = 0;
    int32_t width = 0, height = 0;   // pixels
};

struct xl_sheet {
    std::string name;
    std::map<int32_t, xl_row> rows;
    std::vector<xl_colinfo> cols;     // disjoint ranges, in the order set
    std::vector<xl_merge> merges;
    std::vector<xl_placement> pictures;
    bool gridlines = true;
};

struct xl_picture {
    int32_t type = 0;            // 0 png, 1 jpeg, 2 gif (the kinds accepted)
    std::string bytes;
    int32_t width = 0, height = 0;
};

struct xl_book {
    bool xml = true;             // true: .xlsx; false: .xls
    bool date1904 = false;
    bool biff5 = false;          // read from a BIFF5 file: not to be saved
    std::vector<xl_sheet> sheets;
    std::vector<xl_format> formats;
    std::vector<xl_font> fonts;
    std::map<int32_t, std::string> numfmts;   // custom number formats
    std::vector<xl_picture> pictures;
    int32_t active = 0;
    std::string last_error;
};

// The reason a load gives when the workbook would take more memory than
// the system can give (the built-ins answer it with their memory code).
constexpr const char *XL_NO_MEMORY = "insufficient memory";

// The memory a load may still take: what the system can give when the
// load begins. Cells and texts are counted as they are made, a text that
// cells share once.
struct xl_load_budget {
    uint64_t room = UINT64_MAX;
    uint64_t held = 0;
    // False once the counted bytes pass the room.
    bool take(uint64_t n)
    {
        held += n;
        return held <= room;
    }
};
void xl_budget_start(xl_load_budget *budget);
// What one more cell costs the budget (the cell and its share of the row).
constexpr uint64_t XL_CELL_COST = sizeof(xl_cell) + 16;

// A new, empty workbook: no sheets, one font (the default font) and one
// format (general, that font).
void xl_book_init(xl_book *b, bool xml);

// The cell at (row, col), or null when there is none.
const xl_cell *xl_cell_at(const xl_sheet *s, int32_t row, int32_t col);
// The cell at (row, col), made empty-kinded when there was none; null when
// the position lies outside the sheet's bounds for the book's kind.
xl_cell *xl_cell_put(const xl_book *b, xl_sheet *s, int32_t row, int32_t col);
// Removes the cells of the rectangle.
void xl_clear_rect(xl_sheet *s, int32_t r1, int32_t r2, int32_t c1, int32_t c2);
// Removes rows r1..r2 (shifting later rows up); columns likewise. False
// for a reversed or negative range.
bool xl_remove_rows(xl_sheet *s, int32_t r1, int32_t r2);
bool xl_remove_cols(xl_sheet *s, int32_t c1, int32_t c2);
// The used area: first row and one past the last row, first column and
// one past the last column; all 0 for a sheet without cells.
void xl_used_area(const xl_sheet *s, int32_t *r0, int32_t *r1, int32_t *c0, int32_t *c1);
int32_t xl_max_rows(const xl_book *b);
int32_t xl_max_cols(const xl_book *b);

// Date serials of the book's system: serial of a calendar moment; false
// when the parts make no date from 1900 (1904) on.
bool xl_date_pack(const xl_book *b, int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s, int32_t ms,
                  double *serial);
// The calendar parts of a serial; false for a negative serial.
bool xl_date_unpack(const xl_book *b, double serial, int32_t parts[7]);

// The custom text of a number format, null when the book has none for it.
const std::string *xl_numfmt_text(const xl_book *b, int32_t id);
// Adds a custom number format (or finds the same text) and returns its
// identifier.
int32_t xl_numfmt_add(xl_book *b, const std::string &text);
// The built-in number format code of the kit's table as text ("0.00"); null
// for a code without one.
const char *xl_builtin_numfmt_text(int32_t id);
// True when a number format (built-in or custom) shows a date or time.
bool xl_numfmt_is_date(const xl_book *b, int32_t id);

// Packs and unpacks colours; rgb of a palette index by the standard
// 64-entry palette.
int32_t xl_color_pack(int32_t r, int32_t g, int32_t b);

// The character of the UTF-8 text s at *i, *i moved past it; a byte that
// starts no well-formed character (a stray or cut sequence, an overlong
// form, a surrogate, past U+10FFFF) is read alone as U+FFFD, as the file
// formats can hold no such bytes.
uint32_t xl_utf8_next(const std::string &s, size_t *i);
// Appends the UTF-8 form of the character c.
void xl_utf8_put(std::string *o, uint32_t c);
void xl_color_unpack(int32_t color, int32_t *r, int32_t *g, int32_t *b);
