// Printing the Data Editor.
#include "ui/dataeditor/de_print.h"

#include <algorithm>
#include <cmath>

#include "include/korva/host/dataset.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_link.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_print.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/shell/gui_ui_helpers.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// Multiplies before dividing, in double, so the product of two 32-bit values cannot overflow; the
// result is rounded to the nearest whole, halves away from zero (7, 1, 2 gives 4). A zero divisor
// gives 0, which covers a printer that reports an empty printable area.
int32_t mul_div(int32_t a, int32_t b, int32_t c)
{
    return c ? (int32_t)std::lround((double)a * (double)b / (double)c) : 0;
}

bool ready(const DataGrid *g) { return g && !g->creating; }

// Asks whether n pages should print: true for Yes.
bool big_job_ok(QWidget *owner, int n)
{
    const QString text = gui_format_ui_ex("DATA_EDITOR_MSGBOX_BIG_PRINT_FMT.WIN", "%d", n);
    return gui_msgbox(GUI_MB_QUESTION, owner, text.toUtf8().constData(), nullptr, nullptr) == 0;
}

// Width in characters of the 1-based visible column c. The width table starts at 0, hence c - 1; a
// column outside the table counts as 10 characters wide.
int32_t column_chars(const DataGrid *g, int64_t c)
{
    return c >= 1 && c <= DATAED_WIDTH_ENTRIES ? g->col_width[c - 1] : 10;
}

QColor colour_or_black(bool colour, QRgb c) { return colour ? QColor(c) : QColor(Qt::black); }

// The text colour of grid column col (strings, labelled numbers, others).
QRgb column_colour(DataGrid *g, int64_t col) { return dataed_col_text_colour(g, (int)(col - g->left_col + 1)); }

// The colour of the grid's lines: the palette's mid tone, as the grid's
// own lines are drawn until the grid engine gives its line colour.
QRgb line_colour()
{
    return QGuiApplication::palette().color(QPalette::Mid).rgb();
}

}  // namespace

// Underscores separate the numbers and digits build them up, so "_3_4_5" gives 3, 4, 5 and "12x7"
// gives 12, 7. The order of the text is kept, as de_print_page draws the columns from left to
// right in that order.
std::vector<int64_t> de_print_band_list(const std::string &band)
{
    std::vector<int64_t> out;
    size_t i = 0;
    while (i < band.size()) {
        while (i < band.size() && band[i] == '_') ++i;
        size_t j = i;
        int64_t v = 0;
        while (j < band.size() && band[j] >= '0' && band[j] <= '9') v = v * 10 + (band[j++] - '0');
        if (j > i) out.push_back(v);
        // Without this step a character that is neither a digit nor an underscore would leave i
        // where it was and the loop would not end.
        if (j == i) ++j;   // anything else is skipped
        i = j;
    }
    return out;
}

