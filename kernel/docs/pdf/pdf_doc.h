// PDF documents over libharu: a table of 50 open documents, each with the
// layout state the library does not keep (page size, margins, the current
// font and its line metrics, colours, the writing cursor, fallback fonts),
// and the operations that create, save and close documents, add pages,
// choose fonts, and measure and draw text, lines, rectangles and images.
//
// Lengths are points; positions are measured from the page's top-left
// corner, y downwards, and turned into the library's bottom-up coordinates
// at each call. Colours are 0 to 1. Text is UTF-8. Truth-valued
// operations return 0 for success and 1 for failure and print nothing.
#pragma once
#include <hpdf.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr int PDFD_SLOTS = 50;
constexpr int PDFD_MAX_PAGES = 32767;
constexpr double PDFD_MAX_COORD = 14400.0;
constexpr size_t PDFD_NAME_MAX = 5287;   // font names and file paths

// A fallback font loaded into a document, with the code points it covers.
struct pdfd_fallback {
    std::string name;
    HPDF_Font font = nullptr;
    std::vector<int32_t> ranges;
};

struct PdfDocument {
    int32_t level = 0;
    HPDF_Doc hdoc = nullptr;
    std::vector<HPDF_Page> pages;
    int32_t cur_page = 0;
    int32_t page_count = 0;
    double page_width = 595.276;
    double page_height = 841.89;
    int32_t halign = 0;
    double bg_color[3] = {1, 1, 1};
    HPDF_Font font = nullptr;
    std::string font_name;
    double font_size = 12;
    int32_t font_style = 1;
    double text_color[3] = {0, 0, 0};
    double line_height = 13.872;
    double ascent = 8.616;
    double descent = 2.484;
    double line_gap = 2.772;
    double stroke_color[3] = {0, 0, 0};
    double line_width = 1;
    double fill_color[3] = {1, 1, 1};
    double cursor_x = 36, cursor_y = 36;
    double margin_top = 36, margin_left = 36, margin_bottom = 36, margin_right = 36;
    double line_spacing = 2;
    double line_advance = 15.872;
    int32_t style_code = 0;   // emulated style of the next text: 1 bold, 2 italic, 3 both
    bool system_fonts_scanned = false;
    // Whether characters that no font of the document shows are looked up
    // among the installed fonts (the graph and text translators can switch
    // it off).
    bool auto_fonts = true;
    // Whether the fonts handed out for such characters are recorded in the
    // program's list of fonts in use (pdf_fonts_used, shared by the PDF
    // translators) rather than in this document's fallback_names.
    bool program_fonts_in_use = false;
    std::string fallback_names;
    // A font tried after a text's own font and before the fallbacks (the
    // graph device's base font under a run of a font of its own); none
    // unless a caller sets it around its text calls.
    HPDF_Font second_font = nullptr;
    std::vector<pdfd_fallback> fallbacks;   // the newest last

    HPDF_Page page() const { return cur_page > 0 ? pages[static_cast<size_t>(cur_page - 1)] : nullptr; }
};

extern PdfDocument *pdfd_docs[PDFD_SLOTS];

// The document of a slot, or null for a slot outside 0-49, an empty slot
// or one without its library document; with need_page also null without a
// current page.
PdfDocument *pdfd_doc(int32_t slot, bool need_page = false);

