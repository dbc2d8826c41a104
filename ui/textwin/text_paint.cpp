// Painting of a text window: each line's style runs in their pens' colours
// and faces, drawn in character cells into the back buffer; the cells of
// the selection, the Find matches when highlighting is on, and the line
// drawing of as-is text. Also the picture copy, drawn in the printer
// colours into an image or an SVG document.
#include <QBuffer>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "include/korva/host/format.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/textwin.h"
#include "ui/textwin/text_findbar.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_copy.h"
#include "ui/textwin/textwin_find.h"
#include "ui/textwin/textwin_schemes.h"

namespace {

QColor color_of(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int char_len(const char *p, int left)
{
    int32_t cp = 0;
    int n = 0;
    host_utf8_next_char(p, left, &cp, &n);
    return n < 1 ? 1 : n;
}

int pen_of(uint16_t style)
{
    const int k = style & HOST_KMCL_ST_CLASS;
    return (k == 0 || k == 3) ? 3 : k;
}


// Whether a cell is in the selection (normalised, columns ordered on one
// line; a negative last column reaches the end of the line).
bool cell_selected(const textwin_sel &s, int col, int32_t index)
{
    if (index < s.first_line || index > s.last_line) return false;
    if (s.first_line == s.last_line) {
        int a = s.first_col, b = s.last_col < 0 ? 1 << 20 : s.last_col;
        if (a > b) std::swap(a, b);
        return col >= a && col <= b;
    }
    if (index == s.first_line) return col >= s.first_col;
    if (index == s.last_line) return s.last_col < 0 || col <= s.last_col;
    return true;
}

// Whether byte position pos of the run text lies in an occurrence of the
// find text (plain byte comparison, ASCII letters folded unless match case).
bool find_in_run(const textwin *w, const char *run, int run_len, int pos)
{
    std::string text(run, (size_t)std::min(run_len, 1023));
    std::string pat(w->find_text);
    if (pat.empty()) return false;
    if (!w->match_case) {
        for (char &c : text) c = (char)std::tolower((unsigned char)c);
        for (char &c : pat) c = (char)std::tolower((unsigned char)c);
    }
    for (size_t s = text.find(pat); s != std::string::npos; s = text.find(pat, s + 1))
        if ((size_t)pos >= s && (size_t)pos < s + pat.size()) return true;
    return false;
}

// Qt hands a fill or an image copy over many scan lines to its thread
// pool in segments of some 64 lines; waking the pool's threads costs more
// than the pixels of a window, and far more on a busy machine. So the
// background and the copy from the back buffer go in strips of 32 lines,
// done here, with the same pixels.
constexpr int strip_rows = 32;

void fill_in_strips(QPainter &p, const QRect &r, const QColor &c)
{
    for (int y = r.top(); y <= r.bottom(); y += strip_rows)
        p.fillRect(QRect(r.left(), y, r.width(), qMin(strip_rows, r.bottom() - y + 1)), c);
}

void draw_image_in_strips(QPainter &p, const QImage &img, const QRect &r)
{
    for (int y = r.top(); y <= r.bottom(); y += strip_rows) {
        const QRect strip(r.left(), y, r.width(), qMin(strip_rows, r.bottom() - y + 1));
        p.drawImage(strip.topLeft(), img, strip);
    }
}

}  // namespace

void TextWindow::paintEvent(QPaintEvent *e)
{
    const QRect area = textArea();
    const QRect r = e->rect() & area;
    if (r.isEmpty()) return;
    if (!host_pref_double_buffer()) {
        // Without double buffering the rows are drawn straight to the window.
        buffer_ = QImage();
        ink_.clear();
        shown_.clear();
        QPainter p(this);
        paintInto(p, r);
        return;
    }
    if (buffer_fresh_ && buffer_.size() == area.size()) {
        // The back buffer is already painted (paintScrolled): the parts
        // asked for are copied, and the window then shows the buffer.
        QPainter p(this);
        for (const QRect &part : e->region() & area) draw_image_in_strips(p, buffer_, part);
        shown_ = ink_;
        shown_color_ = ink_color_;
        return;
    }
    if (buffer_.size() != area.size()) makeBuffer(area.size(), false);
    paintRows(r);
    QPainter p(this);
    draw_image_in_strips(p, buffer_, r);
    // Where the window's background is now known: what it showed beyond
    // its edge, or what the buffer copied here holds beyond the buffer's.
    if (shown_color_ != ink_color_) {
        std::fill(shown_.begin(), shown_.end(), buffer_.width());
        shown_color_ = ink_color_;
    }
    for (int y = r.top(); y <= r.bottom(); ++y) shown_[(size_t)y] = qMax(shown_[(size_t)y], ink_[(size_t)y]);
}

void TextWindow::paintScrolled()
{
    const QRect area = textArea();
    if (!isVisible() || !updatesEnabled() || area.isEmpty()) return;
    if (!host_pref_double_buffer()) {
        repaint(area);
        return;
    }
    if (buffer_.size() != area.size()) makeBuffer(area.size(), false);
    paintRows(area);
    // The parts of the scan lines where the new picture may differ from the
    // one shown: up to the farther of the two edges; all of each line when
    // the shown background's colour is not the buffer's.
    const bool known = shown_color_ == ink_color_;
    std::vector<QRect> parts;
    auto edge = [&](int y) { return known ? qMax(shown_[(size_t)y], ink_[(size_t)y]) : area.width(); };
    for (int y = 0; y < area.height();) {
        const int e = edge(y);
        int n = 1;
        while (y + n < area.height() && edge(y + n) == e) ++n;
        if (e > 0) parts.emplace_back(area.left(), area.top() + y, e, n);
        y += n;
    }
    QRegion changed;
    changed.setRects(parts.data(), (int)parts.size());
    buffer_fresh_ = true;
    repaint(changed);
    buffer_fresh_ = false;
}

void TextWindow::paintRows(const QRect &rect)
{
    if (buffer_.isNull()) return;
    QPainter p(&buffer_);
    paintInto(p, rect);
}

void TextWindow::makeBuffer(const QSize &size, bool white)
{
    buffer_ = QImage(size, QImage::Format_RGB32);
    if (white) buffer_.fill(Qt::white);
    ink_.assign((size_t)qMax(0, size.height()), white ? 0 : size.width());
    ink_color_ = QColor(Qt::white).rgb();
    shown_.assign(ink_.size(), size.width());
    shown_color_ = ink_color_;
}

void TextWindow::fillBackground(QPainter &p, const QRect &rect, const QColor &bg, bool tracked)
{
    if (!tracked || bg.rgb() != ink_color_) {
        fill_in_strips(p, rect.adjusted(-1, -1, 1, 1), bg);
        return;
    }
    // Each scan line up to its edge, lines of one edge together.
    const int right = rect.right() + 1;
    for (int y = rect.top(); y <= rect.bottom();) {
        const int edge = qMin(ink_[(size_t)y], right);
        int n = 1;
        while (n < strip_rows && y + n <= rect.bottom() && qMin(ink_[(size_t)(y + n)], right) == edge) ++n;
        if (edge > rect.left()) p.fillRect(QRect(rect.left(), y, edge - rect.left(), n), bg);
        y += n;
    }
}

void TextWindow::paintInto(QPainter &p, const QRect &rect)
{
    p.setClipRect(rect);
    const QColor bg = color_of(rec_.pens[0].color);
    const bool on_buffer = p.device() == &buffer_ && (int)ink_.size() == buffer_.height();
    const bool tracked = on_buffer && buffer_.rect().contains(rect);
    fillBackground(p, rect, bg, tracked);
    p.setBackgroundMode(Qt::TransparentMode);
    const int ch = qMax(1, rec_.cell_height);
    const int cw = qMax(1, rec_.cell_width);
    const int r0 = qMax(0, (rect.top() - rec_.top_margin) / ch);
    const int r1 = (rect.bottom() - rec_.top_margin) / ch;
    const int right = rect.right() + 1;
    drawn_.assign((size_t)qMax(0, rect.height()), rect.left());
    bool everywhere = false;
    for (int row = r1; row >= r0; --row) {
        const int32_t index = rec_.top + row;
        if (index < 0 || index >= rec_.total) continue;
        const uint8_t *line = textwin_line(&rec_, index + 1);
        if (!line) continue;
        ink_right_ = INT_MIN;
        ink_text_ = false;
        drawLine(p, line, index);
        if (!tracked || everywhere) continue;
        if (ink_text_) {
            everywhere = true;
            continue;
        }
        if (ink_right_ == INT_MIN) continue;
        const int edge = qMin(right, ink_right_ + 2 * cw);
        const int y = rec_.top_margin + row * ch;
        for (int k = qMax(rect.top(), y - ch); k < qMin(rect.bottom() + 1, y + 2 * ch); ++k)
            drawn_[(size_t)(k - rect.top())] = qMax(drawn_[(size_t)(k - rect.top())], edge);
    }
    if (!tracked) {
        if (on_buffer) std::fill(ink_.begin(), ink_.end(), buffer_.width());
        return;
    }
    // The new edges: a scan line filled from the left past its old edge
    // holds the background from the edge of what was drawn on; elsewhere
    // the old edge stands too.
    const bool same = bg.rgb() == ink_color_;
    if (!same && rect != buffer_.rect()) {
        std::fill(ink_.begin(), ink_.end(), buffer_.width());
        return;
    }
    ink_color_ = bg.rgb();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        int &edge = ink_[(size_t)y];
        const int now = everywhere ? right : drawn_[(size_t)(y - rect.top())];
        edge = rect.left() <= 0 && right >= edge ? now : qMax(edge, now);
    }
}