// Every measure that de_print_page uses is fixed here, once per job. Paper size is rebuilt as the
// printable area plus the same offset on both sides: at 600 dpi, 4900 printable pixels with an
// offset of 100 give 5100, or 8.5 inches.
int de_print_begin(de_print_job *job, QPrinter *printer, DataGrid *g, bool selection, bool preview,
                   QWidget *owner)
{
    if (!job || !printer || !ready(g)) return -1;
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    const QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
    const QRectF page_mm = printer->pageRect(QPrinter::Millimeter);
    job->horzres = page.width();
    job->vertres = page.height();
    job->horzsize = (int32_t)std::lround(page_mm.width());
    job->vertsize = (int32_t)std::lround(page_mm.height());
    job->dpi_x = printer->logicalDpiX();
    job->dpi_y = printer->logicalDpiY();
    job->offset_x = page.left() - paper.left();
    job->offset_y = page.top() - paper.top();
    job->phys_w = job->horzres + 2 * job->offset_x;
    job->phys_h = job->vertres + 2 * job->offset_y;
    // The painter's origin is the corner of the printable area, not of the paper, so the
    // unprintable strip is taken off the half inch: at 600 dpi with an offset of 100, left is 300
    // - 100 = 200.
    job->left = (int32_t)(job->dpi_x * 0.5 - job->offset_x);
    job->top = (int32_t)(job->dpi_y * 0.5 - job->offset_y);
    // The paper less half an inch on each side, turned into millimetres by the ratio of horzsize
    // to horzres, less one. With 207 mm over 4900 pixels and paper 5100 wide at 600 dpi: 207 *
    // 4500 / 4900 rounds to 190, so 189. The grid engine lays out pages from this figure and
    // height_mm.
    job->width_mm = mul_div(job->horzsize, job->phys_w - job->dpi_x, job->horzres) - 1;
    job->height_mm = mul_div(job->vertsize, job->phys_h - job->dpi_y, job->vertres) - 1;
    job->selection = selection;
    job->preview = preview;
    // An empty grid still counts as one page, so first and last stay valid page numbers.
    job->pages = (int32_t)std::max<int64_t>(
        dataed_print_page_count(g, job->height_mm, job->width_mm, selection ? 1 : 0), 1);
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        const int a = printer->fromPage(), b = std::max(printer->toPage(), a);
        if (b - a > DE_PRINT_BIG_JOB && !preview && !big_job_ok(owner, b - a)) return 1;
        // The asked range is cut to the pages that exist: 8 to 12 of a 10-page job becomes 8 to
        // 10.
        job->first = std::min(job->pages, a);
        job->last = std::min(job->pages, b);
    } else {
        // The limit itself passes unasked: 100 pages print at once, 101 bring up the question. A
        // preview never asks.
        if (job->pages > DE_PRINT_BIG_JOB && !preview && !big_job_ok(owner, job->pages)) return 1;
        job->first = 1;
        job->last = job->pages;
    }
    job->footer_font = QFont(QStringLiteral("Courier New"));
    job->footer_font.setStyleHint(QFont::TypeWriter);
    job->footer_font.setPointSize(9);
    // The grid's live font comes first, then the font block it points to, then the application's
    // default font.
    job->screen_font = g->font ? *g->font : (g->logfont ? *g->logfont : QFont());
    // A font sized in points needs no scaling, because Qt converts points with the resolution of
    // the device it draws on. A 12-pixel font at 600 dpi becomes 75 pixels.
    job->print_font = job->screen_font;
    // A font sized in pixels is sized for the screen: scaled to the printer.
    if (job->print_font.pixelSize() > 0)
        job->print_font.setPixelSize(std::max(1, mul_div(job->print_font.pixelSize(), job->dpi_y, 96)));
    return 0;
}

