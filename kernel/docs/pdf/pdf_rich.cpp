// Inline style tags, paragraph runs, and the line engine shared by
// paragraphs and rich-text cells.
#include "kernel/docs/pdf/pdf_rich.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/docs/pdf/pdf_doc.h"

namespace {

// strtol stops at the first character that is not part of a number and gives 0 without digits, so
// "12.5" reads as 12 and an empty value as 0.
int32_t read_int(const std::string &s)
{
    return static_cast<int32_t>(std::strtol(s.c_str(), nullptr, 10));
}

// The value of a key inside the tag: from the key's end to the next ",";
// empty without a "," after it. False when the key is absent.
bool key_value(const std::string &tag, const char *key, std::string *value)
{
    // The search runs over the whole tag, so keys may come in any order. "fs:" does not match
    // inside "fst:", because the "t" stands before the colon. An absent key leaves *value alone.
    const size_t k = tag.find(key);
    if (k == std::string::npos) return false;
    const size_t from = k + std::string(key).size();
    const size_t comma = tag.find(',', from);
    *value = comma == std::string::npos ? "" : tag.substr(from, comma - from);
    return true;
}

// Splits at the first two blanks: "255 128 0" has them at 3 and 7 and gives 255, 128 and 0.
// Missing parts become 0, so "255" alone is pure red and an empty value is black.
void read_rgb(const std::string &v, pdft_rgb *c)
{
    const size_t b1 = v.find(' ');
    const size_t b2 = b1 == std::string::npos ? std::string::npos : v.find(' ', b1 + 1);
    c->r = read_int(v.substr(0, b1));
    c->g = b1 == std::string::npos ? 0 : read_int(v.substr(b1 + 1, b2 == std::string::npos ? std::string::npos : b2 - b1 - 1));
    c->b = b2 == std::string::npos ? 0 : read_int(v.substr(b2 + 1));
}

// Bit 2 is bold and bit 4 italic. Both must be tested together first, or a style of 6 would come
// out as plain "Bold".
const char *style_word(int32_t bits)
{
    if ((bits & 6) == 6) return "Bold Italic";
    if (bits & 2) return "Bold";
    if (bits & 4) return "Italic";
    return "Regular";
}

// One negative component marks the whole colour as not given, and then all three parts come from
// the fallback; the two colours are never mixed.
void to_unit(const pdft_rgb &c, const double *fallback, double *out)
{
    if (c.r < 0 || c.g < 0 || c.b < 0) {
        for (int k = 0; k < 3; ++k) out[k] = fallback[k];
    } else {
        out[0] = pdfd_unit_rgb(c.r);
        out[1] = pdfd_unit_rgb(c.g);
        out[2] = pdfd_unit_rgb(c.b);
    }
}

// The 1 added to the divisor keeps it above zero. Callers compare with 0.001: heights 12.01 and 12
// give 0.0008 and count as equal, 12.1 and 12 give 0.008 and do not.
double reldif(double a, double b) { return std::fabs(a - b) / (std::fabs(b) + 1); }

constexpr double SMALL = 0.6667;

// Style bits 32 and 64 shrink only the glyphs: size 12 is measured and drawn at about 8. The run's
// line height still comes from the full size, so such a run does not make its line lower.
double run_size(const pdfd_rrun &r) { return r.style & (32 | 64) ? r.size * SMALL : r.size; }
// An image run carries the base font's line_height as well, so comparing heights through that
// field directly would ignore the image.
double run_height(const pdfd_rrun &r) { return r.kind == 2 ? r.image_height : r.line_height; }

}  // namespace

