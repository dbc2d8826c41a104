// The document table and documents: creation, saving, closing, pages and
// page sizes, fonts (standard, TrueType through the UTF-8 CMap, Type 1)
// with their line metrics, and fallback fonts by code point.
#include "kernel/docs/pdf/pdf_doc.h"

#include <hpdf_doc.h>
#include <hpdf_objects.h>

#include <algorithm>
#include <map>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/docs/image/image_check.h"
#include "kernel/docs/pdf/pdf_cmap.h"
#include "kernel/docs/pdf/pdf_fallback.h"
#include "kernel/docs/pdf/pdf_save.h"
#include "kernel/docs/docs_hooks.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/output/text/utf8_text.h"
#include "platform/fonts.h"
#include "platform/fs.h"

// Holds PDF documents in a fixed table of slots and draws text, lines, rectangles and images into
// them through libharu. pdfd_new fills a slot, pdfd_close empties it, and pdfd_doc checks a slot
// number before its document is used. Fonts go from family and style to a source, then to a loaded
// face whose coverage is remembered, so that text can be split into pieces by font. Document
// positions run down from the top of the page and are turned into libharu's upward y when drawing.
// libharu keeps an error standing until it is reset, hence the resets on failing paths.
PdfDocument *pdfd_docs[PDFD_SLOTS] = {};

namespace {

std::string lower(std::string s)
{
    // tolower is undefined for negative values, so a byte above 0x7F has to pass through unsigned
    // char first.
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Paints the whole current page in the background colour.
int paint_background(PdfDocument *d)
{
    HPDF_Page p = d->page();
    if (!p) return 1;
    // The fill colour stays at the background afterwards; pdfd_new_page puts the text colour back
    // once the page has its size.
    if (HPDF_Page_SetRGBFill(p, static_cast<HPDF_REAL>(d->bg_color[0]), static_cast<HPDF_REAL>(d->bg_color[1]),
                             static_cast<HPDF_REAL>(d->bg_color[2])))
        return 1;
    if (HPDF_Page_Rectangle(p, 0, 0, static_cast<HPDF_REAL>(d->page_width), static_cast<HPDF_REAL>(d->page_height)))
        return 1;
    return HPDF_Page_Fill(p) ? 1 : 0;
}

// Code points that the base fonts are taken to show without a fallback.
bool base_shows(uint32_t c)
{
    // A character refused here is looked up in fallback fonts when the text's font is not a UTF-8
    // one: 0xE9 lies in 0xE8 to 0xEB and passes, 0xE7 does not.
    if (c >= 0x20 && c <= 0x7E) return true;
    if (c >= 0xA1 && c <= 0xBD) return c != 0xB0 && c != 0xB5;
    if (c == 0xBF || (c >= 0xC1 && c <= 0xC8) || c == 0xCA || c == 0xCB || (c >= 0xCD && c <= 0xD0)) return true;
    if (c == 0xE1 || c == 0xE3 || (c >= 0xE8 && c <= 0xEB) || c == 0xF1 || c == 0xF5 || (c >= 0xF8 && c <= 0xFB))
        return true;
    // Malformed bytes read as U+FFFD, so counting it as shown keeps damaged text from loading a
    // fallback font.
    return c == 0xFFFD;
}

// The next character of a UTF-8 text from byte i: its code point (an
// invalid byte reads as U+FFFD) and its length.
// The character at byte i; a byte that starts no well-formed UTF-8
// character (an overlong form, a surrogate, a stray byte) is one
// replacement character of its own.
uint32_t utf8_next(const std::string &s, size_t i, size_t *len)
{
    // The length handed back is at least 1 whatever the input, so loops that step by it always
    // end. The caller keeps i below s.size(), since the remaining length is an unsigned
    // difference.
    int32_t cp = -1;
    int n = 1;
    if (ustr_next_char(s.data() + i, static_cast<int64_t>(s.size() - i), &cp, &n) != 0 || n < 1 || cp < 0) {
        *len = 1;
        return 0xFFFD;
    }
    *len = static_cast<size_t>(n);
    return static_cast<uint32_t>(cp);
}

// Tells the two encodings registered by pdf_use_utf8_cmaps from the single-byte ones. The answer
// decides how coverage is judged and which bytes a font is given. A null font counts as
// single-byte.
bool is_utf8_font(HPDF_Font f)
{
    const char *e = f ? HPDF_Font_GetEncodingName(f) : nullptr;
    return e && (std::string(e) == "Modern-UTF8-H" || std::string(e) == "Ancient-UTF8-H");
}

// Coverage of the TrueType fonts loaded into documents.
struct font_cover {
    // Compared by address only, and valid no longer than the document that owns the font;
    // pdfd_close therefore drops the entry.
    HPDF_Font font;
    // Pairs low, high in rising order, both ends included.
    std::vector<int32_t> ranges;
};
// One list for all documents, built on first use. Entries are told apart by font pointer, so a
// pointer must not stay here after its document is freed.
std::vector<font_cover> &covers()
{
    static std::vector<font_cover> v;
    return v;
}

bool ranges_cover(const std::vector<int32_t> &r, int32_t cp)
{
    // With ranges 32, 126, 160, 255: 65 lands at position 1, odd, so it is covered; 126 lands at
    // 2, but the entry before it equals 126, so it is covered too; 130 also lands at 2, and 126
    // differs from it, so it is not.
    auto it = std::upper_bound(r.begin(), r.end(), cp);
    const size_t k = static_cast<size_t>(it - r.begin());
    if (k == 0) return false;
    // Entries are pairs low, high: an odd position after the search means
    // cp lies past a low and before its high, or on a high.
    return (k % 2 == 1) || r[k - 1] == cp;
}

bool font_covers(HPDF_Font f, uint32_t cp)
{
    if (!is_utf8_font(f)) return base_shows(cp);
    for (const font_cover &c : covers())
        if (c.font == f) return ranges_cover(c.ranges, static_cast<int32_t>(cp));
    // A UTF-8 font without remembered ranges is taken to cover everything, so no fallback is
    // sought for it.
    return true;
}

// Stores a font's ranges once. When the coverage cannot be read nothing is stored, and font_covers
// then answers true for that font.
void remember_cover(HPDF_Font f, const std::string &file, int32_t face)
{
    for (const font_cover &c : covers())
        if (c.font == f) return;
    std::vector<int32_t> r;
    if (font_file_coverage(file, face, &r)) covers().push_back({f, std::move(r)});
}

HPDF_Font load_ttf(PdfDocument *d, const std::string &file, int32_t face)
{
    // libharu reads a face's tables without checking them (a zero em size
    // ends the process): a damaged face is not loaded.
    if (!ttf_face_sound(file, face)) return nullptr;
    // A face index of 0 or more selects a face within a collection file; -1 means a file with a
    // single face. HPDF_TRUE embeds the font in the document.
    const char *name = face >= 0 ? HPDF_LoadTTFontFromFile2(d->hdoc, file.c_str(), static_cast<HPDF_UINT>(face), HPDF_TRUE)
                                 : HPDF_LoadTTFontFromFile(d->hdoc, file.c_str(), HPDF_TRUE);
    // A null result can leave libharu's error standing; pdfd_load_resolved and add_fallback_fonts
    // reset it.
    if (!name || !*name) return nullptr;
    HPDF_Font f = pdf_cmap_font(d->hdoc, name, "Modern-UTF8-H");
    if (f) {
        auto &v = covers();
        // An entry already held under this pointer would make remember_cover return early and keep
        // the old ranges, so it goes first.
        v.erase(std::remove_if(v.begin(), v.end(), [&](const font_cover &c) { return c.font == f; }), v.end());
        remember_cover(f, file, face);
    }
    return f;
}

}  // namespace

// The gate for slot numbers: null for a number outside the table, an empty slot, a document
// without a libharu handle and, with need_page, one without a current page. Callers therefore need
// only one test.
PdfDocument *pdfd_doc(int32_t slot, bool need_page)
{
    if (slot < 0 || slot >= PDFD_SLOTS) return nullptr;
    PdfDocument *d = pdfd_docs[slot];
    if (!d || !d->hdoc) return nullptr;
    if (need_page && !d->page()) return nullptr;
    return d;
}

// Takes the lowest free slot and returns its number, or -1 when the table is full or any part of
// the set-up fails.
int32_t pdfd_new()
{
    int32_t slot = 0;
    while (slot < PDFD_SLOTS && pdfd_docs[slot]) ++slot;
    if (slot == PDFD_SLOTS) return -1;
    PdfDocument *d = new (std::nothrow) PdfDocument;
    if (!d) return -1;
    // The statement level at creation decides which pdfd_close_all call will close this document.
    d->level = docs_kavu_statement_level();
    d->hdoc = HPDF_New(nullptr, nullptr);
    // The document enters the table before it is complete because pdfd_set_font and pdfd_new_page
    // find it by slot.
    pdfd_docs[slot] = d;
    // The order matters: fonts are loaded through the registered encoders, and pdfd_new_page fails
    // without a current font. The chain stops at the first failure, and pdfd_close also copes with
    // a null handle.
    if (!d->hdoc || HPDF_SetCompressionMode(d->hdoc, HPDF_COMP_ALL) || pdf_use_utf8_cmaps(d->hdoc) ||
        pdfd_set_font(slot, "Helvetica", "Regular") || pdfd_new_page(slot)) {
        pdfd_close(slot);
        return -1;
    }
    return slot;
}

// Checks the target before anything is written: the folder must exist and the name must end in
// .pdf in any letter case. Returns 1 on a refusal, otherwise the result of pdf_save_whole.
int pdfd_save(int32_t slot, const std::string &file)
{
    PdfDocument *d = pdfd_doc(slot);
    if (!d) return 1;
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos && slash > 5286) return 1;
    // A leading "~" is the home folder and "~user" that user's, as for
    // every file the kernel opens.
    std::string target = file;
    if (!target.empty() && target[0] == '~') {
        // The copy below takes the terminating zero along, so the text must be shorter than the
        // buffer.
        if (target.size() >= PATH_BUF_SIZE) return 1;
        char buf[PATH_BUF_SIZE];
        std::memcpy(buf, target.c_str(), target.size() + 1);
        if (path_expand_home(buf, 1)) return 1;
        target = buf;
    }
    const size_t cut = target.rfind('/');
    // A file directly under the root has its slash at position 0; there is no folder name to test
    // then.
    if (cut != std::string::npos && cut > 0 && !plat_is_dir(target.substr(0, cut).c_str())) return 1;
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // Only the last suffix counts: "a.PDF" is accepted, "a.pdf.txt" is not.
    if (dot == std::string::npos || lower(base.substr(dot)) != ".pdf") return 1;
    return pdf_save_whole(d->hdoc, target, false);
}

