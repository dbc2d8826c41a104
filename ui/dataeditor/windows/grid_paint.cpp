// The cell window's painting: colours, headers, lines and cell backgrounds.
#include <algorithm>
#include <cstring>
#include <string>

#include "include/korva/host/dataset.h"
#include "ui/dataeditor/windows/grid_paint.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/dataeditor/windows/de_view_prefs.h"
#include "ui/shell/gui_ui_helpers.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

// Paints the cell window through the painter in g->hdc and turns a palette into the colours that
// every grid shares. dataed_paint_grid fills the areas no cell covers, then draws the header
// strips, the row and column headers, the grid lines and last the cells; later steps draw over
// earlier ones, so their order matters. Screen rows and columns count from 1, and top_row or
// left_col is added to reach a row or column of the data. dataed_colours must be filled before
// dataed_palette_to_grid copies from it. Without a painter in hdc the paint functions return and
// draw nothing.
dataed_colour_set dataed_colours = {
    qRgb(0xE4, 0xE4, 0xE4), qRgb(0xB3, 0xD0, 0xE8), qRgb(0xAC, 0xBD, 0xD2), qRgb(0xF3, 0xD8, 0xA3),
    qRgb(179, 200, 232),    qRgb(0, 0, 0),          qRgb(0, 0, 0),          qRgb(0x80, 0x80, 0x80),
    qRgb(0xFF, 0xFF, 0xFF), qRgb(0, 0, 0),          qRgb(0xF0, 0xF0, 0xF0), qRgb(0xE4, 0xE4, 0xE4),
};
// Read when the colours are worked out, so a change shows only after dataed_palette and
// dataed_palette_to_grid have run again.
bool dataed_high_contrast = false;

namespace {

// A colour written as the system's 0x00BBGGRR value.
constexpr QRgb cref(uint32_t v) { return qRgb((int)(v & 0xFF), (int)((v >> 8) & 0xFF), (int)((v >> 16) & 0xFF)); }

// A one-pixel horizontal run [l, r] on row y and a vertical one [t, b] on
// column x, as solid fills: the pixels a one-pixel pen's line puts there,
// without the line rasteriser's per-pixel work.
void hline(QPainter *p, int l, int r, int y, QRgb colour)
{
    // Both ends are drawn: l = 3 and r = 5 fill 3 pixels. A run with r < l is empty, which callers
    // rely on for very small rectangles.
    if (r >= l) p->fillRect(l, y, r - l + 1, 1, QColor(colour));
}

void vline(QPainter *p, int x, int t, int b, QRgb colour)
{
    if (b >= t) p->fillRect(x, t, 1, b - t + 1, QColor(colour));
}

// A rectangle as the system draws one: outlined with the pen, filled with
// the brush, right and bottom edges exclusive.
void rectangle(QPainter *p, int l, int t, int r, int b, QRgb pen, QRgb brush)
{
    if (r <= l || b <= t) return;
    p->fillRect(l, t, r - l, b - t, QColor(brush));
    // With one pixel of width or height there are no four separate sides. drawRect with a
    // one-pixel pen covers one pixel more than the size it is given, hence the - 1: l = 10 and r =
    // 14 pass 3 and cover 10 to 13.
    if (r - l < 2 || b - t < 2) {
        p->setPen(QColor(pen));
        p->setBrush(Qt::NoBrush);
        p->drawRect(l, t, r - l - 1, b - t - 1);
        return;
    }
    // The outline's four sides, the pixels a one-pixel pen's outline covers.
    hline(p, l, r - 1, t, pen);
    hline(p, l, r - 1, b - 1, pen);
    // The horizontal sides already hold the corners, so these run from t + 1 to b - 2; at a height
    // of 2 that run is empty and vline draws nothing.
    vline(p, l, t + 1, b - 2, pen);
    vline(p, r - 1, t + 1, b - 2, pen);
}

void fill(QPainter *p, int l, int t, int r, int b, QRgb brush)
{
    if (r > l && b > t) p->fillRect(l, t, r - l, b - t, QColor(brush));
}

// A vertical gradient over [l, r) x [t, b).
void gradient(QPainter *p, int l, int t, int r, int b, QRgb top, QRgb bottom)
{
    if (r <= l || b <= t) return;
    QLinearGradient lg(0, t, 0, b);
    lg.setColorAt(0, QColor(top));
    lg.setColorAt(1, QColor(bottom));
    p->fillRect(l, t, r - l, b - t, QBrush(lg));
}

// Halfway to white: each channel c becomes c / 2 + 127.5.
QRgb half_white(QRgb c)
{
    // 0 becomes 127, 240 becomes 247 (247.5 cut down) and 255 stays 255.
    auto h = [](int v) { return std::min(255, (int)(v / 2.0 + 127.5)); };
    return qRgb(h(qRed(c)), h(qGreen(c)), h(qBlue(c)));
}

// Row 0 is the header row itself. With header_top 0 and a pitch of 20, row 1 starts at 20 and row
// 3 at 60.
int row_top(const DataGrid *g, int r) { return g->header_top + r * g->row_pitch; }
int first_data_row(const DataGrid *g) { return g->header_top + g->row_pitch; }
// The font's ascent, measured once per paint (and on a header's own paint).
int paint_ascent = -1;
// A value of 0 or more is the one dataed_paint_grid measured for the paint now running; -1 means
// measure here. Without a font the text height stands in.
int ascent(const DataGrid *g)
{
    if (paint_ascent >= 0) return paint_ascent;
    return g->font ? QFontMetrics(*g->font).ascent() : g->text_height;
}

}  // namespace