// For "<%fst:2,fs:14,>Hi" this sets style 2, size 14, kind -1 and text_start 15. It returns 0 even
// when the font cannot be resolved; callers have to look at kind for that.
int pdfd_parse_rich_text(const std::string &text, pdfd_tag *t)
{
    if (text.size() < 2 || text.compare(0, 2, "<%") != 0) return 1;
    const size_t close = text.find('>');
    // A tag that never closes is refused: there is no text after it.
    if (close == std::string::npos) return 1;
    const std::string tag = text.substr(0, close + 1);
    t->text_start = close + 1;
    // The reset tag returns before any key is read, so style, size and colours stay as the caller
    // set them.
    if (tag == "<%%>") {
        t->kind = -2;
        return 0;
    }
    std::string v;
    // The style has to be read before the font, because the resolver is asked for the face that
    // matches t->style.
    if (key_value(tag, "fst:", &v)) t->style = read_int(v);
    if (key_value(tag, "fs:", &v)) t->size = read_int(v);
    if (key_value(tag, "fc:", &v)) read_rgb(v, &t->color);
    if (key_value(tag, "bg:", &v)) read_rgb(v, &t->background);
    std::string family;
    if (key_value(tag, "fn:", &family) && !family.empty()) {
        if (pdfd_resolve_font(family, style_word(t->style), &t->source, &t->name, &t->kind, &t->face_index))
            t->kind = -3;
    } else {
        t->kind = -1;
    }
    return 0;
}

// Starts from a fresh tag, so a key the text does not carry leaves its default in the run; a size
// of 0 later means the paragraph's size in resolve_list. An empty text adds nothing and still
// succeeds.
int pdfd_paragraph_add_string(int32_t id, const std::string &text, bool keep_unresolved)
{
    if (id < 0 || id > 4999) return 1;
    if (text.empty()) return 0;
    pdfd_tag t;
    if (pdfd_parse_rich_text(text, &t)) return 1;
    if (t.kind == -3 && !keep_unresolved) return 1;
    pdft_run r;
    if (t.kind >= 0) {
        r.font_source = t.source;
        r.font_name = t.name;
    }
    r.font_kind = t.kind;
    r.face_index = t.face_index;
    r.font_size = t.size;
    r.style = t.style;
    r.color = t.color;
    r.background = t.background;
    r.text = text.substr(t.text_start);
    if (pdft_paragraph_add_run(id, r) < 0) return 1;
    // An unresolved font is reported even though the run has been added, so a result of 1 does not
    // prove that the paragraph is unchanged.
    return t.kind == -3 ? 1 : 0;
}

// Everything that can fail comes before the first assignment, so on a result of 1 the paragraph
// keeps its former font and style as a whole.
int pdfd_paragraph_set_font(int32_t id, const std::string &family, const char *style)
{
    if (id < 0 || id > 4999) return 1;
    const int st = pdfd_style_word(style);
    if (st < 0) return 1;
    std::string source, name;
    int32_t kind = 0, face = -1;
    if (pdfd_resolve_font(family, style ? style : "Regular", &source, &name, &kind, &face)) return 1;
    pdft_paragraph *p = pdft_paragraph_find(id);
    if (!p) return 1;
    p->font_source = source;
    p->font_name = name;
    p->font_kind = kind;
    p->face_index = face;
    // Moves the style word's bits 1 and 2 to the run style's bits 2 and 4: 3 becomes 7. A plain
    // style becomes 1, which pdfd_paragraph_resolve_runs reads as taking the document's style.
    p->style = 1 | (st & 1 ? 2 : 0) | (st & 2 ? 4 : 0);
    return 0;
}