int32_t pdfd_new();
// 0 written; 1 refused or failed; 2 the file cannot be opened for writing.
int pdfd_save(int32_t slot, const std::string &file);
int pdfd_close(int32_t slot);
int pdfd_close_all();
int pdfd_set_pagesize(int32_t slot, const std::string &name);
int pdfd_set_font(int32_t slot, const std::string &family, const char *style);
int pdfd_new_page(int32_t slot);
int pdfd_set_page_width(int32_t slot, double points);
int pdfd_set_page_height(int32_t slot, double points);
// Line height, ascent, descent magnitude and gap of a font at a size.
// One colour component 0 to 255 as the library's fraction; a value beyond
// either end is taken at that end (the library refuses fractions outside
// 0 to 1, and its refusal would stay with the document).
inline double pdfd_unit_rgb(int32_t c) { return (c < 0 ? 0 : c > 255 ? 255 : c) / 255.0; }
int pdfd_font_metrics(HPDF_Font font, double size, double *height, double *ascent, double *descent, double *gap);
// The style word's number: 0 Regular (also null), 1 Bold, 2 Italic,
// 3 Bold Italic; -1 for another word.
int pdfd_style_word(const char *style);
// Resolves a family and style into a font source (standard font name or
// file path), a resolved name, a kind (0 standard, 1 TrueType file, 2 face
// of a collection, 3 Type 1) and a face index.
int pdfd_resolve_font(const std::string &family, const char *style, std::string *source, std::string *name,
                      int32_t *kind, int32_t *face_index);
// The family of one of the 14 standard faces ("Times-Bold" gives
// "times"), which resolved with a style word gives that face of the family;
// empty for any other name.
std::string pdfd_standard_family(const std::string &face);
// Loads a resolved font into the document (null on failure).
HPDF_Font pdfd_load_resolved(PdfDocument *d, const std::string &source, const std::string &name, int32_t kind,
                             int32_t face_index);
HPDF_Font pdfd_load_font(int32_t slot, const std::string &family, const char *style);

// Text. A text is shown in a font with the characters that font lacks
// taken from the document's fallback fonts (loaded here as needed).
double pdfd_text_width(PdfDocument *d, HPDF_Font font, double size, const std::string &text);
// Bytes of text that fit in the width, breaking after a blank when one
// does; otherwise the longest prefix that fits, ending on a character
// boundary; 0 on failure or when nothing fits.
// With words_only a text without a blank that fits gives 0 (the caller
// ends its line before the text).
size_t pdfd_fit_text(PdfDocument *d, HPDF_Font font, double size, const std::string &text, double width,
                     bool words_only = false);
// Shows text at (x, y): y is the baseline from the page top. The style
// code emulates bold (fill then stroke, 0.4 point) and italic (slant 0.2).
int pdfd_text_out(PdfDocument *d, HPDF_Font font, double size, const double *color, int32_t style_code, double x,
                  double y, const std::string &text, double char_space = 0);
// Shows text with the text matrix (c, s, -s, c, x, y) in the page's current
// user space, the baseline starting at (x, y) and running along (c, s):
// fallback fonts and emulated styles as pdfd_text_out. The width shown is
// returned in *advance when given.
int pdfd_text_show(PdfDocument *d, HPDF_Font font, double size, const double *color, int32_t style_code, double c,
                   double s, double x, double y, const std::string &text, double char_space = 0,
                   double *advance = nullptr);
// A line of text that needs no fallback font nor emulated style, to be
// shown with others in one text object.
struct pdfd_text_item {
    HPDF_Font font;
    double size;
    double color[3];
    double x, y;   // baseline start from the page's top-left corner
    std::string text;
};
// Whether a text is printable ASCII only (every base font shows it).
bool pdfd_text_is_plain(const std::string &text);
int pdfd_text_batch(PdfDocument *d, const std::vector<pdfd_text_item> &items);
// Line segments drawn together: those of one width and colour share one
// path, and touching collinear ones are joined first.
struct pdfd_segment {
    double x1, y1, x2, y2, width;
    double rgb[3];
};
int pdfd_draw_segments(PdfDocument *d, std::vector<pdfd_segment> *segs);
int pdfd_draw_line_rgb(PdfDocument *d, double x1, double y1, double x2, double y2, const double *rgb, double width);
int pdfd_fill_rect(PdfDocument *d, double x, double y, double w, double h, const double *rgb);
// Loads a PNG or JPEG (by the extension), with its size in points.
HPDF_Image pdfd_load_image(PdfDocument *d, const std::string &file, double *w, double *h);
int pdfd_add_image(int32_t slot, const std::string &file, double w, double h, const char *align);
bool pdfd_at_document_start(const PdfDocument *d);