// Works in the grid's screen pixels and multiplies by s on the way to the painter. The page number
// alone decides which columns and rows appear, through the band and row arithmetic below. A page
// without columns still gets its footer.
void de_print_page(de_print_job *job, QPainter *painter, DataGrid *g, int p)
{
    if (!job || !painter || !ready(g)) return;
    job->colour = CDePrefManager::Instance().values.print_color != 0;
    // Printer pixels per screen pixel, with the screen taken as 96 dpi: 6.25 on a 600 dpi printer.
    const double s = job->dpi_y / 96.0;
    const int x0 = job->left, y0 = job->top;
    const QColor window_text = colour_or_black(job->colour, g->palette.num_text);

    painter->save();
    painter->setFont(job->print_font);
    // Measured against the painter's device, so its widths and ascent are already printer pixels
    // and must not be multiplied by s again.
    const QFontMetrics fm(job->print_font, painter->device());
    const double cw = g->char_width > 0 ? g->char_width : 1;
    const double k = fm.averageCharWidth() / cw;
    QPen line(colour_or_black(job->colour, line_colour()));
    // Width 0 is Qt's cosmetic pen: one device pixel, whatever the resolution.
    line.setWidth(0);

    const int64_t c = dataed_print_chars_per_page(g, job->width_mm);
    const int64_t u = std::max<int64_t>(dataed_print_pages_down(g, job->height_mm, job->selection ? 1 : 0), 1);
    // Pages run down a column band before moving right to the next. b is p / u rounded up and r
    // the page within that band, both from 1: with u = 3 pages down, page 5 is band 2, page 2.
    const int64_t b = (p + u - 1) / u;
    const int64_t r = p - u * (b - 1);
    std::string band;
    const bool have_band = dataed_print_page_columns(g, job->width_mm, b, &band, job->selection ? 1 : 0);
    // The column list is as long as the band: a band of many narrow
    // columns prints them all.
    const std::vector<int64_t> cols = have_band ? de_print_band_list(band) : std::vector<int64_t>{};
    if (!cols.empty()) {
        const int64_t n = std::max<int64_t>(dataed_print_rows_per_page(g, job->height_mm), 1);
        int64_t first, last;
        if (!job->selection) {
            first = (r - 1) * n + 1;
            last = std::min(r * n, g->n_rows);
        } else {
            const int64_t sel_last = dataed_print_last_row(g);
            // The selection is known by its last row and its row count: a last row of 120 with 50
            // rows starts at 71. With 40 rows a page, page 2 then begins at 111 and is cut to end
            // at 120.
            const int64_t sel_first = sel_last - dataed_print_rows(g) + 1;
            first = sel_first + (r - 1) * n;
            last = std::min(first + n - 1, sel_last);
        }
        const int x = x0 + (int)(g->rowhead_width * s), y = y0;
        const double rh = g->row_pitch;
        // One row pitch for the header plus one for each data row, so ten rows give lines eleven
        // pitches long.
        const int depth = y + (int)((last - first + 2) * rh * s);
        const int text_dy = (int)((g->text_offset + 1) * s) + fm.ascent();
        int e = 0;   // the running right edge, screen pixels
        for (int64_t row = first; row <= last; ++row) {
            const int i = (int)(row - first + 1);
            // Row 0 is the header, so data starts at i = 1. Each top is computed from i instead of
            // being added up, which keeps rounding from drifting down the page.
            const int top = y + (int)(i * rh * s);
            e = 0;
            for (size_t ci = 0; ci < cols.size(); ++ci) {
                const int64_t col = cols[ci];
                // A column wider than the page is cut to the page's characters: 200 on a page of
                // 90 prints as 90. The lower bound of 1 keeps the width positive.
                const int32_t R = (int32_t)std::min<int64_t>(column_chars(g, col), std::max<int64_t>(c, 1));
                e += (int)(R * cw + 1);
                std::string text;
                int64_t obs = 0;
                int32_t var = 0;
                bool left = false;
                const bool have = g->ep.print_cell_text(g, row, col, &text, &obs, &var, &left);
                if (have) dataed_print_fit_text(g, job->width_mm, &text);
                if (ci == 0) {
                    // The observation number is drawn once per row, with the first column. When
                    // the cell gave none, the grid is asked for it by row. It ends one character
                    // left of the table.
                    const QString num = QString::number(obs ? obs : dataed_row_obs(g, row));
                    const int w = (int)(num.size() * cw * k);
                    painter->setPen(window_text);
                    painter->drawText(x - (int)(cw * s) - w, top + text_dy, num);
                }
                if (row == first) {
                    const int32_t v = dataed_col_var(g, col);
                    const char *name = host_data_var_name_ref(v);
                    // Two characters are left free at the column's sides, but at least 5 are asked
                    // for: a width of 10 gives 8, a width of 4 gives 5.
                    const QString head = QString::fromUtf8(host_data_name_abbrev(name, std::max(R - 2, 5)));
                    const double centre = x + e * s - R * 0.5 * cw * s;
                    painter->setPen(window_text);
                    painter->drawText((int)(centre - fm.horizontalAdvance(head) / 2.0), y + text_dy, head);
                    painter->setPen(line);
                    painter->drawLine(x + (int)(e * s), y, x + (int)(e * s), depth);
                }
                if (have) {
                    const QString t = QString::fromUtf8(text.c_str());
                    // Text keeps half a character from the column's edge on either side. With
                    // 8-pixel characters and a first column of 10, e is 81: left-aligned text
                    // starts at 5 and right-aligned text ends at 77, before scaling.
                    painter->setPen(colour_or_black(job->colour, column_colour(g, col)));
                    if (left)
                        painter->drawText(x + (int)((e - (R - 0.5) * cw) * s), top + text_dy, t);
                    else
                        painter->drawText(x + (int)(e * s - cw * s - fm.horizontalAdvance(t) + cw * 0.5 * s),
                                          top + text_dy, t);
                }
            }
            painter->setPen(line);
            const int under = y + (int)((i + 1) * rh * s);
            painter->drawLine(x, under, x + (int)(e * s), under);
            if (row == first) painter->drawLine(x, y, x, depth);
        }
        painter->setPen(line);
        // The top edge and the line under the header wait until here because e holds the table's
        // full width only after a row has been walked.
        painter->drawLine(x, y, x + (int)(e * s), y);
        painter->drawLine(x, y + (int)(rh * s), x + (int)(e * s), y + (int)(rh * s));
    }
    painter->restore();

    // The footer, half an inch above the paper's bottom edge.
    painter->save();
    painter->setFont(job->footer_font);
    painter->setPen(window_text);
    const QFontMetrics ff(job->footer_font, painter->device());
    // The footer starts where the usable height ends. At 600 dpi with 6600-pixel paper and an
    // offset of 100, top is 200 and fy 6200, which is 6300 from the paper's top, or 300 above its
    // bottom.
    const int fy = job->phys_h + job->top - job->dpi_y;
    const QString stamp = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    painter->drawText(x0, fy + ff.ascent(), job->title + QStringLiteral(" - Printed on ") + stamp);
    // Counts within the printed range, not the whole job: when pages 8 to 10 print, page 9 reads
    // "Page 2/3".
    const QString pg = QStringLiteral("Page %1/%2").arg(p - job->first + 1).arg(job->last - job->first + 1);
    painter->drawText(job->horzres - job->left - ff.horizontalAdvance(pg), fy + ff.ascent(), pg);
    painter->restore();
}