QRgb dataed_header_shade(bool high_contrast, QRgb window)
{
    if (high_contrast && qRed(window) == 0 && qBlue(window) == 0) return cref(0x282828);
    return cref(0xF0F0F0);
}

QRgb gui_data_editor_base_colour()
{
    QPalette pal;
    if (QGuiApplication::instance()) pal = QGuiApplication::palette();
    return dataed_header_shade(dataed_high_contrast, pal.color(QPalette::Base).rgb());
}

// Both branches set the same seven fields and the lines after them set the other five, so no
// colour of an earlier theme is left behind.
void dataed_palette_from(const QPalette &pal, int depth, bool hc)
{
    dataed_colour_set &c = dataed_colours;
    const QRgb window = pal.color(QPalette::Base).rgb();
    const QRgb window_text = pal.color(QPalette::Text).rgb();
    const QRgb highlight = pal.color(QPalette::Highlight).rgb();
    const QRgb highlight_text = pal.color(QPalette::HighlightedText).rgb();
    const QRgb shade = dataed_header_shade(hc, window);
    const bool deep = depth > 8;
    if (hc) {
        c.grid_line = pal.color(QPalette::ButtonText).rgb();
        c.strong_fill = c.light_fill = c.sel_cell_fill = highlight;
        c.strong_pen = highlight_text;
        c.sel_text = highlight_text;
        c.header_bg = shade;
    } else {
        // The shade is 0xF0 in each channel here, and 240 * 0.95 gives 228, or 0xE4, the value the
        // table above starts with.
        c.grid_line = deep ? qRgb((int)(qRed(shade) * 0.95), (int)(qGreen(shade) * 0.95), (int)(qBlue(shade) * 0.95))
                           : cref(0xCCCCCC);
        // cref reads the bytes as blue, green, red: 0xE8D0B3 is red 0xB3, green 0xD0, blue 0xE8.
        c.strong_fill = deep ? cref(0xE8D0B3) : cref(0xFFCC99);
        c.strong_pen = deep ? cref(0xD2BDAC) : cref(0xFFCC99);
        c.light_fill = deep ? cref(0xA3D8F3) : cref(0x99FFFF);
        c.sel_cell_fill = gui_report_highlight_color().rgb();
        c.sel_text = window_text;
        c.header_bg = cref(0xF0F0F0);
    }
    c.text = window_text;
    c.grey_text = pal.color(QPalette::Disabled, QPalette::Text).rgb();
    c.cell_bg = window;
    c.cur_frame = window_text;
    // Copied after both branches, since each of them sets its own grid_line.
    c.header_pen = c.grid_line;
}

void dataed_palette()
{
    QPalette pal;
    // Stands when there is no application or no primary screen, and selects the colours for more
    // than 8 bits.
    int depth = 32;
    if (QGuiApplication::instance()) {
        pal = QGuiApplication::palette();
        if (const QScreen *s = QGuiApplication::primaryScreen()) depth = s->depth();
    }
    dataed_palette_from(pal, depth, dataed_high_contrast);
}

void dataed_palette_to_grid(DataGrid *g)
{
    const dataed_colour_set &c = dataed_colours;
    grid_palette &p = g->palette;
    p.cell_bg = c.cell_bg;
    p.num_text = c.text;
    p.sel_bg = c.sel_cell_fill;
    p.sel_text = c.sel_text;
    p.long_text = c.grey_text;
    // Worked out from c.cell_bg, so it is right only once dataed_colours holds the current
    // palette.
    p.header_shade = dataed_header_shade(dataed_high_contrast, c.cell_bg);
    if (QGuiApplication::instance()) {
        p.string_text = de_pref_string_colour();
        p.vlabel_text = de_pref_value_label_colour();
    } else {
        const de_view_prefs_t defaults_only{};
        p.string_text = defaults_only.string_color;
        p.vlabel_text = defaults_only.value_label_color;
    }
}