namespace {

// The family whose bold and italic faces a run without a font of its own
// takes: for a standard face its family (its own name names no face to
// resolve with a style word), for a font from a file the family it was
// resolved from; empty for another font found under a standard name, whose
// runs keep that font with the style emulated.
std::string run_family(const std::string &name, int32_t kind)
{
    const std::string fam = pdfd_standard_family(name);
    if (!fam.empty()) return fam;
    return kind == 0 ? std::string() : name;
}

// Resolves runs over a base style.
int resolve_list(PdfDocument *d, const pdfd_rstyle &st, const std::string &base_name, const std::vector<pdft_run> &in,
                 bool images, std::vector<pdfd_rrun> *out)
{
    // Any font or image that cannot be loaded ends the work with 1 and leaves the list holding
    // only the runs before it, so callers must not lay it out after a failure.
    out->clear();
    out->reserve(in.size());
    for (const pdft_run &r : in) {
        pdfd_rrun x;
        x.text = r.text;
        x.breaks = r.line_breaks;
        if (r.is_image() && images) {
            double iw = 0, ih = 0;
            x.image = pdfd_load_image(d, r.text, &iw, &ih);
            if (!x.image || iw <= 0 || ih <= 0) return 1;
            x.kind = 2;
            const double W = d->page_width - d->margin_left - d->margin_right - st.left_indent - st.right_indent;
            const double H = d->page_height - d->margin_top - d->margin_bottom;
            // The width is limited first because the height is derived from it. An 800 by 400
            // image without sizes of its own, in a 500 wide area, becomes 500 wide and 400 * 500 /
            // 800 = 250 high. The lower limit of 1 keeps the size positive when margins and
            // indents use up the page.
            x.image_width = std::min(r.image_width > 0 ? r.image_width : iw, std::max(W, 1.0));
            x.image_height = std::min(r.image_height > 0 ? r.image_height : ih * x.image_width / iw, std::max(H, 1.0));
            x.font = st.font;
            x.size = st.size;
            pdfd_font_metrics(st.font, st.size, &x.line_height, &x.ascent, &x.descent, &x.gap);
            out->push_back(x);
            continue;
        }
        // A bold or italic run without its own font gets a real face of the base family. With an
        // empty base_name it falls to the next branch and keeps the base font, and draw_line
        // passes the style bits on with the text.
        if (r.font_kind == -1 && (r.style & 6) && !base_name.empty()) {
            std::string source, name;
            int32_t kind = 0, face = -1;
            if (pdfd_resolve_font(base_name, style_word(r.style), &source, &name, &kind, &face)) return 1;
            x.font = pdfd_load_resolved(d, source, name, kind, face);
            if (!x.font) return 1;
        } else if (r.font_kind < 0) {
            x.font = st.font;
        } else {
            x.font = pdfd_load_resolved(d, r.font_source, r.font_name, r.font_kind, r.face_index);
            if (!x.font) return 1;
        }
        // A size of 0 or less means inherited; either way the result is capped at 2500.
        x.size = std::min(r.font_size > 0 ? r.font_size : st.size, 2500.0);
        // Styles 0 and 1 add nothing and take the base style. Others are joined to it: a run of 4
        // over a base of 2 gives 6. A run can therefore add to the base style but not switch part
        // of it off.
        x.style = r.style == 1 || r.style == 0 ? st.style : r.style | st.style;
        to_unit(r.color, st.color, x.color);
        if (r.background.given()) {
            to_unit(r.background, st.bg, x.bg);
            x.has_bg = true;
        } else if (st.has_bg) {
            std::copy(st.bg, st.bg + 3, x.bg);
            x.has_bg = true;
        }
        pdfd_font_metrics(x.font, x.size, &x.line_height, &x.ascent, &x.descent, &x.gap);
        out->push_back(x);
    }
    return 0;
}

}  // namespace

// Settings are inherited in two steps: the paragraph's from the document here, then each run's
// from the paragraph in resolve_list. st must be complete, metrics included, before the runs are
// resolved over it.
int pdfd_paragraph_resolve_runs(int32_t slot, int32_t para, pdfd_rstyle *st, std::vector<pdfd_rrun> *runs)
{
    PdfDocument *d = pdfd_doc(slot, true);
    pdft_paragraph *p = para >= 0 && para <= 4999 ? pdft_paragraph_find(para) : nullptr;
    if (!d || !p) return 1;
    // The kind of -1 makes run_family hand back a name that is not a standard one as it is,
    // instead of an empty family.
    std::string base_name = run_family(d->font_name, -1);
    if (p->font_name.empty()) {
        st->font = d->font;
    } else {
        st->font = pdfd_load_resolved(d, p->font_source, p->font_name, p->font_kind, p->face_index);
        if (!st->font) return 1;
        base_name = run_family(p->font_name, p->font_kind);
    }
    st->size = p->font_size > 0 ? p->font_size : d->font_size;
    st->style = p->style == 1 ? d->font_style : p->style | d->font_style;
    to_unit(p->color, d->text_color, st->color);
    to_unit(p->background, d->bg_color, st->bg);
    // Only a background given on the paragraph itself is painted behind its runs; the document's
    // colour copied into st->bg does not turn painting on.
    st->has_bg = p->background.given();
    st->first_indent = p->first_indent;
    st->left_indent = p->left_indent;
    st->right_indent = p->right_indent;
    st->top_spacing = p->top_spacing;
    st->bottom_spacing = p->bottom_spacing;
    st->halign = p->halign < 0 ? d->halign : p->halign;
    st->valign = p->valign < 0 ? 8 : p->valign;
    pdfd_font_metrics(st->font, st->size, &st->line_height, &st->ascent, &st->descent, &st->gap);
    // Spacing below 2 means the document's. A larger one is capped so that a line with its spacing
    // still fits the page body: with a body of 700 and a line height of 15 it can be at most 685.
    st->line_spacing = p->line_spacing < 2 ? d->line_spacing
                                           : std::min(p->line_spacing, d->page_height - d->margin_top - d->margin_bottom - st->line_height);
    return resolve_list(d, *st, base_name, p->runs, true, runs);
}

