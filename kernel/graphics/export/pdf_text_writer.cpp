// The text PDF page writer and the text-to-PDF front ends.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/export/pdf_text_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/output/text/utf8_text.h"
#include "kernel/graphics/export/pdf_export.h"
#include "kernel/graphics/export/pdf_font_table.h"
#include "kernel/graphics/translators/text_ps.h"
#include "kernel/graphics/translators/tr_options.h"
#include "kernel/graphics/translators/tr_page_size.h"
#include "kernel/graphics/translators/tr_pager.h"
#include "kernel/graphics/translators/tr_windows.h"
#include "kernel/graphics/translators/translate_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/print_pager.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/programs/log/translate_feed.h"
#include "kernel/programs/log/translate_markup.h"
#include "kernel/interp/core/files/path_rules.h"
#include "platform/fonts.h"

namespace {

HPDF_REAL R(double v) { return static_cast<HPDF_REAL>(v); }

const char TAGLINE[] = "Statistics and data analysis";

int F(const pdf_text_writer *w) { return w->rec.page.fontsize; }

double y_of(const pdf_text_writer *w, int n)
{
    const ps_text_settings &r = w->rec.page;
    return static_cast<double>(r.lines_per_page - n - 1) * r.fontsize + r.bmargin;
}

// Lines of a page the writer starts itself: the grid's. A grid of no line
// (a font size taller than the room between the margins) gets a page for
// each line: a second line would lie below the bottom of the page.
int own_capacity(const pdf_text_writer *w)
{
    return w->rec.page.lines_per_page > 0 ? w->rec.page.lines_per_page : 1;
}

// The baseline of the line being drawn: the grid's, or from the top
// margin down on a page without a grid.
double line_y(const pdf_text_writer *w)
{
    const ps_text_settings &r = w->rec.page;
    if (r.lines_per_page > 0) return y_of(w, w->lines_used);
    return r.pageheight * 72 - r.tmargin - (w->lines_used + 1) * r.fontsize;
}

HPDF_Font courier(pdf_text_writer *w, const char *name)
{
    return HPDF_GetFont(w->doc->hdoc, name, "WinAnsiEncoding");
}

// The page: size, line width, the document layer's current page.
bool page_add(pdf_text_writer *w)
{
    HPDF_Page p = HPDF_AddPage(w->doc->hdoc);
    if (!p) return false;
    const ps_text_settings &r = w->rec.page;
    HPDF_Page_SetWidth(p, R(r.pagewidth * 72));
    HPDF_Page_SetHeight(p, R(r.pageheight * 72));
    HPDF_Page_SetLineWidth(p, 0.5f);
    w->page = p;
    w->doc->pages.push_back(p);
    w->doc->cur_page = static_cast<int32_t>(w->doc->pages.size());
    w->doc->page_count = w->doc->cur_page;
    w->doc->page_width = r.pagewidth * 72;
    w->doc->page_height = r.pageheight * 72;
    w->lines_used = 0;
    return true;
}

void show_plain(pdf_text_writer *w, HPDF_Font f, double size, double x, double y, const std::string &text, int style)
{
    const double black[3] = {0, 0, 0};
    pdfd_text_show(w->doc, f, size, black, style, 1, 0, x, y, text);
}

// ---- the logo band ----

// A closed polygon with corners rounded by radius r: each edge stops at
// the tangent points, each corner is one cubic curve.
void rounded_polygon(HPDF_Page p, const std::vector<std::pair<double, double>> &pts, double r)
{
    const size_t n = pts.size();
    if (n < 3) return;
    auto tangent = [&](size_t i, double *ax, double *ay, double *bx, double *by, double *cx1, double *cy1,
                       double *cx2, double *cy2) {
        const auto &P = pts[(i + n - 1) % n], &C = pts[i], &N = pts[(i + 1) % n];
        double ux = P.first - C.first, uy = P.second - C.second, vx = N.first - C.first, vy = N.second - C.second;
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        ux /= lu;
        uy /= lu;
        vx /= lv;
        vy /= lv;
        const double turn = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));
        double t = r / std::tan(turn / 2);
        t = std::min({t, lu / 2, lv / 2});
        const double rr = t * std::tan(turn / 2);
        *ax = C.first + ux * t;
        *ay = C.second + uy * t;
        *bx = C.first + vx * t;
        *by = C.second + vy * t;
        const double k = 0.5522845 * rr;
        *cx1 = *ax - ux * k;
        *cy1 = *ay - uy * k;
        *cx2 = *bx - vx * k;
        *cy2 = *by - vy * k;
    };
    double ax, ay, bx, by, c1x, c1y, c2x, c2y;
    tangent(0, &ax, &ay, &bx, &by, &c1x, &c1y, &c2x, &c2y);
    HPDF_Page_MoveTo(p, R(bx), R(by));
    for (size_t k = 1; k <= n; ++k) {
        tangent(k % n, &ax, &ay, &bx, &by, &c1x, &c1y, &c2x, &c2y);
        HPDF_Page_LineTo(p, R(ax), R(ay));
        HPDF_Page_CurveTo(p, R(c1x), R(c1y), R(c2x), R(c2y), R(bx), R(by));
    }
    HPDF_Page_ClosePath(p);
    HPDF_Page_Fill(p);
}