void TextWindow::drawCell(QPainter &p, int x, int y, const char *ch, int nbytes, bool drawing, int face)
{
    const unsigned char b = (unsigned char)ch[0];
    if (!drawing || nbytes != 1 || !textwin_is_drawing_byte(b)) {
        if (face >= 0 && nbytes == 1 && drawGlyphRun(p, face, ch, 1, x, y, false, true)) return;
        ink_text_ = true;
        p.drawText(x, y + ascent_, QString::fromUtf8(ch, nbytes));
        return;
    }
    const int cw = rec_.cell_width;
    noteInk(x + cw);
    const int left = x, right = x + cw - 1, top = y, bottom = y + rec_.cell_height - 1;
    textwin_draw_box(p, b, left, right, top, bottom, x + cw / 2, y + rec_.font_height / 2);
}

bool TextWindow::glyph_painting = true;

const TextWindow::glyph_face &TextWindow::glyphFace(int face)
{
    glyph_face &f = faces_[face];
    if (f.made) return f;
    f.made = true;
    const QFont &font = fonts_[face];
    f.raw = QRawFont::fromFont(font, QFontDatabase::Latin);
    if (!f.raw.isValid()) return f;
    const qreal spacing = font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0;
    for (int c = 0x21; c < 0x7F; ++c) {
        const QChar qc(c);
        quint32 g = 0;
        int n = 1;
        if (!f.raw.glyphIndexesForChars(&qc, 1, &g, &n) || n != 1) continue;
        f.glyph[c] = g;
        if (g == 0) continue;
        QPointF advance;
        if (f.raw.advancesForGlyphIndexes(&g, &advance, 1))
            f.on_grid[c] = std::abs(advance.x() + spacing - rec_.cell_width) < 1.0 / 128;
    }
    return f;
}

