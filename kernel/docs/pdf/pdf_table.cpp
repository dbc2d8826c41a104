// Table setters of the document layer and the table layout.
#include "kernel/docs/pdf/pdf_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/docs/pdf/pdf_doc.h"
#include "kernel/docs/pdf/pdf_rich.h"
#include "kernel/docs/pdf/pdf_store.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/output/text/numfmt.h"
#include "platform/fs.h"

namespace {

std::string lower(std::string s)
{
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

pdft_cell *cell1(int32_t id, int32_t row, int32_t col)
{
    if (id < 0 || id > 499) return nullptr;
    pdft_table *t = pdft_table_find(id);
    return t ? t->at(row - 1, col - 1) : nullptr;
}

bool text_kind(const pdft_cell &c) { return c.kind == PDFT_PLAIN || c.kind == PDFT_RICH; }

double reldif(double a, double b) { return std::fabs(a - b) / (std::fabs(b) + 1); }

}  // namespace

int32_t pdfd_table_fill(int32_t id, int32_t rows, int32_t cols, int32_t *out_rows, int32_t *out_cols)
{
    if (rows < 1 || rows > 65535) return -2;
    if (cols < 1 || cols > 50) return -3;
    if (id < 0) {
        const int32_t nid = pdft_table_new(rows, cols);
        if (nid == -4) return -4;
        if (nid < 0) return -1;
        if (nid >= 500) {
            pdft_table_release(nid, 0);
            return -1;
        }
        return nid;
    }
    pdft_table *t = id <= 499 ? pdft_table_find(id) : nullptr;
    if (!t) return -1;
    const int32_t nr = std::max(rows, t->rows), nc = std::max(cols, t->cols);
    *out_rows = nr;
    *out_cols = nc;
    if (nr > 65535) return -2;
    if (nc > 50) return -3;
    if (nr == t->rows && nc == t->cols) return id;
    const int32_t r = pdft_table_extend(id, static_cast<int64_t>(nr) * nc - static_cast<int64_t>(t->rows) * t->cols,
                                        nr - t->rows, nc - t->cols);
    return r == -4 ? -4 : r < 0 ? -1 : id;
}

int pdfd_table_set_colwidths(int32_t id, int32_t n, const double *w)
{
    pdft_table *t = id >= 0 && id <= 499 ? pdft_table_find(id) : nullptr;
    if (!t || n != t->cols) return 1;
    double s = 0;
    for (int32_t i = 0; i < n; ++i) s += w[i];
    if (!(s < MATH_MISSING) || std::isnan(s) || std::fabs(s - 1) / 2 > 0.001) return 1;
    t->col_widths.assign(w, w + n);
    return 0;
}

int pdfd_table_set_cell_string(int32_t id, int32_t row, int32_t col, const std::string &text, bool append, int32_t markup)
{
    if (id < 0 || id > 499) return 1;
    if (!pdft_table_find(id)) return 1;
    if (markup == 0) {
        pdft_run r;
        r.text = text;
        return pdft_cell_add_run(id, row, col, false, r, append) ? 1 : 0;
    }
    if (text.empty()) return 0;
    pdfd_tag t;
    t.color = pdft_rgb{};
    if (pdfd_parse_rich_text(text, &t)) return 1;
    if (markup != 1) {
        if (t.style == 0) return 0;
        return pdft_cell_set_style_bits(id, row - 1, col - 1, t.style);
    }
    pdft_run r;
    const bool font = t.kind >= 0;
    if (font) {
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
    const bool formatted = font || t.size != 0 || t.color.given() || t.style != 0 || t.background.given();
    if (pdft_cell_add_run(id, row, col, formatted, r, append)) return 1;
    return t.kind == -3 ? 1 : 0;
}

int pdfd_table_set_cell_image(int32_t id, int32_t row, int32_t col, const std::string &file)
{
    if (id < 0 || id > 499) return 1;
    const size_t dot = file.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : lower(file.substr(dot));
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg") return 1;
    // Only a regular file, opened without waiting, is taken as a picture.
    if (!plat_regular_readable(file.c_str())) return 1;
    return pdft_cell_set_image(id, row, col, file);
}

int pdfd_table_set_cell_font(int32_t id, int32_t row, int32_t col, const std::string &font, const char *style)
{
    const int st = pdfd_style_word(style);
    if (id < 0 || id > 499 || st < 0) return 1;
    std::string source, name;
    int32_t kind = 0, face = -1;
    if (pdfd_resolve_font(font, style ? style : "Regular", &source, &name, &kind, &face)) return 1;
    pdft_cell *c = cell1(id, row, col);
    if (!c) return 1;
    c->font_source = source;
    c->font_name = name;
    c->font_kind = kind;
    c->face_index = face;
    c->font_style = 1 | (st & 1 ? 2 : 0) | (st & 2 ? 4 : 0);
    return 0;
}

int pdfd_table_set_cell_nformat(int32_t id, int32_t row, int32_t col, const std::string &format)
{
    if (id < 0 || id > 499) return 1;
    pdft_cell *c = cell1(id, row, col);
    if (!c || c->runs.size() != 1 || !text_kind(*c)) return 0;
    std::string t = c->runs[0].text;
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return 0;
    t = t.substr(a, t.find_last_not_of(' ') - a + 1);
    // A number as the command language reads one ("1d3" too, "0x10" not),
    // and "." as missing.
    double x;
    if (t == ".") {
        x = MATH_MISSING;
    } else if (num_text_to_double_opt(t.c_str(), &x, false) || !std::isfinite(x) || !(x < MATH_MISSING)) {
        return 0;
    }
    char buf[DISPLAY_BUFFER_SIZE];
    dfmt_number_to(buf, format.c_str(), x);
    c->runs[0].text = buf;
    return 0;
}

int pdfd_table_set_cell_textcaps(int32_t id, int32_t row, int32_t col)
{
    if (id < 0 || id > 499) return 1;
    pdft_cell *c = cell1(id, row, col);
    if (!c || !text_kind(*c)) return 0;
    for (pdft_run &r : c->runs) {
        if (r.text.empty()) continue;
        int32_t len = -1;
        char *out = uni_case_map(r.text.data(), static_cast<int32_t>(r.text.size()), "", &len, 1);
        if (!out || len < 0) {
            delete[] out;
            return 1;
        }
        r.text.assign(out, static_cast<size_t>(len));
        delete[] out;
    }
    return 0;
}

namespace {

// Whether table a is reached from table b through the tables its cells
// hold, and theirs. The cells are what the layout follows: a parent link
// can be stale (a held table released and its id handed out again), the
// cells cannot. Each table is visited once, so a damaged graph cannot loop.
bool held_below(int32_t b, int32_t a)
{
    std::vector<int32_t> todo{b};
    std::vector<int32_t> seen;
    while (!todo.empty()) {
        const int32_t id = todo.back();
        todo.pop_back();
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        const pdft_table *t = pdft_table_find(id);
        if (!t) continue;
        for (const pdft_cell &c : t->cells) {
            if (c.kind != PDFT_TABLE) continue;
            if (c.nested == a) return true;
            todo.push_back(c.nested);
        }
    }
    return false;
}

}  // namespace

bool pdfd_table_is_ancestor(int32_t a, int32_t b)
{
    if (a == b) return true;
    // Bounded by the number of tables, so a damaged chain cannot loop.
    int32_t up = a;
    for (size_t steps = 0; steps <= pdft_tables.size() + 1; ++steps) {
        if (up == b) return true;
        pdft_table *t = pdft_table_find(up);
        if (!t || t->parent < 0) break;
        up = t->parent;
    }
    return held_below(b, a);
}

// ---------------------------------------------------------------- layout

namespace {

struct layout {
    int32_t slot;
    PdfDocument *d;
    // While a row part is drawn: its border segments and plain texts,
    // drawn together at the part's end.
    std::vector<pdfd_segment> *segs = nullptr;
    std::vector<pdfd_text_item> *texts = nullptr;
};

// Draws what the page collected: border segments (joined across rows)
// and plain texts in one text object. Called before every new page and at
// the table's end.
int flush_page(layout &L)
{
    if (!L.segs) return 0;
    const int a = pdfd_draw_segments(L.d, L.segs);
    const int b = pdfd_text_batch(L.d, *L.texts);
    L.segs->clear();
    L.texts->clear();
    return a || b;
}

int new_page(layout &L)
{
    if (flush_page(L)) return 1;
    return pdfd_new_page(L.slot);
}

double spanned_width(const pdft_table &t, int32_t c, int32_t span)
{
    double w = 0;
    for (int32_t k = c; k < c + std::max(span, 1) && k < t.cols; ++k) w += t.col_widths[static_cast<size_t>(k)];
    return w * t.width;
}

double col_x(const pdft_table &t, int32_t c)
{
    double w = 0;
    for (int32_t k = 0; k < c; ++k) w += t.col_widths[static_cast<size_t>(k)];
    return t.x_offset + w * t.width;
}

double content_width(const pdft_table &t, const pdft_cell &c, int32_t col)
{
    const double sw = spanned_width(t, col, c.colspan);
    const double cw = sw - c.margin_left - c.margin_right;
    return cw > 0 ? cw : sw;
}

// The plain-text style of a cell.
int cell_style(layout &L, const pdft_cell &c, HPDF_Font *font, double *size, int32_t *code, double *color,
               double *lh, double *desc)
{
    PdfDocument *d = L.d;
    if (c.font_name.empty()) {
        *font = d->font;
    } else {
        *font = pdfd_load_resolved(d, c.font_source, c.font_name, c.font_kind, c.face_index);
        if (!*font) return 1;
    }
    *size = c.font_size > 0 ? c.font_size : d->font_size;
    const int32_t style = c.font_style == 1 ? d->font_style : c.font_style | d->font_style;
    *code = ((style & 2) ? 1 : 0) | ((style & 4) ? 2 : 0);
    if (c.color.r < 0 || c.color.g < 0 || c.color.b < 0) {
        for (int k = 0; k < 3; ++k) color[k] = d->text_color[k];
    } else {
        color[0] = pdfd_unit_rgb(c.color.r);
        color[1] = pdfd_unit_rgb(c.color.g);
        color[2] = pdfd_unit_rgb(c.color.b);
    }
    double gap = 0, asc = 0;
    pdfd_font_metrics(*font, *size, lh, &asc, desc, &gap);
    return 0;
}

// Lines of a plain text in a width (at least one byte per line).
int32_t text_lines(layout &L, HPDF_Font f, double size, const std::string &text, double width)
{
    int32_t lines = 0;
    for (size_t p = 0; p < text.size();) {
        size_t n = pdfd_fit_text(L.d, f, size, text.substr(p), width + 0.01);
        if (n == 0) {
            n = 1;
            while (p + n < text.size() && (static_cast<unsigned char>(text[p + n]) & 0xC0) == 0x80) ++n;
        }
        p += n;
        ++lines;
    }
    return lines;
}

int measure_table(layout &L, int32_t id);

// What one cell needs (content height), its first line, and its image's
// drawn size. Returns 1 on failure.
int measure_cell(layout &L, pdft_table &t, int32_t r, int32_t c, double *need, double *first_line)
{
    pdft_cell &x = *t.at(r, c);
    PdfDocument *d = L.d;
    const double cw = content_width(t, x, c);
    const double margins = x.margin_top + x.margin_bottom;
    x.layout_done = 0;
    x.drawn_chars = 0;
    x.resume_run = 1;
    x.resume_pos = 0;
    *need = 0;
    *first_line = 0;
    switch (x.kind) {
    case PDFT_IMAGE: {
        if (x.runs.empty()) return 1;
        double w = 0, h = 0;
        if (!pdfd_load_image(d, x.runs[0].text, &w, &h) || w <= 0 || h <= 0) return 1;
        const double H = d->page_height - d->margin_top - d->margin_bottom;
        double iw = w, ih = h;
        if (w > cw) {
            iw = cw;
            ih = std::min(cw * h / w, H);
        } else if (h > H) {
            ih = H;
            iw = H * w / h;
        }
        x.runs[0].image_width = iw;
        x.runs[0].image_height = ih;
        x.height = ih;
        *need = ih + margins;
        return 0;
    }
    case PDFT_TABLE: {
        pdft_table *n = pdft_table_find(x.nested);
        if (!n) return 1;
        const double wp = n->width_fraction > 0 ? n->width_fraction : 1.0;
        const double w = (spanned_width(t, c, x.colspan) - x.margin_left - x.margin_right) * wp;
        if (w > 0) n->width = w;
        if (measure_table(L, x.nested)) return 1;
        x.height = n->height;
        *need = n->height + margins;
        *first_line = n->row_records.empty() ? 0 : n->row_records[0].split;
        return 0;
    }
    case PDFT_PARAGRAPH:
    case PDFT_RICH: {
        pdfd_rstyle st;
        std::vector<pdfd_rrun> runs;
        int rc = 0;
        if (x.kind == PDFT_PARAGRAPH) {
            if (!pdft_paragraph_find(x.nested)) return 0;
            rc = pdfd_paragraph_resolve_runs(L.slot, x.nested, &st, &runs);
        } else {
            int32_t tid = -1;
            for (auto &[k, v] : pdft_tables)
                if (&v == &t) tid = k;
            rc = pdfd_cell_resolve_runs(L.slot, tid, r, c, &st, &runs);
        }
        if (rc) return 1;
        const int32_t ha = x.halign;
        x.height = pdfd_runs_height(L.slot, st, runs, cw, ha);
        *need = x.height + margins;
        // The first line as it is laid out in the cell's own column.
        if (!runs.empty()) {
            const double col = spanned_width(t, c, 1);
            const double in = col - x.margin_left - x.margin_right;
            *first_line = pdfd_runs_first_line_height(L.slot, st, runs, in > 0 ? in : col, ha) + margins;
        }
        return 0;
    }
    default: {
        HPDF_Font f;
        double size, lh, desc, color[3];
        int32_t code;
        if (cell_style(L, x, &f, &size, &code, color, &lh, &desc)) return 1;
        const std::string &text = x.runs.empty() ? std::string() : x.runs[0].text;
        const double line = lh + d->line_spacing;
        *first_line = line + margins;
        if (text.empty()) {
            // An empty row still gets one line.
            if (c + std::max(x.colspan, 1) >= t.cols && t.row_records[static_cast<size_t>(r)].natural == 0) *need = line + margins;
            x.height = 0;
            return 0;
        }
        x.height = text_lines(L, f, size, text, cw) * line;
        *need = x.height + margins;
        return 0;
    }
    }
}

int measure_table(layout &L, int32_t id)
{
    pdft_table *t = pdft_table_find(id);
    if (!t || t->rows <= 0 || t->cols <= 0) return 1;
    t->layout_part = 0;
    t->height = 0;
    const double body = L.d->page_height - L.d->margin_top - L.d->margin_bottom;
    for (pdft_row &row : t->row_records) row.natural = row.remaining = row.split = 0;
    for (int32_t r = 0; r < t->rows; ++r) {
        double split = -1;
        for (int32_t c = 0; c < t->cols; ++c) {
            pdft_cell &x = *t->at(r, c);
            double need = 0, first = 0;
            if (measure_cell(L, *t, r, c, &need, &first)) return 1;
            t = pdft_table_find(id);  // nested measuring may not move it, but stay safe
            if (x.rowspan != 0 && need > t->row_records[static_cast<size_t>(r)].natural) {
                t->height += need - t->row_records[static_cast<size_t>(r)].natural;
                t->row_records[static_cast<size_t>(r)].natural = need;
                t->row_records[static_cast<size_t>(r)].remaining = need;
            }
            if (x.rowspan != 0 && x.kind != PDFT_IMAGE && first > 0) split = split < 0 ? first : std::min(split, first);
        }
        pdft_row &row = t->row_records[static_cast<size_t>(r)];
        // A row that must keep more than a page body together could fit on
        // no page: the split height never exceeds the body.
        row.split = std::min(split < 0 ? row.remaining : std::min(split, row.remaining), body);
    }
    return 0;
}

void draw_frame(layout &L, const pdft_cell &x, double left, double top, double right, double bottom, bool top_border,
                bool bottom_border, bool left_drawn = false)
{
    PdfDocument *d = L.d;
    double bg[3];
    if (x.background.given()) {
        bg[0] = pdfd_unit_rgb(x.background.r);
        bg[1] = pdfd_unit_rgb(x.background.g);
        bg[2] = pdfd_unit_rgb(x.background.b);
    } else {
        for (int k = 0; k < 3; ++k) bg[k] = d->bg_color[k];
    }
    // A cell without a background of its own shows the page, which is
    // painted already.
    if (x.background.given() && right - left > x.margin_left + x.margin_right && bottom > top)
        pdfd_fill_rect(d, left, top, right - left, bottom - top, bg);
    auto line = [&](const pdft_border &b, double x1, double y1, double x2, double y2) {
        if (b.width == 0) return;
        const double rgb[3] = {pdfd_unit_rgb(b.r), pdfd_unit_rgb(b.g), pdfd_unit_rgb(b.b)};
        if (L.segs) {
            L.segs->push_back({x1, y1, x2, y2, b.width, {rgb[0], rgb[1], rgb[2]}});
            return;
        }
        pdfd_draw_line_rgb(d, x1, y1, x2, y2, rgb, b.width);
    };
    // A left side equal to the right side the cell before drew is not
    // drawn twice.
    if ((x.left_switch || x.rowspan != 0) && !left_drawn) line(x.left, left, top, left, bottom);
    if (top_border) line(x.top, left, top, right, top);
    if (x.right_switch || x.rowspan != 0) line(x.right, right, top, right, bottom);
    if (bottom_border) line(x.bottom, left, bottom, right, bottom);
}

// The borders of a cell covered by a span, in a row drawn whole: only
// lines, no background (that of the span's origin shows through), each
// side whose switch keeps it and whose own width is not 0, drawn with the
// document's line width and stroke colour. The top is drawn at the top of
// a page as well, and the bottom at the page cut, which close a span that
// the page divides.
void draw_covered_borders(layout &L, const pdft_cell &x, double left, double top, double right, double bottom,
                          bool at_top, bool at_bottom)
{
    PdfDocument *d = L.d;
    auto line = [&](const pdft_border &b, double x1, double y1, double x2, double y2) {
        if (b.width == 0) return;
        if (L.segs) {
            L.segs->push_back({x1, y1, x2, y2, d->line_width, {d->stroke_color[0], d->stroke_color[1], d->stroke_color[2]}});
            return;
        }
        pdfd_draw_line_rgb(d, x1, y1, x2, y2, d->stroke_color, d->line_width);
    };
    if (x.right_switch) line(x.right, right, top, right, bottom);
    if (x.left_switch) line(x.left, left, top, left, bottom);
    if (x.bottom_switch || at_bottom) line(x.bottom, left, bottom, right, bottom);
    if (x.top_switch || at_top) line(x.top, left, top, right, top);
}

int draw_rows(layout &L, int32_t id, double *y, bool nested);

int draw_row_part(layout &L, int32_t id, int32_t r, double y, double a, bool whole);
double row_need_left(layout &L, int32_t id, int32_t r);

// The tallest image still to draw in row r: the row's own image cells
// and, for a cell holding a table, the next row that table draws
// (recursively); 0 when there is none.
double row_tallest_image(const pdft_table &t, int32_t r, int depth = 0)
{
    double tallest = 0;
    if (r < 0 || r >= t.rows || depth > 64) return 0;
    for (int32_t c = 0; c < t.cols; ++c) {
        const pdft_cell &x = t.cells[static_cast<size_t>(r) * static_cast<size_t>(t.cols) + static_cast<size_t>(c)];
        if (x.rowspan == 0 || x.layout_done) continue;
        if (x.kind == PDFT_IMAGE && !x.runs.empty()) {
            tallest = std::max(tallest, x.runs[0].image_height);
        } else if (x.kind == PDFT_TABLE) {
            const pdft_table *n = pdft_table_find(x.nested);
            if (n) tallest = std::max(tallest, row_tallest_image(*n, n->layout_part, depth + 1));
        }
    }
    return tallest;
}

// Whether row r of a table drawn from y begins a new page first: when
// not even its split height fits below y; when it holds an image taller
// than the space left below y (an image is never cut, and the row's text
// would otherwise be cut beside an image running past the page bottom);
// or when it keeps together and does not fit whole (unless it is taller
// than a page body anyway). At the top of a page a new page would not
// make more room for an image.
bool row_starts_page(const layout &L, const pdft_table &t, int32_t r, double y)
{
    if (r < 0 || r >= t.rows) return false;
    const pdft_row &row = t.row_records[static_cast<size_t>(r)];
    const double bottom = L.d->page_height - L.d->margin_bottom;
    const double body = bottom - L.d->margin_top;
    if (y > bottom - row.split + 0.01) return true;
    if (y > L.d->margin_top + 0.01 && row_tallest_image(t, r) > bottom - y + 0.01) return true;
    return row.keep == 1 && row.remaining > bottom - y + 0.01 && row.remaining <= body;
}

// Draws (a part of) one cell's content in the box; marks it done when
// complete. whole: the cell's row is drawn whole on this page.
int draw_content(layout &L, int32_t id, int32_t r, int32_t c, double left, double top, double right, double bottom,
                 bool whole)
{
    pdft_table &t = *pdft_table_find(id);
    pdft_cell &x = *t.at(r, c);
    PdfDocument *d = L.d;
    if (x.layout_done) return 0;
    const double cl = left + x.margin_left, ct = top + x.margin_top;
    const double cr = right - x.margin_right > cl ? right - x.margin_right : right + x.margin_left;
    const double cb = bottom - x.margin_bottom;
    const double avail = cb - ct;
    // Vertical placement of content that fits whole.
    double off = 0;
    const double content = x.kind == PDFT_TABLE ? (pdft_table_find(x.nested) ? pdft_table_find(x.nested)->height : 0) : x.height;
    if (x.drawn_chars == 0 && x.resume_run == 1 && x.resume_pos == 0 && content < avail) {
        if (x.valign == 6) off = (avail - content) / 2;
        if (x.valign == 7) off = avail - content;
    }
    switch (x.kind) {
    case PDFT_IMAGE: {
        double w = 0, h = 0;
        HPDF_Image img = x.runs.empty() ? nullptr : pdfd_load_image(d, x.runs[0].text, &w, &h);
        if (img) {
            const double iw = x.runs[0].image_width, ih = x.runs[0].image_height;
            const double free = cr - cl - iw;
            const double hx = x.halign == 1 ? free : x.halign == 2 ? free / 2 : 0;
            HPDF_Page_DrawImage(d->page(), img, static_cast<HPDF_REAL>(cl + std::max(hx, 0.0)),
                                static_cast<HPDF_REAL>(d->page_height - ct - off - ih), static_cast<HPDF_REAL>(iw),
                                static_cast<HPDF_REAL>(ih));
        }
        x.layout_done = 1;
        return 0;
    }
    case PDFT_TABLE: {
        pdft_table *n = pdft_table_find(x.nested);
        if (!n) {
            x.layout_done = 1;
            return 0;
        }
        // Horizontal place by the cell's alignment: the free width used
        // whole to the right, halved for centring. In a row drawn whole
        // the free width is the parent's average column width (less the
        // cell's margins when that stays positive) less the nested width;
        // in a cut row it is the cell's own content width less the nested
        // width. The offset is never negative, and never larger than the
        // cell's own width would give, which in a column narrower than the
        // average keeps the nested table inside its cell.
        const auto halign_offset = [&](double free) { return x.halign == 1 ? free : x.halign == 2 ? free / 2 : 0.0; };
        double hoff = halign_offset(cr - cl - n->width);
        if (whole) {
            const double avg = t.width / t.cols;
            const double avg_in = avg - x.margin_left - x.margin_right;
            hoff = std::min(hoff, halign_offset((avg_in > 0 ? avg_in : avg) - n->width));
        }
        n->x_offset = cl + std::max(hoff, 0.0);
        double ny = ct + off;
        // Whole rows of the nested table that fit in this part; a row
        // that does not fit, or that an earlier part began, is cut in the
        // space left when its split height fits there (always in a box
        // that is a whole page body, where no more room will come), and
        // goes on in the next part.
        const bool full_page = reldif(top, d->margin_top) < 0.001 &&
                               reldif(bottom, d->page_height - d->margin_bottom) < 0.001;
        while (n->layout_part < n->rows) {
            const int32_t nr = n->layout_part;
            const pdft_row &row = n->row_records[static_cast<size_t>(nr)];
            const bool begun = row.remaining < row.natural - 0.01;
            if (!begun && ny + row.remaining <= cb + 0.01) {
                if (draw_rows(L, x.nested, &ny, true)) return 1;
                n = pdft_table_find(x.nested);
                continue;
            }
            const double space = cb - ny;
            // A row is not cut when its split height, or an image it
            // holds (never cut), is taller than the space left; it goes on
            // in the next part, unless this part is a whole page body.
            const bool page_top = full_page && ny <= ct + 0.01;
            if (space <= 0.01 || (!page_top && (space < row.split - 0.01 || row_tallest_image(*n, nr) > space + 0.01)))
                break;
            const double part = std::min(row.remaining, space);
            if (draw_row_part(L, x.nested, nr, ny, part, false)) return 1;
            ny += part;
            n = pdft_table_find(x.nested);
            pdft_row &drawn = n->row_records[static_cast<size_t>(nr)];
            // What the row's cells still need raises what is left of it.
            drawn.remaining = std::max(drawn.remaining - part, row_need_left(L, x.nested, nr));
            if (drawn.remaining <= 0.01) ++n->layout_part;
        }
        if (n->layout_part >= n->rows) x.layout_done = 1;
        return 0;
    }
    case PDFT_PARAGRAPH:
    case PDFT_RICH: {
        pdfd_rstyle st;
        std::vector<pdfd_rrun> runs;
        int rc;
        if (x.kind == PDFT_PARAGRAPH) {
            if (!pdft_paragraph_find(x.nested)) {
                x.layout_done = 1;
                return 0;
            }
            rc = pdfd_paragraph_resolve_runs(L.slot, x.nested, &st, &runs);
        } else {
            rc = pdfd_cell_resolve_runs(L.slot, id, r, c, &st, &runs);
        }
        if (rc) return 1;
        pdfd_pos start{static_cast<size_t>(std::max(x.resume_run - 1, 0)), static_cast<size_t>(std::max(x.resume_pos, 0))};
        pdfd_pos stop;
        double used = 0;
        bool done = false;
        const bool full_page = reldif(top, d->margin_top) < 0.001 && reldif(bottom, d->page_height - d->margin_bottom) < 0.001;
        // Under version 15.1 and later the lines of a cell's own rich text
        // sit half their gap lower, centred in their line boxes.
        const bool shift = x.kind == PDFT_RICH && interp.version >= 1510;
        if (pdfd_runs_draw_box(L.slot, st, runs, cl, ct + off, cr, cb, x.halign, start, &stop, &used, &done, shift, full_page))
            return 1;
        x.resume_run = static_cast<int32_t>(stop.run) + 1;
        x.resume_pos = static_cast<int32_t>(stop.byte);
        if (done) x.layout_done = 1;
        return 0;
    }
    default: {
        HPDF_Font f;
        double size, lh, desc, color[3];
        int32_t code;
        if (cell_style(L, x, &f, &size, &code, color, &lh, &desc)) return 1;
        const std::string text = x.runs.empty() ? std::string() : x.runs[0].text;
        const double step = lh + d->line_spacing;
        double yy = ct + off;
        size_t p = static_cast<size_t>(x.drawn_chars);
        // A line taller than a whole page body is drawn at the top of a
        // page all the same, so that a cut row always ends.
        const bool full_page = reldif(top, d->margin_top) < 0.001 && reldif(bottom, d->page_height - d->margin_bottom) < 0.001;
        bool forced = false;
        // Under version 15.1 and later the lines stand half the line
        // spacing higher, centred in their line steps as the lines of a
        // rich-text cell are; the lines that fit are counted as before.
        const double lift = interp.version >= 1510 ? d->line_spacing * 0.5 : 0;
        while (p < text.size() && (yy + step <= cb + 0.01 || (full_page && !forced && yy == ct + off))) {
            forced = true;
            const std::string rest = text.substr(p);
            size_t n = pdfd_fit_text(d, f, size, rest, cr - cl + 0.01);
            if (n == 0) {
                n = 1;
                while (n < rest.size() && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) ++n;
            }
            std::string piece = rest.substr(0, n);
            if (x.halign < 3 && !piece.empty() && piece.back() == ' ') piece.pop_back();
            const double w = pdfd_text_width(d, f, size, piece);
            const bool last = p + n >= text.size();
            double px = cl, cs = 0;
            if (x.halign == 1) px = cr - w;
            else if (x.halign == 2) px = cl + (cr - cl - w) / 2;
            else if (x.halign == 4 || (x.halign == 3 && !last)) {
                while (!piece.empty() && piece.back() == ' ') piece.pop_back();
                int32_t chars = 0;
                for (unsigned char ch : piece) chars += (ch & 0xC0) != 0x80;
                if (chars > 1) cs = (cr - cl - pdfd_text_width(d, f, size, piece)) / (chars - 1);
            }
            yy += step;
            if (L.texts && code == 0 && cs == 0 && pdfd_text_is_plain(piece)) {
                L.texts->push_back({f, size, {color[0], color[1], color[2]}, px, yy - desc - lift, piece});
            } else if (pdfd_text_out(d, f, size, color, code, px, yy - desc - lift, piece, cs)) {
                return 1;
            }
            p += n;
        }
        x.drawn_chars = static_cast<int32_t>(p);
        if (p >= text.size()) x.layout_done = 1;
        return 0;
    }
    }
}

// The height a cell not yet drawn completely still needs, margins
// included (at least one point more than its margins, so that a row
// with content left always goes on); 0 for a cell that is complete.
double cell_need_left(layout &L, int32_t id, int32_t r, int32_t c)
{
    pdft_table &t = *pdft_table_find(id);
    const pdft_cell &x = *t.at(r, c);
    if (x.rowspan == 0 || x.layout_done) return 0;
    const double margins = x.margin_top + x.margin_bottom;
    double need = 0;
    switch (x.kind) {
    case PDFT_IMAGE:
        need = x.height;
        break;
    case PDFT_TABLE: {
        const pdft_table *n = pdft_table_find(x.nested);
        for (int32_t k = n ? n->layout_part : 0; n && k < n->rows; ++k) need += n->row_records[static_cast<size_t>(k)].remaining;
        break;
    }
    case PDFT_PARAGRAPH:
    case PDFT_RICH: {
        pdfd_rstyle st;
        std::vector<pdfd_rrun> runs;
        const int rc = x.kind == PDFT_PARAGRAPH ? pdfd_paragraph_resolve_runs(L.slot, x.nested, &st, &runs)
                                                : pdfd_cell_resolve_runs(L.slot, id, r, c, &st, &runs);
        const size_t r0 = static_cast<size_t>(std::max(x.resume_run - 1, 0));
        if (rc || r0 >= runs.size()) break;
        std::vector<pdfd_rrun> rest(runs.begin() + static_cast<std::ptrdiff_t>(r0), runs.end());
        const size_t b0 = static_cast<size_t>(std::max(x.resume_pos, 0));
        if (rest[0].kind != 2) rest[0].text = b0 < rest[0].text.size() ? rest[0].text.substr(b0) : std::string();
        need = pdfd_runs_height(L.slot, st, rest, content_width(t, x, c), x.halign);
        break;
    }
    default: {
        HPDF_Font f;
        double size, lh, desc, color[3];
        int32_t code;
        const std::string text = x.runs.empty() ? std::string() : x.runs[0].text;
        const size_t p = static_cast<size_t>(std::max(x.drawn_chars, 0));
        if (p >= text.size() || cell_style(L, x, &f, &size, &code, color, &lh, &desc)) break;
        need = text_lines(L, f, size, text.substr(p), content_width(t, x, c)) * (lh + L.d->line_spacing);
        break;
    }
    }
    return std::max(need, 1.0) + margins;
}

// The largest need left over the cells of a row.
double row_need_left(layout &L, int32_t id, int32_t r)
{
    const pdft_table &t = *pdft_table_find(id);
    double need = 0;
    for (int32_t c = 0; c < t.cols; ++c) need = std::max(need, cell_need_left(L, id, r, c));
    return need;
}

// Draws one row part of height a at y: frames and contents.
int draw_row_part(layout &L, int32_t id, int32_t r, double y, double a, bool whole)
{
    pdft_table &t = *pdft_table_find(id);
    PdfDocument *d = L.d;
    const bool at_top = reldif(y, d->margin_top) < 0.001;
    // A row span cut by a page is closed at the cut and opened again at
    // the top of the next page: the part ends at the page bottom, or the
    // next row of the span moves to a new page.
    const bool at_bottom = whole ? row_starts_page(L, t, r + 1, y + a)
                                 : reldif(d->page_height - y - a, d->margin_bottom) < 0.001;
    // The right side the cell before drew, and its height.
    const pdft_border *prev_right = nullptr;
    double prev_h = -1;
    for (int32_t c = 0; c < t.cols; ++c) {
        pdft_cell &x = *t.at(r, c);
        if (x.rowspan == 0 && x.colspan == 0) {
            prev_right = nullptr;
            // A covered cell draws the borders its switches keep: in a row
            // drawn whole with the document's line settings, in a part of
            // a cut row as its own frame.
            const double left = col_x(t, c), right = left + spanned_width(t, c, 1);
            if (whole) draw_covered_borders(L, x, left, y, right, y + a, at_top, at_bottom);
            else draw_frame(L, x, left, y, right, y + a, x.top_switch || at_top, x.bottom_switch || at_bottom);
            continue;
        }
        const double left = col_x(t, c), right = left + spanned_width(t, c, x.colspan);
        double h = a;
        if (whole && x.rowspan > 1) {
            for (int32_t k = r + 1; k < r + x.rowspan && k < t.rows; ++k) {
                const double more = t.row_records[static_cast<size_t>(k)].remaining;
                if (y + h + more > d->page_height - d->margin_bottom) break;
                h += more;
            }
        }
        h = std::min(h, d->page_height - d->margin_bottom - y);
        const bool same_left = prev_right && prev_h == h && !x.background.given() && prev_right->width == x.left.width &&
                               prev_right->r == x.left.r && prev_right->g == x.left.g && prev_right->b == x.left.b;
        // A cell spanning rows leaves its bottom to the covered cells
        // below it, unless its own part ends at the page bottom.
        draw_frame(L, x, left, y, right, y + h, true, x.rowspan <= 1 || (!whole && at_bottom), same_left);
        prev_right = x.right.width != 0 ? &x.right : nullptr;
        prev_h = h;
        if (draw_content(L, id, r, c, left, y, right, y + h, whole)) return 1;
    }
    return 0;
}

// Draws the table's rows from its layout part on, from y; y moves below
// what was drawn. A nested table draws only whole rows that fit.
int draw_rows(layout &L, int32_t id, double *y, bool nested)
{
    PdfDocument *d = L.d;
    for (;;) {
        pdft_table *t = pdft_table_find(id);
        if (!t || t->layout_part >= t->rows) return 0;
        const int32_t r = t->layout_part;
        pdft_row &row = t->row_records[static_cast<size_t>(r)];
        const double bottom = d->page_height - d->margin_bottom;
        const double body = bottom - d->margin_top;
        if (nested) {
            if (draw_row_part(L, id, r, *y, row.remaining, true)) return 1;
            *y += row.remaining;
            t = pdft_table_find(id);
            ++t->layout_part;
            return 0;
        }
        double h = row.remaining;
        if (row_starts_page(L, *t, r, *y)) {
            if (new_page(L)) return 1;
            *y = d->margin_top;
        }
        if (h > bottom - *y + 0.01) {
            // The row is cut: a part to the page bottom, full bodies, then
            // the rest; what the cells still need after a part (content
            // that needed more than its share) raises the rest.
            double part = bottom - *y;
            for (int guard = 0;; ++guard) {
                const double before = row_need_left(L, id, r);
                if (draw_row_part(L, id, r, *y, part, false)) return 1;
                const double need = row_need_left(L, id, r);
                h = std::max(h - part, need);
                // Content that a whole page body cannot advance (a line of
                // a nested table taller than the body) ends the row rather
                // than adding empty pages.
                const bool stuck = part >= body - 0.01 && need > 0 && reldif(need, before) < 1e-9;
                if (h <= 0.01 || stuck || guard >= PDFD_MAX_PAGES) {
                    *y += part;
                    break;
                }
                if (new_page(L)) return 1;
                *y = d->margin_top;
                part = std::min(h, body);
            }
        } else {
            if (draw_row_part(L, id, r, *y, h, true)) return 1;
            *y += h;
        }
        t = pdft_table_find(id);
        ++t->layout_part;
    }
}

}  // namespace

int pdfd_add_table(int32_t slot, int32_t id)
{
    PdfDocument *d = pdfd_doc(slot, true);
    pdft_table *t = id >= 0 && id <= 499 ? pdft_table_find(id) : nullptr;
    if (!d || !t) return 1;
    std::vector<pdfd_segment> segs;
    std::vector<pdfd_text_item> texts;
    layout L{slot, d, &segs, &texts};
    t->parent = -1;
    const double avail = d->page_width - d->margin_left - d->margin_right;
    t->width = t->total_width == 0 || t->total_width >= avail ? avail : t->total_width;
    t->width *= t->width_fraction > 0 ? t->width_fraction : 1.0;
    if (measure_table(L, id)) return 1;
    t = pdft_table_find(id);
    const double free = avail - t->width;
    double off;
    if (t->halign == 1 || t->indentation == -2.0) off = free;
    else if (t->halign == 2 || t->indentation == -1.0) off = free / 2;
    else off = t->indentation > 0 ? std::min(t->indentation, free) : 0;
    const double body = d->page_height - d->margin_top - d->margin_bottom;
    double y = pdfd_at_document_start(d) ? d->margin_top : d->cursor_y + std::min(t->top_spacing, body);
    if (y > d->page_height - d->margin_bottom) {
        const double over = y - (d->page_height - d->margin_bottom);
        if (pdfd_new_page(slot)) return 1;
        y = d->margin_top + std::min(over, body);
    }
    t->x_offset = d->margin_left + off;
    t->y_offset = y;
    if (draw_rows(L, id, &y, false) || flush_page(L)) return 1;
    t = pdft_table_find(id);
    d->cursor_x = t->x_offset;
    const double after = std::min(t->bottom_spacing, body);
    y += after > 0 ? after : d->line_advance;
    if (y > d->page_height - d->margin_bottom) {
        const double over = y - (d->page_height - d->margin_bottom);
        if (pdfd_new_page(slot)) return 1;
        y = d->margin_top + std::min(over, body);
    }
    d->cursor_y = y;
    return 0;
}