void dataed_paint_row_header(DataGrid *g, int n)
{
    QPainter *p = g->hdc;
    if (!p || n < 1 || n > g->visible_rows) return;
    const dataed_colour_set &c = dataed_colours;
    // With top_row 11, screen row 3 is row 13 of the grid; dataed_row_obs then gives the
    // observation number to print, which can differ from the row.
    const int64_t row = g->top_row + n - 1;
    const int64_t obs = dataed_row_obs(g, row);
    const int32_t kind = g->sel->cb.kind(g->sel);
    const GridSelection *s = g->sel;
    const bool in_rect = row >= s->first_row && row <= s->last_row;
    QRgb fillc = c.header_bg, pen = c.header_pen;
    bool lit = false;
    if (kind == GSEL_ROWS && in_rect) {
        fillc = c.strong_fill;
        pen = c.strong_pen;
        lit = true;
    } else if ((kind == GSEL_BLOCK && in_rect) || (kind == GSEL_CELL && row == g->cur_row)) {
        fillc = c.light_fill;
        pen = c.grid_line;
        lit = true;
    }
    const int top = row_top(g, n);
    // The box starts one pixel above the row, on the bottom line of the row before it, so
    // neighbouring headers share one line instead of showing two.
    rectangle(p, 0, top - 1, g->rowhead_width + 1, top + g->row_pitch, pen, fillc);
    // A row that holds no observation keeps its empty header box.
    if (obs < 1 || (uint64_t)obs > host_data_shown_nobs()) return;
    const std::string text = " " + std::to_string(obs);
    const int w = g->n_rows > 0 ? 3 + dataed_digits(g, dataed_row_obs(g, g->n_rows)) : 4;
    // Right-aligns the numbers by counting characters. If the last observation has 4 digits, w is
    // 7: " 5" starts 4 characters in and " 1200" starts 1 in, so both end at the same place.
    const int x = (w - (int)text.size() - 1) * g->char_width;
    if (g->font) p->setFont(*g->font);
    p->setPen(QColor(lit ? c.sel_text : c.text));
    p->drawText(x, top + (int)g->text_offset + ascent(g), QString::fromLatin1(text.c_str()));
}

void dataed_paint_col_header(DataGrid *g, int n)
{
    QPainter *p = g->hdc;
    if (!p || n < 1 || n > DATAED_VISIBLE_COLS_MAX || n > g->visible_cols) return;
    const int64_t col = (int64_t)g->left_col + n - 1;
    const int32_t v = dataed_col_var(g, col);
    // A column without a variable keeps the gradient strip that dataed_paint_grid put there.
    if (v <= 0) return;
    const dataed_colour_set &c = dataed_colours;
    const int32_t kind = g->sel->cb.kind(g->sel);
    const bool selected = (kind == GSEL_BLOCK || kind == GSEL_COLUMNS) && g->sel->cb.col_selected(g->sel, col);
    QRgb fillc = c.header_bg;
    bool lit = false;
    if (kind == GSEL_COLUMNS && selected) {
        fillc = c.strong_fill;
        lit = true;
    } else if ((kind == GSEL_BLOCK && selected) || (kind == GSEL_CELL && col == g->cur_col)) {
        fillc = c.light_fill;
        lit = true;
    }
    // col_right[n - 1] is the line to the left of screen column n and col_right[n] the line to its
    // right.
    const int left = g->col_right[n - 1], right = g->col_right[n];
    const int top = g->header_top, bottom = first_data_row(g) - 1;
    gradient(p, left + 1, top + 1, right, bottom, half_white(fillc), fillc);
    if (!lit) rectangle(p, 0, top, g->rowhead_width + 1, bottom, c.header_bg, c.header_bg);
    // The name gets the column's width in characters less two, within 5 to 32: 90 pixels at 8 per
    // character give 11 - 2 = 9. The inner max prevents a division by zero.
    const int chars = std::clamp((right - left - 1) / std::max(g->char_width, 1) - 2, 5, 32);
    const char *name = host_data_var_name_ref(v);
    const QString shown = QString::fromUtf8(host_data_name_abbrev(name, chars));
    if (g->font) p->setFont(*g->font);
    p->setPen(QColor(lit ? c.sel_text : c.text));
    p->setBackgroundMode(Qt::TransparentMode);
    const int extent = g->font ? QFontMetrics(*g->font).horizontalAdvance(shown) : (int)shown.size() * g->char_width;
    // A name of 50 pixels between lines at 100 and 190 starts at 120. A name wider than the column
    // runs over on both sides alike.
    const int x = left + (right - left - extent) / 2;
    p->drawText(x, top + (int)g->text_offset + ascent(g), shown);
}