int TextWindow::glyphFaceFor(const QPainter &p, int face) const
{
    // Underlined faces keep to the text path, whose underline spans the
    // laid-out run; devices other than the raster engine (pictures, the SVG
    // copy) are given text.
    if (!glyph_painting || (face & 4)) return -1;
    const QPaintEngine *e = p.paintEngine();
    return e && e->type() == QPaintEngine::Raster ? face : -1;
}

// Draws an ASCII text by glyph index, glyph k in the cell at x + k cells on
// the row at y; line-drawing bytes of a drawing run as lines, in the order
// the cells come, so that overlapping pixels blend as they would cell by
// cell. False, with nothing drawn, when a character is not printable
// ASCII, the face lacks it, or (a run drawn whole) its advance would take
// the face off the grid.
bool TextWindow::drawGlyphRun(QPainter &p, int face, const char *s, int n, int x, int y, bool drawing, bool cells)
{
    const glyph_face &f = glyphFace(face);
    if (!f.raw.isValid()) return false;
    for (int i = 0; i < n; ++i) {
        const unsigned char b = (unsigned char)s[i];
        if (drawing && textwin_is_drawing_byte(b)) continue;
        if (b == ' ') continue;
        if (b < 0x21 || b >= 0x7F || f.glyph[b] == 0 || (!cells && !f.on_grid[b])) return false;
    }
    glyph_ids_.clear();
    glyph_pos_.clear();
    const int cw = rec_.cell_width;
    for (int i = 0; i < n; ++i) {
        const unsigned char b = (unsigned char)s[i];
        if (b == ' ') continue;   // a space draws nothing
        if (drawing && textwin_is_drawing_byte(b)) {
            flushGlyphs(p, face, y);
            drawCell(p, x + i * cw, y, s + i, 1, true, -1);
            continue;
        }
        glyph_ids_.push_back(f.glyph[b]);
        glyph_pos_.emplace_back(x + i * cw, 0);
    }
    flushGlyphs(p, face, y);
    noteInk(x + n * cw);
    return true;
}