// Works like the paragraph version with the cell as the middle level. Indents, outer spacing and
// background in st are not written, so they stay as the caller passed them.
int pdfd_cell_resolve_runs(int32_t slot, int32_t table, int32_t row, int32_t col, pdfd_rstyle *st,
                           std::vector<pdfd_rrun> *runs)
{
    PdfDocument *d = pdfd_doc(slot, true);
    pdft_table *t = table >= 0 ? pdft_table_find(table) : nullptr;
    pdft_cell *c = t ? t->at(row, col) : nullptr;
    if (!d || !c) return 1;
    std::string base_name = run_family(d->font_name, -1);
    if (c->font_name.empty()) {
        st->font = d->font;
    } else {
        st->font = pdfd_load_resolved(d, c->font_source, c->font_name, c->font_kind, c->face_index);
        if (!st->font) return 1;
        base_name = run_family(c->font_name, c->font_kind);
    }
    st->size = c->font_size > 0 ? c->font_size : d->font_size;
    st->style = c->font_style == 1 ? d->font_style : c->font_style | d->font_style;
    to_unit(c->color, d->text_color, st->color);
    st->halign = c->halign < 0 ? d->halign : c->halign;
    st->valign = 8;
    pdfd_font_metrics(st->font, st->size, &st->line_height, &st->ascent, &st->descent, &st->gap);
    st->line_spacing = d->line_spacing;
    if (st->line_spacing >= 2)
        st->line_spacing = std::min(st->line_spacing, d->page_height - d->margin_top - d->margin_bottom - st->line_height);
    return resolve_list(d, *st, base_name, c->runs, false, runs);
}