// The word mark: block letters of strokes (bars and slanted bars) of
// height h standing on (x, y); the advance.
double word_mark(HPDF_Page p, double x, double y, double h)
{
    const double s = h * 0.18;        // stroke
    const double r = s * 0.3;         // corner radius
    using poly = std::vector<std::pair<double, double>>;
    auto bar = [&](double x0, double y0, double x1, double y1) {
        rounded_polygon(p, poly{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, r);
    };
    auto slant = [&](double xa, double ya, double xb, double yb) {   // a slanted bar of width s
        rounded_polygon(p, poly{{xa, ya}, {xa + s, ya}, {xb + s, yb}, {xb, yb}}, r);
    };
    const double wK = h * 0.62, wO = h * 0.7, wR = h * 0.6, wV = h * 0.66, wA = h * 0.66, gap = h * 0.12;
    double cx = x;
    // K
    bar(cx, y, cx + s, y + h);
    slant(cx + s, y + h * 0.42, cx + wK - s, y + h);
    slant(cx + s * 1.6, y + h * 0.5, cx + wK - s, y);
    cx += wK + gap;
    // O
    bar(cx, y, cx + s, y + h);
    bar(cx + wO - s, y, cx + wO, y + h);
    bar(cx, y, cx + wO, y + s);
    bar(cx, y + h - s, cx + wO, y + h);
    cx += wO + gap;
    // R
    bar(cx, y, cx + s, y + h);
    bar(cx, y + h - s, cx + wR, y + h);
    bar(cx + wR - s, y + h * 0.45, cx + wR, y + h);
    bar(cx, y + h * 0.45, cx + wR, y + h * 0.45 + s);
    slant(cx + wR * 0.35, y + h * 0.45, cx + wR - s, y);
    cx += wR + gap;
    // V
    slant(cx, y + h, cx + wV / 2 - s / 2, y);
    slant(cx + wV - s, y + h, cx + wV / 2 - s / 2, y);
    cx += wV + gap;
    // A
    slant(cx + wA / 2 - s / 2, y + h, cx, y);
    slant(cx + wA / 2 - s / 2, y + h, cx + wA - s, y);
    bar(cx + wA * 0.2, y + h * 0.3, cx + wA * 0.8, y + h * 0.3 + s);
    cx += wA;
    return cx - x;
}

void logo_band(pdf_text_writer *w)
{
    HPDF_Page p = w->page;
    const ps_text_settings &r = w->rec.page;
    const double b = F(w);
    const double g = b * (r.lines_per_page - 1) + r.bmargin;
    const double h = g - b * 5 / 14, l = b * 10 / 7;
    const double band = 5 * l - 0.225 * l;
    HPDF_Page_SetRGBFill(p, 0, 0, 0);
    HPDF_Page_SetRGBStroke(p, 0, 0, 0);
    HPDF_Page_Rectangle(p, R(r.lmargin), R(h), R(band), R(1.4 * l));
    HPDF_Page_FillStroke(p);
    const double white[3] = {1, 1, 1};
    HPDF_Page_SetRGBStroke(p, 1, 1, 1);
    pdfd_text_show(w->doc, HPDF_GetFont(w->doc->hdoc, "Helvetica", "WinAnsiEncoding"), 0.25 * l, white, 0, 1, 0,
                   r.lmargin + band - 0.25 * l, h + 1.4 * l - 0.25 * l, "\xC2\xAE");
    HPDF_Page_SetRGBFill(p, 1, 1, 1);
    // The word mark fits inside the band, left of the registered sign.
    const double start = r.lmargin + b * 2 / 7;
    const double room = band - b * 2 / 7 - 0.5 * l;
    double height = l * 0.75;
    const double natural = height * (0.62 + 0.7 + 0.6 + 0.66 + 0.66 + 4 * 0.12);
    if (natural > room) height *= room / natural;
    word_mark(p, start, g - b / 14, height);
    HPDF_Page_SetRGBFill(p, 0, 0, 0);
    HPDF_Page_SetRGBStroke(p, 0, 0, 0);
    show_plain(w, HPDF_GetFont(w->doc->hdoc, "Helvetica-Bold", "WinAnsiEncoding"), 0.6 * b, r.lmargin, g - b,
               TAGLINE, 1);
    HPDF_Page_SetLineWidth(p, 0.5f);
}

// ---- pages ----

int page_start(pdf_text_writer *w, const uint8_t *header)
{
    if (!page_add(w)) return -1;
    ps_text_settings &r = w->rec.page;
    if (r.header && header) {
        std::string t(kmcl_line_text(header), static_cast<size_t>(std::max(0, kmcl_line_text_length(header))));
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
        // The body starts on the grid's first line: the header goes on the
        // line above it, in the top margin. On the page that carries the
        // logo, whose band rises into the margin and whose tagline holds
        // the grid's second line, it takes the third, which the logo keeps
        // free above the body.
        const int n = r.logo ? 2 : -1;
        const double y = r.lines_per_page > 0 ? y_of(w, n) : r.pageheight * 72 - r.tmargin - (n + 1) * r.fontsize;
        show_plain(w, courier(w, "Courier"), F(w), r.lmargin, y, t, 0);
    }
    w->lines_used = 0;
    if (r.logo) {
        logo_band(w);
        w->lines_used = 3;
        r.logo = 0;
    }
    return 0;
}

// ---- lines ----

void box_chars(pdf_text_writer *w, int code, int count)
{
    HPDF_Page p = w->page;
    const double cell = 0.6 * F(w);
    const double yb = line_y(w), yt = yb + F(w);
    for (int i = 0; i < count; ++i) {
        const double x0 = w->rec.page.lmargin + (w->chars_used + i) * cell, x1 = x0 + cell, xm = x0 + cell / 2;
        const double ym = yb + cell / 2;
        auto seg = [&](double ax, double ay, double bx, double by) {
            HPDF_Page_MoveTo(p, R(ax), R(ay));
            HPDF_Page_LineTo(p, R(bx), R(by));
        };
        auto corner = [&](double ax, double ay, double bx, double by) {
            HPDF_Page_MoveTo(p, R(ax), R(ay));
            HPDF_Page_LineTo(p, R(xm), R(ym));
            HPDF_Page_LineTo(p, R(bx), R(by));
        };
        switch (code) {
        case 1: seg(x0, ym, x1, ym); seg(xm, ym, xm, yb); break;
        case 2: seg(x0, ym, x1, ym); seg(xm, ym, xm, yt); break;
        case 3: seg(xm, yt, xm, yb); seg(xm, ym, x1, ym); break;
        case 4: seg(xm, yb, xm, yt); seg(xm, ym, x0, ym); break;
        case 5: corner(xm, yt, x0, ym); break;
        case 6: corner(xm, yt, x1, ym); break;
        case 7: corner(x0, ym, xm, yb); break;
        case 8: corner(xm, yb, x1, ym); break;
        case 43: seg(x0, ym, x1, ym); seg(xm, yb, xm, yt); break;
        case 45: seg(x0, ym, x1, ym); break;
        case 124: seg(xm, yb, xm, yt); break;
        default: continue;   // other codes leave the cell empty
        }
        HPDF_Page_Stroke(p);
    }
}

// The cached monospaced system face of a style (0 plain, 1 bold, 2
// italic, 3 bold italic), or null. With record_name and autofont on, the
// family of a TrueType face joins the program's fonts in use.
HPDF_Font mono_face(pdf_text_writer *w, int style, bool record_name = false)
{
    if (w->mono_tried[style]) return w->mono[style];
    w->mono_tried[style] = true;
    std::string face = "Courier New";
    if (style & 1) face += " Bold";
    if (style & 2) face += " Italic";
    std::string path;
    int32_t kind = 0, index = -1;
    if (font_file_find(face, &path, &kind, &index) != 0 || path.empty()) return nullptr;
    if (kind == FONT_FILE_STANDARD) {
        // A standard font, by its name.
        w->mono[style] = HPDF_GetFont(w->doc->hdoc, path.c_str(), "WinAnsiEncoding");
        if (!w->mono[style]) HPDF_ResetError(w->doc->hdoc);
        return w->mono[style];
    }
    const int32_t layer_kind = kind == FONT_FILE_TTF ? 1 : kind == FONT_FILE_TTC ? 2 : 3;
    w->mono[style] = pdfd_load_resolved(w->doc, path, face, layer_kind, index);
    if (w->mono[style] && record_name && w->rec.autofont) pdf_font_record_family(path, kind, index);
    return w->mono[style];
}

// A page start by the writer for lines the pager placed on no page (pages
// of 12 lines or fewer, or no page length): as many lines a page as fit.
void own_page_if_needed(pdf_text_writer *w)
{
    if (w->page && !(w->own_pages && w->lines_used >= own_capacity(w))) return;
    page_add(w);
    w->own_pages = true;
}

void text_line(pdf_text_writer *w, const uint8_t *rec)
{
    own_page_if_needed(w);
    if (!w->page) return;
    HPDF_Page p = w->page;
    ps_text_settings &r = w->rec.page;
    const int Fs = F(w);
    const double cell = 0.6 * Fs;
    w->chars_used = 0;
    double x = r.lmargin;
    const double y = line_y(w);
    const char *text = kmcl_line_text(rec);
    markup_each_run(rec, [&](const markup_run &run) {
        const std::string t(text + run.start, static_cast<size_t>(run.end - run.start));
        if (run.style & KMCL_ST_LINE) {
            for (size_t i = 0; i < t.size();) {
                size_t j = i;
                while (j < t.size() && t[j] == t[i]) ++j;
                box_chars(w, static_cast<unsigned char>(t[i]), static_cast<int>(j - i));
                w->chars_used += static_cast<int>(j - i);
                i = j;
            }
            x += cell * static_cast<double>(t.size());
            return;
        }
        const int code = run.style & 7;
        const tr_pen &pen = r.pens[code == 0 ? 3 : code];
        const double rgb[3] = {pen.red / 255.0, pen.green / 255.0, pen.blue / 255.0};
        HPDF_Page_SetRGBFill(p, R(rgb[0]), R(rgb[1]), R(rgb[2]));
        HPDF_Page_SetRGBStroke(p, R(rgb[0]), R(rgb[1]), R(rgb[2]));
        const uint16_t fl = run.style & KMCL_ST_FONT;
        const bool bold = pen.bold || fl == KMCL_ST_BOLD, italic = fl == KMCL_ST_ITALIC;
        const bool underline = (run.style & KMCL_ST_UL) || pen.underline;
        static const char *const names[4] = {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};
        const int st = (bold ? 1 : 0) | (italic ? 2 : 0);
        HPDF_Font font = mono_face(w, st);
        if (!font) font = courier(w, names[st]);
        const int c = static_cast<int>(ustr_display_width(t.c_str(), static_cast<int64_t>(t.size()), 0));
        const int n = static_cast<int>(t.size());
        double space = 0;
        if (c != n) {
            const double g = c * Fs * 0.6 - pdfd_text_width(w->doc, font, Fs, t);
            if (g > 0.001 && n < 2 * c) space = g / (2 * c - n);
        }
        double adv = 0;
        pdfd_text_show(w->doc, font, Fs, rgb, (italic ? 2 : 0) + (bold ? 1 : 0), 1, 0, x, y, t, space, &adv);
        HPDF_Page_SetLineWidth(p, 0.5f);
        w->chars_used += c;
        if (underline) {
            HPDF_Page_SetLineWidth(p, R(Fs * 0.05));
            HPDF_Page_MoveTo(p, R(x), R(y - 0.08 * Fs));
            HPDF_Page_LineTo(p, R(x + adv), R(y - 0.08 * Fs));
            HPDF_Page_Stroke(p);
            HPDF_Page_SetLineWidth(p, 0.5f);
        }
        x += adv;
    });
    ++w->lines_used;
}

}  // namespace