void TextWindow::flushGlyphs(QPainter &p, int face, int y)
{
    if (glyph_ids_.empty()) return;
    glyph_run_.setRawFont(faces_[face].raw);
    glyph_run_.setRawData(glyph_ids_.data(), glyph_pos_.data(), (int)glyph_ids_.size());
    p.drawGlyphRun(QPointF(0, y + ascent_), glyph_run_);
    glyph_ids_.clear();
    glyph_pos_.clear();
}

bool textwin_is_drawing_byte(unsigned char b) { return (b >= 1 && b <= 8) || b == '+' || b == '-' || b == '|'; }

void textwin_draw_box(QPainter &p, unsigned char b, int left, int right, int top, int bottom, int xm, int ym)
{
    auto h = [&](int x0, int x1) { p.drawLine(x0, ym, x1, ym); };
    auto v = [&](int y0, int y1) { p.drawLine(xm, y0, xm, y1); };
    switch (b) {
    case 1: h(left, right); v(ym, bottom); break;
    case 2: h(left, right); v(top, ym); break;
    case 3: v(top, bottom); h(xm, right); break;
    case 4: v(top, bottom); h(left, xm); break;
    case 5: h(left, xm); v(top, ym); break;
    case 6: v(top, ym); h(xm, right); break;
    case 7: h(left, xm); v(ym, bottom); break;
    case 8: h(xm, right); v(ym, bottom); break;
    case '+': h(left, right); v(top, bottom); break;
    case '-': h(left, right); break;
    case '|': v(top, bottom); break;
    }
}