// Closing an empty slot succeeds; only a number outside the table gives 1. A document whose
// creation stopped halfway is handled as well.
int pdfd_close(int32_t slot)
{
    if (slot < 0 || slot >= PDFD_SLOTS) return 1;
    PdfDocument *d = pdfd_docs[slot];
    if (!d) return 0;
    if (d->hdoc) {
        // This has to come before HPDF_Free: the comparison reads each font's memory manager,
        // which is freed with the document. It also keeps a later font at the same address from
        // inheriting old ranges.
        auto &v = covers();
        v.erase(std::remove_if(v.begin(), v.end(),
                               [&](const font_cover &c) {
                                   return c.font && c.font->mmgr == d->hdoc->mmgr;
                               }),
                v.end());
        HPDF_Free(d->hdoc);
    }
    delete d;
    pdfd_docs[slot] = nullptr;
    return 0;
}

// Closes just the documents made at the current statement level and leaves those of other levels
// open. The first failure ends the loop.
int pdfd_close_all()
{
    for (int32_t s = 0; s < PDFD_SLOTS; ++s)
        if (pdfd_docs[s] && pdfd_docs[s]->level == docs_kavu_statement_level() && pdfd_close(s)) return 1;
    return 0;
}

// Sets the current page to a named size, upright, matching the name in any letter case. An unknown
// name gives 1 and changes nothing.
int pdfd_set_pagesize(int32_t slot, const std::string &name)
{
    PdfDocument *d = pdfd_doc(slot, true);
    if (!d) return 1;
    struct {
        const char *name;
        HPDF_PageSizes size;
        double w, h;
    } const sizes[] = {
        {"letter", HPDF_PAGE_SIZE_LETTER, 612, 792}, {"legal", HPDF_PAGE_SIZE_LEGAL, 612, 1008},
        {"a3", HPDF_PAGE_SIZE_A3, 841.89, 1190.551},  {"a4", HPDF_PAGE_SIZE_A4, 595.276, 841.89},
        {"a5", HPDF_PAGE_SIZE_A5, 419.528, 595.276},  {"b4", HPDF_PAGE_SIZE_B4, 708.661, 1000.63},
        {"b5", HPDF_PAGE_SIZE_B5, 498.898, 708.661},
    };
    const std::string w = lower(name);
    for (const auto &s : sizes)
        if (w == s.name) {
            if (HPDF_Page_SetSize(d->page(), s.size, HPDF_PAGE_PORTRAIT)) {
                HPDF_ResetError(d->hdoc);
                return 1;
            }
            // Recorded only after libharu took the size, so that the stored sides, from which y
            // positions are computed, match the page.
            d->page_width = s.w;
            d->page_height = s.h;
            return 0;
        }
    return 1;
}