int pdf_text_page_callback(void *user, const uint8_t *rec, int code)
{
    auto *w = static_cast<pdf_text_writer *>(user);
    if (!w || !w->doc) return 0;
    w->rec.page.line_width = 0.5;
    switch (code) {
    case PAGER_LINE:
        if (rec) text_line(w, rec);
        break;
    case PAGER_FIRST_PAGE:
        w->page_counter = 1;
        for (int i = 0; i < 4; ++i) {
            w->mono[i] = nullptr;
            w->mono_tried[i] = false;
        }
        if (w->rec.autofont) {
            // The installed fonts are searched afresh, and the monospaced
            // face is in use from the start.
            w->doc->system_fonts_scanned = false;
            mono_face(w, 0, true);
        }
        break;
    case PAGER_HEADER:
        w->own_pages = false;
        return page_start(w, rec);
    case PAGER_NUMBER:
        if (w->rec.page.cmdnumber && rec) {
            // On a page of the writer's own that is full, the number goes
            // with its line onto the next page.
            own_page_if_needed(w);
            if (!w->page) break;
            std::string number(kmcl_line_text(rec), static_cast<size_t>(std::max(0, kmcl_line_text_length(rec))));
            while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
            const ps_text_settings &r = w->rec.page;
            const double y = line_y(w);
            show_plain(w, courier(w, "Courier"), F(w), r.lmargin - 2 * 0.6 * F(w), y, number, 0);
        }
        break;
    case PAGER_END_PAGE: ++w->page_counter; break;
    default: break;
    }
    return 0;
}