void TextWindow::drawLine(QPainter &p, const uint8_t *rec, int32_t index)
{
    const int y = rec_.top_margin + (index - rec_.top) * rec_.cell_height;
    textwin_sel sel;
    const bool selection = textwin_selection(&rec_, &sel) && index >= sel.first_line && index <= sel.last_line;
    const bool bg_black = (rec_.pens[0].color & 0xFFFFFF) == 0;
    const QColor match_color = bg_black ? QColor(128, 128, 0) : QColor(255, 255, 0);
    const bool marking = findbar_->isVisible() && rec_.highlight && rec_.find_text[0];
    if (!selection) {
        if (marking) {
            const host_kmcl_line parts = host_textwin_line_parts(rec);
            const char *text = parts.text;
            const int len = parts.text_length;
            const uint8_t *runs = parts.runs;
            if (uni_search_set_options(rec_.find_text, host_text_locale().c_str(), rec_.match_case) == 0) {
                for (int pos = 0; pos < len;) {
                    uint16_t style = 0;
                    int end = host_textwin_run_end(runs, pos, &style);
                    if (end <= pos) end = len;
                    int start = pos;
                    int32_t mpos = 0, mlen = 0;
                    while (start < end && uni_search_next(text + start, end - start, &mpos, &mlen) == 0 && mlen > 0) {
                        const int c0 = textwin_byte_to_col(text, len, start + mpos);
                        const int c1 = textwin_byte_to_col(text, len, start + mpos + mlen);
                        p.fillRect(rec_.left_margin + c0 * rec_.cell_width, y, (c1 - c0) * rec_.cell_width,
                                   rec_.cell_height, match_color);
                        noteInk(rec_.left_margin + c1 * rec_.cell_width);
                        start += mpos + mlen;
                    }
                    pos = end;
                }
            }
        }
        drawRuns(p, rec, y, rec_.pens, false);
        return;
    }
    // A line within the selection: every character on its own.
    const host_kmcl_line parts = host_textwin_line_parts(rec);
    const char *text = parts.text;
    const int len = parts.text_length;
    const uint8_t *runs = parts.runs;
    const QColor sel_color = bg_black ? QColor(Qt::white) : QGuiApplication::palette().color(QPalette::Highlight);
    int col = 0;
    for (int pos = 0; pos < len;) {
        uint16_t style = 0;
        int end = host_textwin_run_end(runs, pos, &style);
        if (end <= pos) end = len;
        const textwin_work_pen &pen = rec_.pens[pen_of(style)];
        const bool bold = pen.bold || (style & HOST_KMCL_ST_BOLD);
        const bool italic = style & HOST_KMCL_ST_ITALIC;
        const bool ul = pen.underline || (style & HOST_KMCL_ST_UL);
        const bool drawing = style & HOST_KMCL_ST_LINE;
        const int face = variantIndex(bold, italic, ul);
        const int glyphs = glyphFaceFor(p, face);
        p.setFont(fonts_[face]);
        for (int i = pos; i < end;) {
            const int k = char_len(text + i, end - i);
            const int wdt = qMax(1, textwin_char_width(text + i, k));
            const int x = rec_.left_margin + col * rec_.cell_width;
            QColor fg = color_of(pen.color);
            if (cell_selected(sel, col, index)) {
                p.fillRect(x, y, wdt * rec_.cell_width, rec_.cell_height, sel_color);
                fg = Qt::black;
            } else if (marking && find_in_run(&rec_, text + pos, end - pos, i - pos)) {
                p.fillRect(x, y, wdt * rec_.cell_width, rec_.cell_height, match_color);
            }
            noteInk(x + wdt * rec_.cell_width);
            p.setPen(fg);
            drawCell(p, x, y, text + i, k, drawing, glyphs);
            col += wdt;
            i += k;
        }
        pos = end;
    }
}