namespace {

// Sets one side of the current page and paints the background again over the whole new area. The
// fill lies on top of what the page already holds, so sides are to be set before drawing. Negative
// lengths are refused, large ones cut to PDFD_MAX_COORD.
int set_page_side(int32_t slot, double points, bool width)
{
    PdfDocument *d = pdfd_doc(slot, true);
    if (!d || points < 0) return 1;
    points = std::min(points, PDFD_MAX_COORD);
    const HPDF_STATUS st = width ? HPDF_Page_SetWidth(d->page(), static_cast<HPDF_REAL>(points))
                                 : HPDF_Page_SetHeight(d->page(), static_cast<HPDF_REAL>(points));
    if (st) {
        HPDF_ResetError(d->hdoc);
        return 1;
    }
    (width ? d->page_width : d->page_height) = points;
    return paint_background(d);
}

}  // namespace

int pdfd_set_page_width(int32_t slot, double points) { return set_page_side(slot, points, true); }
int pdfd_set_page_height(int32_t slot, double points) { return set_page_side(slot, points, false); }

// Appends a page, makes it current and gives it the document's size, background, font and text
// colour, with the cursor at the top left margin. Returns 1 at the page limit or when a step
// fails.
int pdfd_new_page(int32_t slot)
{
    PdfDocument *d = pdfd_doc(slot);
    if (!d || d->page_count >= PDFD_MAX_PAGES) return 1;
    HPDF_Page p = HPDF_AddPage(d->hdoc);
    if (!p) {
        HPDF_ResetError(d->hdoc);
        return 1;
    }
    try {
        d->pages.push_back(p);
    } catch (const std::bad_alloc &) {
        return 1;
    }
    ++d->page_count;
    // Page numbers count from 1. The page must be listed and current before the size setters run,
    // since they work on the document's current page.
    d->cur_page = d->page_count;
    if (pdfd_set_page_height(slot, d->page_height) || pdfd_set_page_width(slot, d->page_width)) return 1;
    if (!d->font || HPDF_Page_SetFontAndSize(p, d->font, static_cast<HPDF_REAL>(std::min(d->font_size, 600.0))))
        return 1;
    // Sizing the page left the background colour as the fill colour; text needs its own.
    HPDF_Page_SetRGBFill(p, static_cast<HPDF_REAL>(d->text_color[0]), static_cast<HPDF_REAL>(d->text_color[1]),
                         static_cast<HPDF_REAL>(d->text_color[2]));
    d->cursor_x = d->margin_left;
    d->cursor_y = d->margin_top;
    return 0;
}

// Turns the font's measures, in thousandths of the font size, into points. Each output pointer may
// be null.
int pdfd_font_metrics(HPDF_Font font, double size, double *height, double *ascent, double *descent, double *gap)
{
    if (!font) return 1;
    const HPDF_Box box = HPDF_Font_GetBBox(font);
    // A box from -225 to 931 at size 10 gives 1156 * 10 / 1000 = 11.56 points.
    const double h = std::max(0.0, (box.top - box.bottom) * size / 1000.0);
    const double a = std::max(0.0, HPDF_Font_GetAscent(font) * size / 1000.0);
    // Descent is negative in the font and is returned as a positive length.
    const double de = std::fabs(HPDF_Font_GetDescent(font) * size / 1000.0);
    if (height) *height = h;
    if (ascent) *ascent = a;
    if (descent) *descent = de;
    // What the box leaves beyond ascent and descent: 11.56 - 7.18 - 2.07 = 2.31. It is not held at
    // zero, so it turns negative when the two exceed the box.
    if (gap) *gap = h - a - de;
    return 0;
}

// The result works both as bits, 1 for bold and 2 for italic, and as an index into the face and
// word tables. Null means regular; an unknown word gives -1, which callers must test before
// indexing.
int pdfd_style_word(const char *style)
{
    if (!style) return 0;
    const std::string s = lower(style);
    if (s == "regular") return 0;
    if (s == "bold") return 1;
    if (s == "italic") return 2;
    if (s == "bold italic" || s == "bolditalic") return 3;
    return -1;
}