int pdf_text_options_parse(pdf_text_settings *c, int mode)
{
    tr_opt_ctx o;
    o.sc = &syntax_global;
    ps_text_settings &pg = c->page;
    if (int rc = tr_opt_header(&o, &pg.cmdnumber, &pg.header, &pg.logo, pg.headertext, pg.projecttext, pg.user))
        return rc;
    {
        std::string buf(PDF_ADDFONTS_MAX + 1, '\0');
        parse_ctx tok{};
        if (opt_string_arg(&tok, o.sc, "fontdir", 7, buf.data(), PDF_ADDFONTS_MAX + 1, 1) && buf[0])
            c->fontdir = buf.c_str();
    }
    if (int rc = pdf_addfonts_option(&c->addfonts)) return rc;
    if (int rc = tr_opt_onoff(&o, "autofont", 8, &c->autofont)) return rc;
    {
        char word[129];
        parse_ctx tok{};
        if (opt_string_arg(&tok, o.sc, "pagesize", 8, word, sizeof word, 1) && word[0])
            if (int rc = page_size_parse(word, &pg.pagesize, &pg.pagewidth, &pg.pageheight)) return rc;
    }
    int32_t fs = 0;
    if (tr_opt_int(&o, "fontsize", 4, &fs)) pg.fontsize = fs;
    if (int rc = tr_opt_margin(&o, "lmargin", 2, &pg.lmargin, pg.pagewidth)) return rc;
    if (int rc = tr_opt_margin(&o, "rmargin", 2, &pg.rmargin, pg.pagewidth - pg.lmargin)) return rc;
    if (int rc = tr_opt_margin(&o, "tmargin", 2, &pg.tmargin, pg.pageheight)) return rc;
    if (int rc = tr_opt_margin(&o, "bmargin", 2, &pg.bmargin, pg.pageheight - pg.tmargin)) return rc;
    if (mode == 6)
        if (int rc = ps_scheme_option(&o, &pg.schemes.scheme)) return rc;
    if (int rc = opt_report_leftover(&o.tok, o.sc)) return rc;
    return ps_fontsize_check(pg.fontsize);
}