void dataed_paint_cell_back(DataGrid *g, int col, int row, bool selected)
{
    QPainter *p = g->hdc;
    if (!p || col < 0 || col > DATAED_VISIBLE_COLS_MAX || row < 1) return;
    const int left = col == 0 ? 0 : g->col_right[col - 1] + 1;
    const int right = g->col_right[col];
    const int top = g->header_top + row * g->row_pitch;
    // fill and rectangle leave out the right and bottom edges they are given, so the grid lines at
    // col_right[col] and at the row's last pixel stay untouched.
    const int bottom = top + g->row_pitch - 1;
    const bool current = col > 0 && (int64_t)g->left_col + col - 1 == g->cur_col && g->top_row + row - 1 == g->cur_row;
    if (!current) {
        fill(p, left, top, right, bottom, selected ? g->palette.sel_bg : g->palette.cell_bg);
        return;
    }
    // The current cell keeps the plain background even inside a selection; its frame is what marks
    // it.
    rectangle(p, left, top, right, bottom, dataed_colours.cur_frame, g->palette.cell_bg);
    if (g->editing && g->edit_dirty) {
        p->setPen(QColor(g->palette.sel_bg));
        p->setBrush(Qt::NoBrush);
        // A second frame one pixel inside the first, shown while the editor is in the state where
        // the arrow keys stay in the text.
        p->drawRect(left + 1, top + 1, right - left - 3, bottom - top - 3);
    }
}

void dataed_paint_grid(DataGrid *g, const QRect &update)
{
    QPainter *p = g->hdc;
    if (!p) return;
    const dataed_colour_set &c = dataed_colours;
    const int w = g->client_width, h = g->client_height;
    const int data_top = first_data_row(g);
    // The areas no cell covers: right of the last column shown, below the
    // last row shown.
    const int cells_right = g->col_right[std::clamp(g->visible_cols, 0, DATAED_VISIBLE_COLS_MAX)] + 1;
    // The line below the last row shown; the fills below start from here or from the update
    // rectangle, whichever is further down.
    const int cells_bottom = data_top + g->visible_rows * g->row_pitch;
    fill(p, std::max(cells_right, update.left()), update.top(), update.right() + 1, update.bottom() + 1,
         g->palette.cell_bg);
    fill(p, update.left(), std::max(cells_bottom, update.top()), update.right() + 1, update.bottom() + 1,
         g->palette.cell_bg);
    // Measured once for all the headers of this paint and reset at the end.
    paint_ascent = ascent(g);
    // 3. The observation-number column and the header row with its
    // gradient, where the row and column headers drawn next do not cover
    // them: below the last row, the corner and right of the last variable.
    fill(p, 0, std::max(cells_bottom - 1, data_top), g->rowhead_width + 1, h, c.header_bg);
    // Counts the shown columns up to the first one without a variable; the header strip to the
    // right of them gets the plain gradient. With none, the strip starts at 0.
    int covered = 0;
    while (covered < g->visible_cols && covered < DATAED_VISIBLE_COLS_MAX &&
           dataed_col_var(g, (int64_t)g->left_col + covered) > 0)
        ++covered;
    const int tail = covered > 0 ? g->col_right[covered] + 1 : 0;
    gradient(p, 0, g->header_top, g->col_right[0] + 1, data_top, qRgb(0xF8, 0xF8, 0xFF), c.header_bg);
    gradient(p, tail, g->header_top, w, data_top, qRgb(0xF8, 0xF8, 0xFF), c.header_bg);
    // 4.
    vline(p, 0, g->header_top, h - 1, c.header_bg);
    hline(p, 0, w - 1, g->header_top, c.header_bg);
    // 5.
    for (int i = 1; i <= g->visible_rows; ++i) dataed_paint_row_header(g, i);
    for (int i = 1; i <= g->visible_cols; ++i) dataed_paint_col_header(g, i);
    // 6.
    for (int i = 0; i <= g->visible_rows; ++i) hline(p, 0, w - 1, data_top + i * g->row_pitch - 1, c.grid_line);
    for (int i = 0; i <= g->visible_cols && i <= DATAED_VISIBLE_COLS_MAX; ++i)
        vline(p, g->col_right[i], g->header_top, h - 1, c.grid_line);
    // 7. The cells under the update rectangle.
    int c0 = 1, c1 = g->visible_cols, r0 = 1, r1 = g->visible_rows;
    while (c0 <= c1 && g->col_right[c0] < update.left()) ++c0;
    while (c1 >= c0 && g->col_right[c1 - 1] + 1 > update.right()) --c1;
    while (r0 <= r1 && row_top(g, r0) + g->row_pitch - 1 < update.top()) ++r0;
    while (r1 >= r0 && row_top(g, r1) > update.bottom()) --r1;
    for (int j = r0; j <= r1; ++j)
        for (int i = c0; i <= c1; ++i) dataed_paint_cell(g, i, j);
    // Back to unmeasured, so that a font changed before the next paint is measured again.
    paint_ascent = -1;
}