namespace {

// The six families of the 14 standard fonts, by style word.
struct standard_font {
    const char *family;
    // In the order of pdfd_style_word: regular, bold, italic, bold italic. Families with a single
    // face repeat it, so that any style finds an entry.
    const char *faces[4];
};
const standard_font standard_fonts[] = {
    {"courier", {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
    {"helvetica", {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"}},
    {"symbol", {"Symbol", "Symbol", "Symbol", "Symbol"}},
    {"times", {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
    {"times roman", {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
    {"zapfdingbats", {"ZapfDingbats", "ZapfDingbats", "ZapfDingbats", "ZapfDingbats"}},
};

}  // namespace

// Goes from a face name back to its family, with letter case significant. The first row wins:
// "Times-Bold" gives "times", not "times roman". A face outside the table gives an empty string.
std::string pdfd_standard_family(const std::string &face)
{
    for (const auto &s : standard_fonts)
        for (const char *f : s.faces)
            if (face == f) return s.family;
    return "";
}

// Finds what to load without loading it. The kinds are 0 for a standard font, 1 for a TrueType
// file, 2 for a face in a collection and 3 for the remaining file kind, loaded as Type 1. On
// failure the outputs stay untouched.
int pdfd_resolve_font(const std::string &family, const char *style, std::string *source, std::string *name,
                      int32_t *kind, int32_t *face_index)
{
    const int st = pdfd_style_word(style);
    if (st < 0 || family.empty() || family.size() > PDFD_NAME_MAX) return 1;
    // The standard families are tried first, so an installed file of the same name is not
    // consulted.
    const std::string lf = lower(family);
    for (const auto &s : standard_fonts)
        if (lf == s.family) {
            *source = *name = s.faces[st];
            *kind = 0;
            *face_index = -1;
            return 0;
        }
    static const char *const words[] = {"", " Bold", " Italic", " Bold Italic"};
    std::string path;
    int32_t fkind = 0, face = -1;
    // The style becomes part of the name searched for: family "Foo" in bold is looked up as "Foo
    // Bold".
    if (font_file_find(family + words[st], &path, &fkind, &face)) return 1;
    if (path.size() > PDFD_NAME_MAX) return 1;
    // Here the search gave the name of a standard face rather than a file, so it serves as source
    // and name alike.
    if (fkind == FONT_FILE_STANDARD) {
        *source = *name = path;
        *kind = 0;
        *face_index = -1;
        return 0;
    }
    *source = path;
    *name = family;
    *kind = fkind == FONT_FILE_TTF ? 1 : fkind == FONT_FILE_TTC ? 2 : 3;
    *face_index = fkind == FONT_FILE_TTC ? face : -1;
    return 0;
}

// Loads what pdfd_resolve_font found; the kind says how source is to be read. On failure the
// library's error is cleared and null returned, so the document stays usable.
HPDF_Font pdfd_load_resolved(PdfDocument *d, const std::string &source, const std::string &name, int32_t kind,
                             int32_t face_index)
{
    HPDF_Font f = nullptr;
    switch (kind) {
    case 1: f = load_ttf(d, source, -1); break;
    case 2: f = load_ttf(d, source, face_index); break;
    case 3: {
        // A Type 1 source is the metrics file, optionally followed by ";" and the font data file.
        // Without a ";" the whole text is the metrics file and no data file is passed.
        const size_t semi = source.find(';');
        const std::string afm = source.substr(0, semi);
        const std::string data = semi == std::string::npos ? "" : source.substr(semi + 1);
        const char *n = HPDF_LoadType1FontFromFile(d->hdoc, afm.c_str(), data.empty() ? nullptr : data.c_str());
        if (n && *n) f = HPDF_GetFont(d->hdoc, n, "WinAnsiEncoding");
        break;
    }
    default: f = HPDF_GetFont(d->hdoc, name.c_str(), "WinAnsiEncoding"); break;
    }
    if (!f) HPDF_ResetError(d->hdoc);
    return f;
}

// Resolves and loads in one step. Success changes the document's font_name but not its current
// font; pdfd_set_font does that.
HPDF_Font pdfd_load_font(int32_t slot, const std::string &family, const char *style)
{
    PdfDocument *d = pdfd_doc(slot);
    if (!d) return nullptr;
    std::string source, name;
    int32_t kind = 0, face = -1;
    if (pdfd_resolve_font(family, style, &source, &name, &kind, &face)) return nullptr;
    HPDF_Font f = pdfd_load_resolved(d, source, name, kind, face);
    // A face that fails to load leaves the document's font, and its name, as
    // they were.
    if (f) d->font_name = name;
    return f;
}

// Makes a font current and recomputes the line metrics from it at the present font size. Until the
// load has succeeded nothing in the document changes.
int pdfd_set_font(int32_t slot, const std::string &family, const char *style)
{
    PdfDocument *d = pdfd_doc(slot);
    if (!d) return 1;
    const int st = pdfd_style_word(style);
    if (st < 0) return 1;
    static const char *const words[] = {"Regular", "Bold", "Italic", "Bold Italic"};
    // Passing the word from the table gives a null or oddly cased style its standard spelling.
    HPDF_Font f = pdfd_load_font(slot, family, words[st]);
    if (!f) return 1;
    d->font = f;
    // Another coding than the style word: 1 is always set, 2 means bold and 4 italic, so bold
    // italic (3) becomes 1 + 2 + 4 = 7.
    d->font_style = 1 | (st & 1 ? 2 : 0) | (st & 2 ? 4 : 0);
    pdfd_font_metrics(f, d->font_size, &d->line_height, &d->ascent, &d->descent, &d->line_gap);
    d->line_advance = d->line_height + d->line_spacing;
    return 0;
}

// Fallback fonts for the characters of a text that the font lacks.
static int add_fallback_fonts(PdfDocument *d, HPDF_Font font, const std::string &text)
{
    // Without automatic fonts, characters that neither the font nor the second font covers stay in
    // the text's own font.
    if (!d->auto_fonts) return 0;
    const std::string base = font == d->font ? d->font_name : "";
    for (size_t i = 0, n = 0; i < text.size(); i += n) {
        const uint32_t cp = utf8_next(text, i, &n);
        // A character is skipped as soon as something can show it: the base set, the text's font,
        // the second font, or a fallback loaded earlier. Only the rest cost a search.
        if (base_shows(cp) || font_covers(font, cp)) continue;
        if (d->second_font && d->second_font != font && font_covers(d->second_font, cp)) continue;
        bool have = false;
        for (const pdfd_fallback &f : d->fallbacks) have = have || ranges_cover(f.ranges, static_cast<int32_t>(cp));
        if (have) continue;
        std::string file;
        int32_t face = -1;
        // Kept as one step because it may run twice, before and after the system fonts are
        // scanned.
        auto ask = [&] {
            if (d->program_fonts_in_use)
                pdf_font_for_char(static_cast<int32_t>(cp), &file, &face);
            else
                pdf_font_fallback(static_cast<int32_t>(cp), base, &file, &face, &d->fallback_names);
        };
        ask();
        // The scan waits until a character really needs it and runs at most once per document; the
        // flag is set whether or not it helps.
        if (file.empty() && !d->system_fonts_scanned) {
            d->system_fonts_scanned = true;
            font_scan_system();
            ask();
        }
        // No font has this character: it stays in the text's own font and the search goes on with
        // the next one.
        if (file.empty()) continue;
        HPDF_Font f = load_ttf(d, file, face);
        if (!f) {
            HPDF_ResetError(d->hdoc);
            return 1;
        }
        pdfd_fallback fb;
        fb.font = f;
        if (d->program_fonts_in_use) {
            fb.name = pdf_fonts_used().back();
        } else {
            // The list opens with a separator and the first name in it is taken: ";Abc;Def" has
            // its next ";" at 4, so three characters from position 1 give "Abc".
            const size_t semi = d->fallback_names.find(';', 1);
            fb.name = d->fallback_names.substr(1, semi == std::string::npos ? std::string::npos : semi - 1);
        }
        // These ranges let the following characters of the same script find this font instead of
        // searching again.
        font_file_coverage(file, face, &fb.ranges);
        d->fallbacks.push_back(std::move(fb));
    }
    return 0;
}

namespace {

// One piece of a text shown in one font, in the bytes that font takes.
struct text_piece {
    HPDF_Font font;
    std::string bytes;
};

// A byte that starts no well-formed character (read as U+FFFD) goes to a
// UTF-8 font as the replacement character itself: the library would read
// it as the start of a sequence and take the bytes after it along.
void to_font_bytes(HPDF_Font f, const std::string &text, size_t i, size_t n, uint32_t cp, std::string *out)
{
    // A UTF-8 font gets the character's own bytes. Other fonts get one byte per character: U+00E9
    // becomes 0xE9, while anything above 0xFF, such as U+20AC, becomes "?".
    if (is_utf8_font(f))
        cp == 0xFFFD ? out->append("\xEF\xBF\xBD") : out->append(text, i, n);
    else
        out->push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
}

bool plain_ascii(const std::string &text)
{
    // Tabs and other control characters do not count as plain. An empty text does.
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Cuts a text into runs that each use one font, in reading order. For each character the given
// font comes first, then the second font, then the fallbacks, the latest loaded first; one that
// none covers stays in the given font.
std::vector<text_piece> split_pieces(PdfDocument *d, HPDF_Font font, const std::string &text)
{
    std::vector<text_piece> out;
    // Printable ASCII is shown by every base font as it is.
    if (plain_ascii(text)) {
        out.push_back({font, text});
        return out;
    }
    // This must run before the loop, which only chooses among fonts already loaded. Its result is
    // not needed: a failed load just leaves fewer fonts to choose from.
    add_fallback_fonts(d, font, text);
    for (size_t i = 0, n = 0; i < text.size(); i += n) {
        const uint32_t cp = utf8_next(text, i, &n);
        HPDF_Font use = font;
        if (!font_covers(font, cp) && d->second_font && font_covers(d->second_font, cp))
            use = d->second_font;
        else if (!font_covers(font, cp))
            for (auto it = d->fallbacks.rbegin(); it != d->fallbacks.rend(); ++it)
                if (ranges_cover(it->ranges, static_cast<int32_t>(cp))) {
                    use = it->font;
                    break;
                }
        // A piece ends where the font changes: "ab", one character from a fallback and "c" make
        // three pieces.
        if (out.empty() || out.back().font != use) out.push_back({use, {}});
        to_font_bytes(use, text, i, n, cp, &out.back().bytes);
    }
    return out;
}

double piece_width(const text_piece &p, double size, double char_space)
{
    if (p.bytes.empty()) return 0;
    const HPDF_TextWidth tw =
        HPDF_Font_TextWidth(p.font, reinterpret_cast<const HPDF_BYTE *>(p.bytes.data()), static_cast<HPDF_UINT>(p.bytes.size()));
    // The library's width is in thousandths of the size, and the spacing is added once per
    // character: 1112 for two characters at size 10 with spacing 1 gives 11.12 + 2 = 13.12.
    return tw.width * size / 1000.0 + tw.numchars * char_space;
}

}  // namespace

// Measures a text as pdfd_text_show would split it, without character spacing. Measuring text
// beyond plain ASCII can load fallback fonts into the document.
double pdfd_text_width(PdfDocument *d, HPDF_Font font, double size, const std::string &text)
{
    if (!d || !font || text.empty()) return 0;
    if (plain_ascii(text)) {
        const HPDF_TextWidth tw =
            HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE *>(text.data()), static_cast<HPDF_UINT>(text.size()));
        return tw.width * size / 1000.0;
    }
    double w = 0;
    for (const text_piece &p : split_pieces(d, font, text)) w += piece_width(p, size, 0);
    return w;
}

// Returns how many bytes of the text fit into width, preferring to end after a blank. The result
// can be 0 when not even one character fits or, with words_only, when no blank lies in the part
// that fits; a caller that loops must handle that.
size_t pdfd_fit_text(PdfDocument *d, HPDF_Font font, double size, const std::string &text, double width, bool words_only)
{
    if (!d || !font || text.empty() || width == 0) return 0;
    if (pdfd_text_width(d, font, size, text) <= width) return text.size();
    // The longest prefix ending after a blank, then the longest prefix at a
    // character boundary.
    size_t best_blank = 0, best_char = 0;
    // The byte positions after each character, so that a cut never falls inside a UTF-8 sequence.
    std::vector<size_t> bounds;
    for (size_t i = 0, n = 0; i < text.size(); i += n) {
        utf8_next(text, i, &n);
        bounds.push_back(i + n);
    }
    // Widths grow with the prefix: a binary search over the boundaries.
    size_t lo = 0, hi = bounds.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (pdfd_text_width(d, font, size, text.substr(0, bounds[mid])) <= width)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo is now the number of characters that fit, and the boundary before it is the longest
    // fitting prefix.
    if (lo > 0) best_char = bounds[lo - 1];
    // If four characters of "ab cd" fit, the search back from 4 finds the blank and returns 3, the
    // blank included. For "abcde" it finds none and returns 4, or 0 with words_only.
    for (size_t k = best_char; k > 0; --k)
        if (text[k - 1] == ' ') {
            best_blank = k;
            break;
        }
    return best_blank > 0 ? best_blank : words_only ? 0 : best_char;
}

int pdfd_text_out(PdfDocument *d, HPDF_Font font, double size, const double *color, int32_t style_code, double x,
                  double y, const std::string &text, double char_space)
{
    if (!d) return 1;
    // c = 1 and s = 0 stand for unrotated text; y is turned from a distance below the top edge
    // into one above the bottom edge.
    return pdfd_text_show(d, font, size, color, style_code, 1, 0, x, d->page_height - y, text, char_space);
}

// Draws text along the direction with cosine c and sine s, from a point measured from the bottom
// of the page. Each font piece gets its own matrix, and the drawn length is added up in advance
// when given.
int pdfd_text_show(PdfDocument *d, HPDF_Font font, double size, const double *color, int32_t style_code, double c,
                   double s, double x, double y, const std::string &text, double char_space, double *advance)
{
    if (advance) *advance = 0;
    if (!d || !font) return 1;
    HPDF_Page p = d->page();
    if (!p) return 1;
    size = std::min(std::max(size, 0.0), 600.0);
    const auto R = [](double v) { return static_cast<HPDF_REAL>(v); };
    // Colours are written only when they differ from the page's present one, which keeps the page
    // content short.
    const HPDF_RGBColor now = HPDF_Page_GetRGBFill(p);
    if (now.r != R(color[0]) || now.g != R(color[1]) || now.b != R(color[2]))
        HPDF_Page_SetRGBFill(p, R(color[0]), R(color[1]), R(color[2]));
    // Only what the face itself lacks is emulated.
    const char *face = HPDF_Font_GetFontName(font);
    const std::string fname = face ? face : "";
    // The bits are those of pdfd_style_word, 1 bold and 2 italic, not the coding kept in
    // font_style.
    const bool bold = (style_code & 1) && fname.find("Bold") == std::string::npos;
    const bool italic = (style_code & 2) && fname.find("Italic") == std::string::npos &&
                        fname.find("Oblique") == std::string::npos;
    if (bold) {
        // Bold is imitated by stroking the outlines in the text's colour as well. The page keeps
        // this line width, so the line drawing functions compare the width before they draw.
        HPDF_Page_SetRGBStroke(p, R(color[0]), R(color[1]), R(color[2]));
        HPDF_Page_SetLineWidth(p, 0.4f);
    }
    if (HPDF_Page_BeginText(p)) return 1;
    if (char_space != 0) HPDF_Page_SetCharSpace(p, R(std::min(std::max(char_space, -30.0), 300.0)));
    if (bold) HPDF_Page_SetTextRenderingMode(p, HPDF_FILL_THEN_STROKE);
    // The slant of italic leans along the text's own direction.
    const double k = italic ? 0.2 : 0.0;
    double cx = x, cy = y;
    HPDF_STATUS st = HPDF_OK;
    for (const text_piece &piece : split_pieces(d, font, text)) {
        // After a first failure st blocks the remaining library calls, while the loop still adds
        // up the widths.
        if (HPDF_Page_GetCurrentFont(p) != piece.font || HPDF_Page_GetCurrentFontSize(p) != R(size))
            st = st ? st : HPDF_Page_SetFontAndSize(p, piece.font, R(size));
        // Horizontal text with slant gives (1, 0, 0.2, 1): each unit of height leans 0.2 to the
        // right. At a quarter turn, c = 0 and s = 1, it gives (0, 1, -1, 0.2), the same lean along
        // the turned line.
        st = st ? st : HPDF_Page_SetTextMatrix(p, R(c), R(s), R(k * c - s), R(k * s + c), R(cx), R(cy));
        st = st ? st : HPDF_Page_ShowText(p, piece.bytes.c_str());
        const double w = piece_width(piece, size, char_space);
        // The next piece starts where this one ends, moved along the text's direction.
        cx += c * w;
        cy += s * w;
        if (advance) *advance += w;
    }
    // Rendering mode and character spacing outlast the text object in PDF, so both are put back
    // for later text.
    if (bold) HPDF_Page_SetTextRenderingMode(p, HPDF_FILL);
    if (char_space != 0) HPDF_Page_SetCharSpace(p, 0);
    HPDF_Page_EndText(p);
    if (st) HPDF_ResetError(d->hdoc);
    return st ? 1 : 0;
}

// Draws a line between two points measured from the top of the page. A width of zero or less draws
// nothing and still succeeds.
int pdfd_draw_line_rgb(PdfDocument *d, double x1, double y1, double x2, double y2, const double *rgb, double width)
{
    HPDF_Page p = d ? d->page() : nullptr;
    if (!p) return 1;
    // Only the upper side is limited here.
    const auto c = [](double v) { return static_cast<HPDF_REAL>(std::min(v, PDFD_MAX_COORD)); };
    // A width of 1 strokes the thinnest line: the stroke is one less.
    if (width > 0) {
        const auto R = [](double v) { return static_cast<HPDF_REAL>(v); };
        if (HPDF_Page_GetLineWidth(p) != R(width - 1)) HPDF_Page_SetLineWidth(p, R(width - 1));
        const HPDF_RGBColor now = HPDF_Page_GetRGBStroke(p);
        if (now.r != R(rgb[0]) || now.g != R(rgb[1]) || now.b != R(rgb[2])) HPDF_Page_SetRGBStroke(p, R(rgb[0]), R(rgb[1]), R(rgb[2]));
        HPDF_Page_MoveTo(p, c(x1), c(d->page_height - y1));
        HPDF_Page_LineTo(p, c(x2), c(d->page_height - y2));
        if (HPDF_Page_Stroke(p)) {
            HPDF_ResetError(d->hdoc);
            return 1;
        }
    }
    return 0;
}

// x and y name the top left corner of the rectangle. Negative positions or sizes are refused. The
// page's fill colour stays at rgb afterwards; the text functions compare it before drawing.
int pdfd_fill_rect(PdfDocument *d, double x, double y, double w, double h, const double *rgb)
{
    HPDF_Page p = d ? d->page() : nullptr;
    if (!p || x < 0 || y < 0 || w < 0 || h < 0) return 1;
    const auto c = [](double v) { return static_cast<HPDF_REAL>(std::min(v, PDFD_MAX_COORD)); };
    HPDF_Page_SetRGBFill(p, static_cast<HPDF_REAL>(rgb[0]), static_cast<HPDF_REAL>(rgb[1]), static_cast<HPDF_REAL>(rgb[2]));
    // PDF wants the lower left corner: on a page 792 high, y = 72 and h = 20 give 792 - 72 - 20 =
    // 700.
    HPDF_Page_Rectangle(p, c(x), c(d->page_height - y - h), c(w), c(h));
    if (HPDF_Page_Fill(p)) {
        HPDF_ResetError(d->hdoc);
        return 1;
    }
    return 0;
}

HPDF_Image pdfd_load_image(PdfDocument *d, const std::string &file, double *w, double *h)
{
    if (!d) return nullptr;
    const size_t dot = file.rfind('.');
    // The extension, in any letter case, picks the loader; the content is not consulted for that
    // choice.
    const std::string ext = dot == std::string::npos ? "" : lower(file.substr(dot));
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg") return nullptr;
    // The library opens the file blocking: only a regular file is given to
    // it (a FIFO would wait for a writer).
    if (!plat_regular_readable(file.c_str())) return nullptr;
    // libharu gives a PNG to libpng with no way back from its errors: one
    // that libpng cannot decode whole is refused before it is loaded.
    if (ext == ".png" && !img_png_file_reads_whole(file)) return nullptr;
    HPDF_Image img = ext == ".png" ? HPDF_LoadPngImageFromFile(d->hdoc, file.c_str())
                                   : HPDF_LoadJpegImageFromFile(d->hdoc, file.c_str());
    if (!img) {
        HPDF_ResetError(d->hdoc);
        return nullptr;
    }
    // The sizes are in pixels; pdfd_add_image takes one pixel as one point when no size is asked
    // for.
    if (w) *w = HPDF_Image_GetWidth(img);
    if (h) *h = HPDF_Image_GetHeight(img);
    return img;
}

// An exact comparison: it holds only while the cursor stands at 36 on the only page.
// pdfd_add_image then starts at the present top margin instead of the cursor.
bool pdfd_at_document_start(const PdfDocument *d) { return d->cursor_y == 36 && d->page_count == 1; }

// Places an image at the cursor, shrunk to the printable area where needed, and moves the cursor
// below it. A negative w or h means not given.
int pdfd_add_image(int32_t slot, const std::string &file, double w, double h, const char *align)
{
    PdfDocument *d = pdfd_doc(slot, true);
    if (!d) return 1;
    const double W = d->page_width - d->margin_left - d->margin_right;
    const double H = d->page_height - d->margin_top - d->margin_bottom;
    int a;
    if (align) {
        const std::string s = lower(align);
        // Any word other than left and right centres the image.
        a = s == "left" ? 0 : s == "right" ? 1 : 2;
    } else {
        a = d->halign == 0 ? 0 : d->halign == 1 ? 1 : 2;
    }
    double y = pdfd_at_document_start(d) ? d->margin_top : d->cursor_y;
    double iw = 0, ih = 0;
    HPDF_Image img = pdfd_load_image(d, file, &iw, &ih);
    if (!img || iw <= 0 || ih <= 0) return 1;
    double width = w >= 0 ? w : iw;
    // With only the width given the proportions are kept: w = 200 for a 400 by 300 image gives 200
    // * 300 / 400 = 150. A height alone leaves the width at the image's own.
    double height = h >= 0 ? h : w >= 0 ? w * ih / iw : ih;
    if (width > W) {
        // From here on the image's own proportions count, even if both sides were given.
        height = W * ih / iw;
        width = W;
    }
    // An image that does not fit below the cursor goes to a new page; one
    // taller than the printable height is first scaled to it.
    if (height > d->page_height - d->margin_bottom - y) {
        if (height > H) {
            width = H * iw / ih;
            height = H;
        }
        // The image belongs to the document, not to a page, so it can still be drawn after the
        // page changes.
        if (pdfd_new_page(slot)) return 1;
        y = d->margin_top;
    }
    // Centring shares the free width: with a left margin of 36, W = 540 and width = 200, x is 36 +
    // 340 * 0.5 = 206.
    const double x = a == 0 ? d->margin_left : a == 1 ? d->page_width - d->margin_right - width : d->margin_left + (W - width) * 0.5;
    if (HPDF_Page_DrawImage(d->page(), img, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(d->page_height - y - height),
                            static_cast<HPDF_REAL>(width), static_cast<HPDF_REAL>(height))) {
        HPDF_ResetError(d->hdoc);
        return 1;
    }
    double end = y + height;
    // An image that reaches the bottom margin opens the next page at once, so the cursor is left
    // where text can go on.
    if (end >= d->page_height - d->margin_bottom) {
        if (pdfd_new_page(slot)) return 1;
        end = d->margin_top;
    }
    d->cursor_x = d->margin_left;
    d->cursor_y = end + d->line_advance;
    return 0;
}

bool pdfd_text_is_plain(const std::string &text) { return plain_ascii(text); }

// Writes many texts inside one text object, which takes fewer operators than a pdfd_text_show for
// each. Texts go to their fonts as they stand, without splitting or fallbacks, so each must
// already be in bytes its font takes.
int pdfd_text_batch(PdfDocument *d, const std::vector<pdfd_text_item> &items)
{
    HPDF_Page p = d ? d->page() : nullptr;
    if (!p) return 1;
    if (items.empty()) return 0;
    const auto R = [](double v) { return static_cast<HPDF_REAL>(v); };
    if (HPDF_Page_BeginText(p)) return 1;
    double px = 0, py = 0;
    HPDF_STATUS st = HPDF_OK;
    for (const pdfd_text_item &t : items) {
        const double size = std::min(std::max(t.size, 0.0), 600.0);
        if (HPDF_Page_GetCurrentFont(p) != t.font || HPDF_Page_GetCurrentFontSize(p) != R(size))
            st = st ? st : HPDF_Page_SetFontAndSize(p, t.font, R(size));
        const HPDF_RGBColor now = HPDF_Page_GetRGBFill(p);
        if (now.r != R(t.color[0]) || now.g != R(t.color[1]) || now.b != R(t.color[2]))
            st = st ? st : HPDF_Page_SetRGBFill(p, R(t.color[0]), R(t.color[1]), R(t.color[2]));
        const double x = std::min(t.x, PDFD_MAX_COORD), y = d->page_height - t.y;
        // The library moves relative to the previous position, hence the differences: from (100,
        // 700) to (100, 688) is a move by (0, -12).
        st = st ? st : HPDF_Page_MoveTextPos(p, R(x - px), R(y - py));
        px = x;
        py = y;
        st = st ? st : HPDF_Page_ShowText(p, t.text.c_str());
    }
    // Runs after a failure too, so that the page leaves text mode.
    HPDF_Page_EndText(p);
    if (st) HPDF_ResetError(d->hdoc);
    return st ? 1 : 0;
}

// Draws a set of lines with few strokes: touching segments are joined first, then all lines of one
// pen go into a single path. The caller's list is emptied, except when there is no page.
int pdfd_draw_segments(PdfDocument *d, std::vector<pdfd_segment> *segs)
{
    HPDF_Page p = d ? d->page() : nullptr;
    if (!p) return 1;
    auto &v = *segs;
    // Exact equality is meant: only segments with identical width and colour may share a stroke.
    const auto same_pen = [](const pdfd_segment &a, const pdfd_segment &b) {
        return a.width == b.width && a.rgb[0] == b.rgb[0] && a.rgb[1] == b.rgb[1] && a.rgb[2] == b.rgb[2];
    };
    // Join segments that continue one another: horizontal ones drawn one
    // after the other, vertical ones at the same x from row to row.
    std::vector<pdfd_segment> joined;
    joined.reserve(v.size());
    // Coordinates are compared exactly here, so vertical segments join only if one starts at
    // precisely the y where the other ended.
    std::map<std::pair<double, double>, size_t> open_vertical;  // (x, lower end) -> segment
    for (const pdfd_segment &s : v) {
        if (s.width <= 0) continue;
        bool merged = false;
        if (s.y1 == s.y2) {
            // Looks back over at most eight segments, which bounds the cost. A line from 10 to 50
            // followed by one from 50 to 90 at the same y becomes one from 10 to 90.
            for (auto it = joined.rbegin(); it != joined.rend() && it - joined.rbegin() < 8; ++it)
                if (it->y1 == it->y2 && it->y1 == s.y1 && same_pen(*it, s) && std::fabs(it->x2 - s.x1) < 1e-9) {
                    it->x2 = s.x2;
                    merged = true;
                    break;
                }
        } else if (s.x1 == s.x2 && s.y1 < s.y2) {
            auto it = open_vertical.find({s.x1, s.y1});
            if (it != open_vertical.end() && same_pen(joined[it->second], s)) {
                const size_t k = it->second;
                // The open end moves down, so its key must change: 50 to 70 joined with 70 to 90
                // is next found under 90.
                open_vertical.erase(it);
                joined[k].y2 = s.y2;
                open_vertical[{s.x1, s.y2}] = k;
                merged = true;
            } else {
                // This is the index the segment gets from the push_back below, so nothing may be
                // added to joined in between. Slanted and upward segments are not tracked and stay
                // single.
                open_vertical[{s.x1, s.y2}] = joined.size();
            }
        }
        if (!merged) joined.push_back(s);
    }
    v.clear();
    const auto R = [](double x) { return static_cast<HPDF_REAL>(std::min(x, PDFD_MAX_COORD)); };
    std::vector<bool> done(joined.size(), false);
    HPDF_STATUS st = HPDF_OK;
    for (size_t i = 0; i < joined.size(); ++i) {
        if (done[i]) continue;
        const pdfd_segment &pen = joined[i];
        // Pen settings come before the first MoveTo because libharu refuses them while a path is
        // open. The width is one less, as in pdfd_draw_line_rgb.
        if (HPDF_Page_GetLineWidth(p) != static_cast<HPDF_REAL>(pen.width - 1))
            st = st ? st : HPDF_Page_SetLineWidth(p, static_cast<HPDF_REAL>(pen.width - 1));
        const HPDF_RGBColor now = HPDF_Page_GetRGBStroke(p);
        if (now.r != static_cast<HPDF_REAL>(pen.rgb[0]) || now.g != static_cast<HPDF_REAL>(pen.rgb[1]) ||
            now.b != static_cast<HPDF_REAL>(pen.rgb[2]))
            st = st ? st
                    : HPDF_Page_SetRGBStroke(p, static_cast<HPDF_REAL>(pen.rgb[0]), static_cast<HPDF_REAL>(pen.rgb[1]),
                                             static_cast<HPDF_REAL>(pen.rgb[2]));
        // Later segments of the same pen are drawn now, ahead of other pens that stood between
        // them, so the order of the list is not kept across pens.
        for (size_t k = i; k < joined.size(); ++k) {
            if (done[k] || !same_pen(joined[k], pen)) continue;
            done[k] = true;
            st = st ? st : HPDF_Page_MoveTo(p, R(joined[k].x1), R(d->page_height - joined[k].y1));
            st = st ? st : HPDF_Page_LineTo(p, R(joined[k].x2), R(d->page_height - joined[k].y2));
        }
        st = st ? st : HPDF_Page_Stroke(p);
    }
    if (st) HPDF_ResetError(d->hdoc);
    return st ? 1 : 0;
}