namespace {

// One text PDF translation: the document made, the fonts loaded, the page
// grid laid out, the lines fed by feed (a started pager in, 0 or a Break
// value out), then the document saved to the target.
template <typename Feed>
int pdf_text_run(pdf_text_writer &w, const char *target, int font_kind, Feed feed)
{
    HPDF_Doc hdoc = pdf_export_new_document();
    if (!hdoc) return 691;
    PdfDocument doc;
    doc.hdoc = hdoc;
    struct doc_free {
        PdfDocument *d;
        ~doc_free() { HPDF_Free(d->hdoc); }
    } freer{&doc};
    w.doc = &doc;
    if (pdf_export_error.raised) return pdf_export_failed();
    const int frc = pdf_fonts_load(&doc, w.rec.addfonts, w.rec.autofont != 0, font_kind, &w.added);
    if (pdf_export_error.raised) return pdf_export_failed();
    if (frc) return frc;
    ps_text_settings &r = w.rec.page;
    int left = 0, top = 0;
    ps_page_grid(&r, &left, &top);
    tr_pager_layout lay;
    lay.device = pdf_text_page_callback;
    lay.user = &w;
    lay.width = r.chars_per_line;
    lay.page_length = r.lines_per_page;
    lay.left_margin = left;
    lay.top_margin = top;
    lay.headertext = r.headertext;
    lay.user_text = r.user;
    lay.projecttext = r.projecttext;
    // The target is written only by the save: Break and errors before it
    // leave a file of that name as it was.
    if (int rc = feed(lay)) return rc;
    if (pdf_export_error.raised) return pdf_export_failed();
    // An input without a line still gives a document of one page.
    if (doc.pages.empty() && !page_add(&w)) return pdf_export_failed();
    std::string name = target ? target : "";
    if (name.empty()) {
        err_print("must specify output file\n");
        return 198;
    }
    name.resize(PATH_BUF_SIZE, '\0');
    path_expand_home(name.data(), 0);
    if (int rc = pdf_export_save(hdoc, name.c_str())) return rc;
    return report_file_written(target, "PDF");
}

}  // namespace