namespace {

// One fitted line.
struct line_fit {
    pdfd_pos end;        // one past the line's last byte (in run end.run)
    double width = 0;
    size_t tallest = 0;  // index of the tallest run
    // Characters without the trailing blanks, images not counted; draw_line spreads the free width
    // of a justified line over chars - 1 gaps.
    int32_t chars = 0;
};

// Counts UTF-8 characters by leaving out continuation bytes, whose top two bits are 10: "é" is the
// bytes C3 A9 and counts once.
int32_t count_chars(const std::string &s)
{
    int32_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Fits from a place into the width. Every line takes at least one
// character or one image, so laying out always advances.
line_fit fit_line(PdfDocument *d, const std::vector<pdfd_rrun> &runs, pdfd_pos from, double width, int32_t halign)
{
    // Runs are added one after another until one is cut, one carries a line break, the width is
    // used up or the list ends. from must lie inside the list, since runs[f.tallest] is read at
    // once.
    line_fit f;
    f.tallest = from.run;
    f.end = from;
    double left = width;
    bool first = true;
    for (size_t r = from.run; r < runs.size(); ++r) {
        const pdfd_rrun &x = runs[r];
        const size_t p = r == from.run ? from.byte : 0;
        // The tallest run so far on the line, kept for a run that does
        // not join it after all.
        const size_t before = f.tallest;
        if (run_height(x) > run_height(runs[f.tallest])) f.tallest = r;
        if (x.kind == 2) {
            // An image wider than what is left waits for the next line,
            // unless the line is still empty: then it stands alone.
            if (left < x.image_width && !first) {
                f.tallest = before;
                return f;
            }
            f.width += x.image_width;
            left -= x.image_width;
            // Byte 1 marks the image as placed; next_start tests for it, as an image has no text
            // length to compare with.
            f.end = {r, 1};
            first = false;
            if (x.breaks > 0 || left <= 0) return f;
            continue;
        }
        const std::string piece = x.text.substr(p);
        const double sz = run_size(x);
        // A later run that has no blank to break at goes to the next line
        // whole rather than being cut inside a word.
        size_t n = pdfd_fit_text(d, x.font, sz, piece, left, !first);
        if (n == 0 && first && !piece.empty()) {
            // Not even one character fits: take one anyway.
            size_t k = 1;
            while (k < piece.size() && (static_cast<unsigned char>(piece[k]) & 0xC0) == 0x80) ++k;
            // Taking whole characters only keeps a multi-byte one from being split between two
            // lines.
            n = k;
        }
        if (n < piece.size()) {
            if (n == 0) {
                f.tallest = before;
                return f;
            }
            std::string fitted = piece.substr(0, n);
            // The blanks are dropped from the measured text only. f.end still counts them, so they
            // belong to this line and do not open the next one.
            if (halign >= 3) {
                while (!fitted.empty() && fitted.back() == ' ') fitted.pop_back();
            } else if (!fitted.empty() && fitted.back() == ' ') {
                fitted.pop_back();
            }
            f.width += pdfd_text_width(d, x.font, sz, fitted);
            f.chars += count_chars(fitted);
            f.end = {r, p + n};
            return f;
        }
        // The last run ends the text: its trailing blanks (one, or all of
        // them when justifying) are not part of the width the line is
        // placed by.
        std::string shown = piece;
        if (r + 1 == runs.size()) {
            if (halign >= 3) {
                while (!shown.empty() && shown.back() == ' ') shown.pop_back();
            } else if (!shown.empty() && shown.back() == ' ') {
                shown.pop_back();
            }
        }
        const double w = pdfd_text_width(d, x.font, sz, shown);
        f.width += w;
        f.chars += count_chars(shown);
        f.end = {r, x.text.size()};
        // An empty run does not fill the line, so a run after it is still guaranteed its one
        // character or image.
        first = first && piece.empty();
        // A run's breaks come after its text, so the line ends here even with room left. An empty
        // run with a break thus makes a blank line of its own height.
        if (x.breaks > 0) return f;
        left -= w;
        // Neighbouring runs of different height are set 0.5 apart. draw_line advances by the same
        // amount, and both must change together or aligned lines shift.
        if (r + 1 < runs.size() && reldif(run_height(x), run_height(runs[r + 1])) > 0.001) {
            f.width += 0.5;
            left -= 0.5;
        }
        if (left <= 0) return f;
    }
    return f;
}

// The start of the next line after a fitted one, and the extra line
// breaks of the run the line ended with (beyond the first).
pdfd_pos next_start(const std::vector<pdfd_rrun> &runs, const line_fit &f, int32_t *extra_breaks, size_t *break_run)
{
    *extra_breaks = 0;
    const pdfd_rrun &x = runs[f.end.run];
    const bool run_done = x.kind == 2 ? f.end.byte > 0 : f.end.byte >= x.text.size();
    if (!run_done) {
        // Blanks at the line's end are not carried to the next line.
        size_t b = f.end.byte;
        while (b < x.text.size() && x.text[b] == ' ') ++b;
        // With "one two" cut after byte 3, the blank is passed over and the next line starts at
        // byte 4.
        if (b < x.text.size()) return {f.end.run, b};
        *extra_breaks = std::max(0, x.breaks - 1);
        *break_run = f.end.run;
        // Only blanks were left, so the run ends with this line and its breaks count now. Ending
        // the line uses up the first: 3 breaks leave 2 extra.
        return {f.end.run + 1, 0};
    }
    *extra_breaks = std::max(0, x.breaks - 1);
    *break_run = f.end.run;
    return {f.end.run + 1, 0};
}

bool at_end(const std::vector<pdfd_rrun> &runs, pdfd_pos p) { return p.run >= runs.size(); }

double line_box_height(const pdfd_rstyle &st, const std::vector<pdfd_rrun> &runs, const line_fit &f)
{
    return st.line_spacing + run_height(runs[f.tallest]);
}

// Draws one fitted line from `from` between left and right, top and
// bottom (bottom = top + line height).
int draw_line(PdfDocument *d, const pdfd_rstyle &st, const std::vector<pdfd_rrun> &runs, pdfd_pos from,
              const line_fit &f, double left, double top, double right, double bottom, int32_t halign, bool last_line,
              bool cell_shift)
{
    if (left > right) return 1;
    const double h = bottom - top;
    const pdfd_rrun &tall = runs[f.tallest];
    // The line spacing is the lowest part of the box. With top 100, a tallest run of 14, spacing 2
    // and descent 3, bottom is 116, gap 2 and the baseline 116 - 2 - 3 = 111.
    const double gap = h - run_height(tall);
    const double free = right - left - f.width;
    // 1 aligns right and 2 centres; other values start at the left, where 3 and 4 then stretch the
    // line.
    double x = halign == 1 ? left + free : halign == 2 ? left + free / 2 : left;
    double cs = 0;
    // 4 stretches every line, 3 all but the last. The test for more than one character also keeps
    // the division below from dividing by zero.
    const bool justify = (halign == 4 || (halign == 3 && !last_line)) && f.chars > 1;
    // 30 of free width over 11 characters gives 3 in each of the 10 gaps.
    if (justify) cs = free / (f.chars - 1);
    // Moving by half the gap puts the line spacing evenly above and below the text instead of
    // wholly below it.
    const double shift = cell_shift ? gap / 2 : 0;
    const double base = bottom - gap - (tall.kind == 2 ? 0 : tall.descent);
    const double black[3] = {0, 0, 0};
    for (size_t r = from.run; r <= f.end.run && r < runs.size(); ++r) {
        const pdfd_rrun &x1 = runs[r];
        if (x1.kind == 2) {
            double ib = bottom - gap + shift;
            // An image lower than the tallest run goes to the top for 5, to the middle for 2 and
            // onto the text baseline for 8; otherwise it stays at the bottom. For 2, a 20 high
            // image in a line of 40 is raised by 10.
            if (x1.image_height < run_height(tall)) {
                if (st.valign == 5) ib = top + x1.image_height;
                else if (st.valign == 2) ib -= (h - gap - x1.image_height) / 2;
                else if (st.valign == 8) ib -= tall.descent;
            }
            // Layout measures y downwards from the page top, PDF upwards from the bottom, so the
            // image's lower edge is turned round here.
            if (HPDF_Page_DrawImage(d->page(), x1.image, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(d->page_height - ib),
                                    static_cast<HPDF_REAL>(x1.image_width), static_cast<HPDF_REAL>(x1.image_height))) {
                // libHaru keeps an error on the document until it is reset, and later calls would
                // go on failing because of it.
                HPDF_ResetError(d->hdoc);
                return 1;
            }
            x += x1.image_width;
            continue;
        }
        const size_t b0 = r == from.run ? from.byte : 0;
        const size_t b1 = r == f.end.run ? f.end.byte : x1.text.size();
        std::string piece = b1 > b0 ? x1.text.substr(b0, b1 - b0) : "";
        // Only the line's last piece loses blanks, by the same rule as in fit_line, so that what
        // is drawn matches the width the line was placed by.
        if (r == f.end.run) {
            if (justify || halign >= 3) {
                while (!piece.empty() && piece.back() == ' ') piece.pop_back();
            } else if (!piece.empty() && piece.back() == ' ') {
                piece.pop_back();
            }
        }
        const double sz = run_size(x1);
        double y = base;
        // A run lower than the line's tallest (an image's height counting
        // for an image) is placed by the vertical alignment.
        if (x1.line_height < run_height(tall)) {
            if (st.valign == 5) y = top + x1.line_height - x1.gap;
            else if (st.valign == 2) y = (bottom - gap - x1.descent) - (h - gap - x1.line_height) / 2;
            else if (st.valign != 8) y = bottom - gap - x1.descent;
        }
        // Bit 64 raises the run by a third of its line height, 5 for a height of 15, as y grows
        // downwards. Bit 32 leaves the small text on its baseline.
        if (x1.style & 64) y -= (x1.line_height * SMALL) / 2;
        double w = pdfd_text_width(d, x1.font, sz, piece) + (justify ? cs * count_chars(piece) : 0);
        // No gap follows the line's last character, so one share of the spacing is taken back and
        // the background and rules end with the text.
        if (justify && r == f.end.run) w -= cs;
        if (r < f.end.run && reldif(run_height(x1), run_height(runs[r + 1])) > 0.001) w += 0.5;
        // The background goes down before the text and the rules, or it would cover them. It fills
        // the height of the whole line box, not just of this run.
        if (x1.has_bg && w > 0) pdfd_fill_rect(d, x, top + shift, w, h, x1.bg);
        // Style bits 2 and 4 become 1 and 2 for the text call, so bold italic, 6, is passed as 3.
        const int32_t code = ((x1.style & 2) ? 1 : 0) | ((x1.style & 4) ? 2 : 0);
        if (!piece.empty() && pdfd_text_out(d, x1.font, sz, x1.color, code, x, y + shift, piece, justify ? cs : 0)) return 1;
        // The underline runs through the middle of the line spacing, below the text, and is black
        // whatever the run's colour.
        if (x1.style & 8) pdfd_draw_line_rgb(d, x, bottom - gap / 2, x + w, bottom - gap / 2, black, 1);
        if (x1.style & 16) {
            // The strike line lies halfway up the part above the baseline: (15 - 1 - 3) / 2 = 5.5
            // for line height 15, gap 1 and descent 3. For bits 32 and 64 it is lowered in step
            // with the smaller glyphs.
            const double m = (x1.line_height - x1.gap - x1.descent) / 2 * (x1.style & 96 ? SMALL : 1);
            pdfd_draw_line_rgb(d, x, y + shift - m, x + w, y + shift - m, black, 1);
        }
        x += w;
    }
    return 0;
}

}  // namespace

// Walks the lines with the same fitting steps as pdfd_runs_draw_box, so for equal width and
// alignment the height agrees with what is drawn there. A change to one loop has to be made in the
// other.
double pdfd_runs_height(int32_t slot, const pdfd_rstyle &st, const std::vector<pdfd_rrun> &runs, double width,
                        int32_t halign)
{
    PdfDocument *d = pdfd_doc(slot, true);
    if (!d || runs.empty()) return 0;
    double h = 0;
    pdfd_pos p;
    while (!at_end(runs, p)) {
        const line_fit f = fit_line(d, runs, p, width, halign);
        h += line_box_height(st, runs, f);
        int32_t extra = 0;
        size_t br = 0;
        p = next_start(runs, f, &extra, &br);
        // Each extra break adds an empty line in the height of the run's font, or the base font's
        // after an image. A run with 3 breaks, height 14 and spacing 2 adds 2 * 16 = 32.
        h += extra * (st.line_spacing + (runs[br].kind == 2 ? st.line_height : runs[br].line_height));
    }
    return h;
}

double pdfd_runs_first_line_height(int32_t slot, const pdfd_rstyle &st, const std::vector<pdfd_rrun> &runs,
                                   double width, int32_t halign)
{
    PdfDocument *d = pdfd_doc(slot, true);
    if (!d || runs.empty()) return 0;
    return line_box_height(st, runs, fit_line(d, runs, pdfd_pos{}, width, halign));
}

int pdfd_runs_draw_box(int32_t slot, const pdfd_rstyle &st, const std::vector<pdfd_rrun> &runs, double left,
                       double top, double right, double bottom, int32_t halign, pdfd_pos start, pdfd_pos *stop,
                       double *used, bool *done, bool cell_shift, bool force_first)
{
    PdfDocument *d = pdfd_doc(slot, true);
    if (!d) return 1;
    *used = 0;
    *stop = start;
    *done = at_end(runs, start);
    double room = bottom - top, y = top;
    pdfd_pos p = start;
    while (!at_end(runs, p)) {
        const line_fit f = fit_line(d, runs, p, right - left, halign);
        const double lh = line_box_height(st, runs, f);
        // The 0.01 absorbs rounding when a box was sized from the measured height. force_first
        // covers only the line at start; any later line that does not fit still stops the drawing.
        if (lh > room + 0.01 && !(force_first && p.run == start.run && p.byte == start.byte)) {
            *stop = p;
            // Running out of room is not an error: *done stays false and *stop is the place to
            // pass as start for the next box.
            return 0;
        }
        int32_t extra = 0;
        size_t br = 0;
        const pdfd_pos next = next_start(runs, f, &extra, &br);
        if (draw_line(d, st, runs, p, f, left, y, right, y + lh, halign, at_end(runs, next), cell_shift)) return 1;
        y += lh;
        room -= lh;
        *used += lh;
        const double eb = extra * (st.line_spacing + (runs[br].kind == 2 ? st.line_height : runs[br].line_height));
        y += eb;
        // Extra breaks are not checked against the room. They may push it below zero, and then the
        // next line, if there is one, stops at the test above.
        room -= eb;
        *used += eb;
        p = next;
        *stop = p;
    }
    *done = true;
    return 0;
}

int pdfd_add_paragraph(int32_t slot, int32_t para)
{
    PdfDocument *d = pdfd_doc(slot, true);
    if (!d || para < 0 || para > 4999) return 1;
    pdft_paragraph *p = pdft_paragraph_find(para);
    // A missing or empty paragraph counts as success, and neither the cursor nor the page changes.
    if (!p || p->runs.empty()) return 0;
    pdfd_rstyle st;
    std::vector<pdfd_rrun> runs;
    if (pdfd_paragraph_resolve_runs(slot, para, &st, &runs)) return 1;
    const double W = d->page_width - d->margin_left - d->margin_right;
    const double H = d->page_height - d->margin_top - d->margin_bottom;
    double li = std::min(st.left_indent, W), ri = std::min(st.right_indent, W), fi = std::min(st.first_indent, W);
    // When the indents leave no width, the right one is given up first, then the first-line one.
    // With W 400, left 300, right 150 and first 120, 450 drops the right and 420 then drops the
    // first.
    if (li + ri >= W) ri = 0;
    if (li + fi + ri >= W) fi = 0;
    const double top_sp = std::min(st.top_spacing, H), bottom_sp = std::min(st.bottom_spacing, H);
    const double page_end = [&] { return d->page_height - d->margin_bottom; }();
    double y;
    // At the document's start the top spacing is left out and text begins right at the margin.
    if (pdfd_at_document_start(d)) {
        y = d->margin_top;
    } else {
        y = d->cursor_y + top_sp;
        if (y > d->page_height - d->margin_bottom) {
            // The part of the top spacing that did not fit goes on.
            const double excess = y - (d->page_height - d->margin_bottom);
            if (pdfd_new_page(slot)) return 1;
            // If the spacing ends 20 below the page body, the text starts 20 below the top margin
            // of the new page.
            y = d->margin_top + std::min(excess, H);
        }
    }
    (void)page_end;
    pdfd_pos pos;
    bool first = true;
    double x = d->margin_left + li;
    while (!at_end(runs, pos)) {
        // Only the first line gets the first-line indent. The width is computed from x, so the
        // right edge stays the same for every line.
        x = d->margin_left + li + (first ? fi : 0);
        const double width = d->page_width - x - ri - d->margin_right;
        const line_fit f = fit_line(d, runs, pos, width, st.halign);
        const double lh = line_box_height(st, runs, f);
        // The fit is tested once per line, so a line taller than the whole page body is drawn on
        // the new page instead of asking for pages without end.
        if (y > d->page_height - d->margin_bottom - lh) {
            if (pdfd_new_page(slot)) return 1;
            y = d->margin_top;
        }
        int32_t extra = 0;
        size_t br = 0;
        const pdfd_pos next = next_start(runs, f, &extra, &br);
        if (draw_line(d, st, runs, pos, f, x, y, x + width, y + lh, st.halign, at_end(runs, next), false)) return 1;
        // Extra breaks may carry y past the page body; the next line's test then opens a new page.
        y += lh + extra * (st.line_spacing + (runs[br].kind == 2 ? st.line_height : runs[br].line_height));
        pos = next;
        first = false;
    }
    // Bottom spacing that does not fit opens a new page and goes on there, so the next paragraph
    // starts below what was left of it.
    if (bottom_sp != 0) {
        y += bottom_sp;
        if (y > d->page_height - d->margin_bottom) {
            const double excess = y - (d->page_height - d->margin_bottom);
            if (pdfd_new_page(slot)) return 1;
            y = d->margin_top + std::min(excess, H);
        }
    }
    // The cursor ends at the left edge of the last line and below the bottom spacing, where the
    // next paragraph adds its own top spacing.
    d->cursor_x = x;
    d->cursor_y = y;
    return 0;
}