void TextWindow::drawRuns(QPainter &p, const uint8_t *rec, int y, const textwin_work_pen *pens, bool picture)
{
    const host_kmcl_line parts = host_textwin_line_parts(rec);
    const char *text = parts.text;
    const int len = parts.text_length;
    const uint8_t *runs = parts.runs;
    const int left = picture ? 0 : rec_.left_margin;
    // Each run starts in the column where the one before it ended.
    int col0 = 0;
    for (int pos = 0; pos < len;) {
        uint16_t style = 0;
        int end = host_textwin_run_end(runs, pos, &style);
        if (end <= pos) end = len;
        const textwin_work_pen &pen = pens[pen_of(style)];
        const bool bold = (picture ? false : pen.bold) || (style & HOST_KMCL_ST_BOLD);
        const bool italic = style & HOST_KMCL_ST_ITALIC;
        const bool ul = pen.underline || (style & HOST_KMCL_ST_UL);
        const bool drawing = style & HOST_KMCL_ST_LINE;
        const int wdt = textwin_text_width(text + pos, end - pos);
        const int face = variantIndex(bold, italic, ul);
        const int glyphs = picture ? -1 : glyphFaceFor(p, face);
        const int x0 = left + col0 * rec_.cell_width;
        p.setPen(color_of(pen.color));
        const bool cells = host_pref_char_alignment() && (picture || bold || drawing || wdt < end - pos);
        // A run drawn by glyph index needs no text font on the painter.
        if (glyphs >= 0 && wdt == end - pos && drawGlyphRun(p, glyphs, text + pos, end - pos, x0, y, drawing && cells, cells)) {
            col0 += wdt;
            pos = end;
            continue;
        }
        p.setFont(fonts_[face]);
        if (cells) {
            int col = col0;
            for (int i = pos; i < end;) {
                const int k = char_len(text + i, end - i);
                drawCell(p, left + col * rec_.cell_width, y, text + i, k, drawing, glyphs);
                col += qMax(1, textwin_char_width(text + i, k));
                i += k;
            }
        } else {
            ink_text_ = true;
            p.drawText(x0, y + ascent_, QString::fromUtf8(text + pos, end - pos));
        }
        col0 += wdt;
        pos = end;
    }
}

namespace {

struct picture_size {
    int width = 0, height = 0;
};

}  // namespace

QImage TextWindow::picture(int32_t first, int32_t last)
{
    int longest = 0;
    for (int32_t n = first; n <= last; ++n)
        if (const uint8_t *r = textwin_line(&rec_, n)) longest = qMax(longest, host_textwin_line_parts(r).text_length + 1);
    const int lines = qMax(0, last - first + 1);
    const int w = qMax(rec_.columns, longest) * rec_.cell_width;
    const int h = lines * rec_.cell_height;
    QImage img(qMax(1, w), qMax(1, h), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    textwin_prn_scheme prn;
    textwin_read_prn_scheme(&prn);
    QPainter p(&img);
    for (int32_t n = first; n <= last; ++n)
        if (const uint8_t *r = textwin_line(&rec_, n)) drawRuns(p, r, (n - first) * rec_.cell_height, prn.pens, true);
    return img;
}

QByteArray TextWindow::pictureSvg(int32_t first, int32_t last)
{
    int longest = 0;
    for (int32_t n = first; n <= last; ++n)
        if (const uint8_t *r = textwin_line(&rec_, n)) longest = qMax(longest, host_textwin_line_parts(r).text_length + 1);
    const int lines = qMax(0, last - first + 1);
    const int w = qMax(rec_.columns, longest) * rec_.cell_width;
    const int h = lines * rec_.cell_height;
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QSvgGenerator gen;
    gen.setOutputDevice(&buf);
    gen.setSize(QSize(qMax(1, w), qMax(1, h)));
    gen.setViewBox(QRect(0, 0, qMax(1, w), qMax(1, h)));
    textwin_prn_scheme prn;
    textwin_read_prn_scheme(&prn);
    {
        QPainter p(&gen);
        for (int32_t n = first; n <= last; ++n)
            if (const uint8_t *r = textwin_line(&rec_, n)) drawRuns(p, r, (n - first) * rec_.cell_height, prn.pens, true);
    }
    return out;
}