int translate_text_pdf(int fd, const char *target, const pdf_text_settings *stored, int kind)
{
    pdf_text_writer w;
    w.rec = *stored;
    if (int rc = pdf_text_options_parse(&w.rec, kind)) return rc;
    if (kind == 6) tr_scheme_apply(w.rec.page.pens, w.rec.page.schemes);
    return pdf_text_run(w, target, kind, [&](const tr_pager_layout &lay) {
        return tr_pager_run(fd, lay, kind == 6 ? translate_feed_kmcl : translate_feed_plain, 0);
    });
}

int translate_viewer_pdf(const tr_window *window, const char *target, const pdf_text_settings *stored, int)
{
    if (!window || !window->window) {
        err_print("Viewer not open\n");
        return 601;
    }
    pdf_text_writer w;
    w.rec = *stored;
    if (int rc = pdf_text_options_parse(&w.rec, 6)) return rc;
    tr_scheme_apply(w.rec.page.pens, w.rec.page.schemes);
    return pdf_text_run(w, target, window->viewer ? 17 : 18, [&](const tr_pager_layout &lay) {
        pager p;
        std::snprintf(p.header_text, sizeof p.header_text, "%s", lay.headertext);
        std::snprintf(p.user_text, sizeof p.user_text, "%s", lay.user_text);
        std::snprintf(p.project_text, sizeof p.project_text, "%s", lay.projecttext);
        pager_start(nullptr, &p, lay.device, lay.user, lay.width, lay.page_length, lay.left_margin, lay.top_margin,
                    0);
        const int rc = tr_window_feed(window, &p);
        pager_free(&p);
        return rc;
    });
}