int de_print_run(QPrinter *printer, DataGrid *g, const QString &title, bool preview, QWidget *owner)
{
    de_print_job job;
    job.title = title;
    const bool selection = printer && printer->printRange() == QPrinter::Selection;
    if (de_print_begin(&job, printer, g, selection, preview, owner) != 0) return 0;
    // Comes before painter.begin, which starts the output, so a refused file is not opened for
    // writing.
    if (gui_print_file_refused(owner, printer)) return 0;
    QPainter painter;
    if (!painter.begin(printer)) return 0;
    int drawn = 0;
    for (int p = job.first; p <= job.last; ++p) {
        if (p > job.pages) break;   // past the job's last page: the job ends
        // The painter opens on the first page by itself, so a new page is asked for only from the
        // second on. A failure ends the job, and the pages drawn so far are still counted.
        if (drawn > 0 && !printer->newPage()) break;
        de_print_page(&job, &painter, g, p);
        ++drawn;
    }
    painter.end();
    return drawn;
}

namespace {

DataGrid *view_grid() { return de_editor_grid(); }

}  // namespace

void gui_data_editor_print(QWidget *view, const QString &title)
{
    DataGrid *g = view_grid();
    if (!ready(g)) return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, view);
    gui_print_dialog_guard(&dlg);
    const bool has_selection = dataed_print_possible(g);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, has_selection);
    if (has_selection) dlg.setPrintRange(QAbstractPrintDialog::Selection);
    // The other windows are disabled around the dialog, not the dialog:
    // it is the modal window of the bracket.
    gui_modal_windows(&dlg, 1, 1);
    const int rc = dlg.exec();
    gui_modal_windows(&dlg, 0, 1);
    if (rc == QDialog::Accepted) de_print_run(&printer, g, title, false, view);
}

void gui_data_editor_print_preview(QWidget *view, const QString &title)
{
    DataGrid *g = view_grid();
    if (!ready(g)) return;
    QPrinter printer(QPrinter::HighResolution);
    // No dialog offers the choice here, so the selection is set on the printer directly;
    // de_print_run reads it from there.
    if (dataed_print_possible(g)) printer.setPrintRange(QPrinter::Selection);
    QPrintPreviewDialog dlg(&printer, view);
    gui_print_dialog_guard(&dlg);
    // The preview asks for its pages again whenever it is rebuilt, and each time the whole job is
    // measured anew for the printer it passes. The grid is fetched afresh too; a null one makes
    // de_print_run draw nothing.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [view, title](QPrinter *p) { de_print_run(p, de_editor_grid(), title, true, view); });
    gui_modal_windows(&dlg, 1, 1);
    dlg.exec();
    gui_modal_windows(&dlg, 0, 1);
}
