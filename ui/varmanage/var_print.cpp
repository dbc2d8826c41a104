// Printing the Variables Manager's list.
#include "ui/varmanage/var_print.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "include/korva/host/dataset.h"
#include "include/korva/host/files.h"
#include "include/korva/host/format.h"
#include "platform/settings_store.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/varmanage/var_list.h"

namespace {

// Lays the list out as a table on a printer and keeps the page set-up in the settings. The page
// count comes from varmgr_print_measure, and varmgr_print calls it first, then works out the same
// geometry and rows again to draw them. Both go through measure_page, which reads the kept margins
// itself, so the printer should have been through varmgr_page_setup_apply for its paper and
// orientation to match. Row heights start as the view's pixels and are scaled to the printer,
// while column widths are shares of the page width.
constexpr const char *PAGE_SETUP = "VariableManager\\PageSetup";

// A kept margin in millimetres; false when none is kept.
bool kept_margin(const char *name, int *mm)
{
    std::string v;
    // A return of 0 with a non-empty value counts as kept; anything else is treated as no margin.
    if (settings_get(PAGE_SETUP, name, v) != 0 || v.empty())
        return false;
    char *end = nullptr;
    // The whole string must be a number: "12" passes, while "12mm" or "12.5" stops strtol early
    // and is refused. The result is written only after the range check, so a failure leaves *mm
    // untouched.
    const long x = std::strtol(v.c_str(), &end, 10);
    if (!end || *end || x < 0 || x > 1000)
        return false;
    *mm = (int)x;
    return true;
}

// The kept margins; false unless all four are kept.
bool kept_margins(QMargins *mm)
{
    // One missing or malformed margin discards the other three as well, so kept and default
    // margins are never mixed on one page.
    int l = 0, t = 0, r = 0, b = 0;
    if (!kept_margin("LeftMargin", &l) || !kept_margin("TopMargin", &t) || !kept_margin("RightMargin", &r) ||
        !kept_margin("BottomMargin", &b))
        return false;
    *mm = QMargins(l, t, r, b);
    return true;
}

// The page size of a kept paper name; invalid for an unknown name.
QPageSize paper_named(const std::string &key)
{
    // The key is the one varmgr_page_setup writes from QPageSize::key(), so both sides must go on
    // using the same naming.
    for (int id = 0; id <= (int)QPageSize::LastPageSize; ++id) {
        const auto size = static_cast<QPageSize::PageSizeId>(id);
        if (QPageSize::key(size).toStdString() == key)
            return QPageSize(size);
    }
    return QPageSize();
}

// The printer's page in device units.
struct page_geometry {
    // The left and top are relative to the printable area, where the painter has its origin, not
    // to the paper's corner.
    int left = 0, top = 0, width = 0, height = 0;
    // Turns the view's pixels into printer units, taking 96 pixels to the inch: at 600 dpi it is
    // 6.25, so a 20-pixel row becomes 125 units.
    double scale = 1.0;
};

page_geometry measure_page(QPrinter *printer)
{
    page_geometry g;
    const QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    // The distance between the paper's corner and the painter's origin. Margins are counted from
    // the paper's edge, so this part of them is already spent: a 300-unit margin with the
    // printable area starting at 100 leaves a left of 200.
    const int off_x = page.left() - paper.left(), off_y = page.top() - paper.top();
    const int dpi_x = printer->logicalDpiX(), dpi_y = printer->logicalDpiY();
    // Half an inch from the paper's edges, or the kept margins, in the
    // printable area's units.
    double left = dpi_x * 0.5, right = left, top = dpi_y * 0.5, bottom = top;
    if (QMargins mm; kept_margins(&mm)) {
        left = mm.left() * dpi_x / 25.4;
        right = mm.right() * dpi_x / 25.4;
        top = mm.top() * dpi_y / 25.4;
        bottom = mm.bottom() * dpi_y / 25.4;
    }
    g.left = (int)(left - off_x);
    g.top = (int)(top - off_y);
    // Taken from the paper and not from the printable area, because the margins are full distances
    // from the paper's edges: 5100 units with margins of 300 on both sides give 4500.
    g.width = paper.width() - (int)(left + right);
    g.height = paper.height() - (int)(top + bottom);
    g.scale = dpi_y / 96.0;
    return g;
}

std::vector<int> rows_to_print(CVariableEditorView *view, bool selection)
{
    // Group rows are never printed.
    if (selection)
        return view->SelectedRows();
    const CVarListModel *m = view->Model();
    std::vector<int> rows;
    rows.reserve((size_t)m->Shown());
    for (int i = 0; i < m->Shown(); ++i)
        if (!m->IsGroupRow(i))
            rows.push_back(i);
    return rows;
}

int row_height(CVariableEditorView *view, const std::vector<int> &rows)
{
    // The first printable row's height; without one, the first row's.
    const int first = !rows.empty() ? rows[0] : (view->Model()->Shown() > 0 ? 0 : -1);
    const int h = first >= 0 ? view->sizeHintForRow(first) : 0;
    // Keeps the height above zero, since varmgr_print_measure divides the page by it.
    return h > 0 ? h : view->fontMetrics().height() + 2;
}

// The visible columns from Variable on, in the header's order, with the
// width each gets when they share the total in proportion to their widths.
std::vector<std::pair<int, int>> print_columns(CVariableEditorView *view, int total)
{
    QHeaderView *h = view->header();
    std::vector<std::pair<int, int>> cols;
    int sum = 0;
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical < VM_COL_NAME || h->isSectionHidden(logical))
            continue;
        cols.emplace_back(logical, h->sectionSize(logical));
        sum += h->sectionSize(logical);
    }
    // The product is formed in long long because width times printer units can exceed an int.
    // Widths 100, 200, 100 over 4500 units become 1125, 2250, 1125; rounding down keeps their sum
    // within the total.
    for (auto &c : cols)
        c.second = sum > 0 ? (int)((long long)c.second * total / sum) : 0;
    return cols;
}

}  // namespace

QString gui_print_fit_text(const QString &text, int column_width, int average_char_width)
{
    if (average_char_width <= 0)
        return text;
    // With a column of 700 units and an average character of 60, c is 11, so a wider text keeps 8
    // columns plus the dots. At c of 3 or less there is no room for both, and the text is returned
    // whole.
    const int c = column_width / average_char_width;
    const QByteArray u = text.toUtf8();
    const int64_t width = host_utf8_display_width(u.constData(), u.size());
    if (width > std::max(c, 3) && c > 3) {
        const int64_t bytes = host_utf8_bytes_for_columns(u.constData(), u.size(), c - 3);
        return QString::fromUtf8(u.constData(), (int)bytes) + QStringLiteral("...");
    }
    return text;
}

QString gui_dataset_file_name()
{
    const std::string fn = host_data_filename();
    const size_t n = fn.size();
    if (n >= 1 && n <= 5286) {
        // The name part is never longer than the path, so the path's length plus the terminator is
        // enough room.
        std::string file(n + 1, '\0');
        host_file_split_path(fn.c_str(), nullptr, file.data());
        file.resize(std::strlen(file.c_str()));
        if (!file.empty())
            return QString::fromUtf8(file.c_str());
    }
    return QStringLiteral("Untitled");
}

varmgr_print_plan varmgr_print_measure(QPrinter *printer, CVariableEditorView *view, bool selection)
{
    varmgr_print_plan plan;
    const page_geometry g = measure_page(printer);
    const std::vector<int> rows = rows_to_print(view, selection);
    plan.rows = (int)rows.size();
    const double line = row_height(view, rows) * g.scale;
    // One line of the page goes to the captions: a height of 6000 with lines of 125 holds 48
    // lines, so 47 rows. With 100 rows that makes 2 full pages and a third for the last 6.
    plan.rows_per_page = line > 0 ? (int)(g.height / line) - 1 : 0;
    if (plan.rows > 0 && plan.rows_per_page > 0)
        plan.pages = plan.rows / plan.rows_per_page + (plan.rows % plan.rows_per_page ? 1 : 0);
    return plan;
}

int varmgr_print(QPrinter *printer, CVariableEditorView *view, bool selection)
{
    const varmgr_print_plan plan = varmgr_print_measure(printer, view, selection);
    // No rows, or a page too short for one row, ends here before any output is started.
    if (plan.pages == 0)
        return 0;
    const page_geometry g = measure_page(printer);
    const std::vector<int> rows = rows_to_print(view, selection);
    // Asked before the painter begins, because begin() starts the print job.
    if (gui_print_file_refused(view, printer))
        return 0;
    QPainter p;
    if (!p.begin(printer))
        return 0;
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Courier);
    font.setPointSize(9);
    p.setFont(font);
    // Metrics taken for the printer are in its units, the same as the column widths they are
    // compared with.
    const QFontMetrics fm(font, printer);
    const int avg = fm.averageCharWidth();
    const int line = (int)(row_height(view, rows) * g.scale);
    const auto cols = print_columns(view, g.width);
    const auto header_cols = print_columns(view, g.width - 2 * g.left);
    const CVarListModel *m = view->Model();
    const QString file = gui_dataset_file_name();
    size_t next = 0;
    for (int page = 1; page <= plan.pages; ++page) {
        // The painter already stands on the first page, so a new one is started only between
        // pages; otherwise the job would open with a blank sheet.
        if (page > 1)
            printer->newPage();
        // The captions and the rule under them.
        int x = g.left;
        for (const auto &[col, w] : header_cols) {
            p.drawText(x, g.top + fm.ascent(), gui_print_fit_text(m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(), w, avg));
            x += w;
        }
        const int rule_y = g.top + line - 25;
        p.drawLine(g.left, rule_y, g.left + g.width, rule_y);
        for (int k = 1; k <= plan.rows_per_page && next < rows.size(); ++k, ++next) {
            const int y = g.top + (int)(line * k);
            x = g.left;
            for (const auto &[col, w] : cols) {
                const QString text = QString::fromUtf8(m->Text(rows[next], col).c_str());
                p.drawText(x, y + fm.ascent(), gui_print_fit_text(text, w, avg));
                x += w;
            }
        }
        // The footer: file name, date and time, and the page number.
        const int fy = g.height + g.top;
        const QString when = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        p.drawText(g.left, fy, file + QStringLiteral(" - Printed on ") + when);
        const QString pages = QStringLiteral("Page %1/%2").arg(page).arg(plan.pages);
        // The right edge is fixed and the text's own width subtracted, so the number stays aligned
        // as it gains digits.
        p.drawText(g.left + g.width - fm.horizontalAdvance(pages), fy, pages);
    }
    p.end();
    return plan.pages;
}

void varmgr_page_setup_apply(QPrinter *printer)
{
    std::string v;
    // Each setting is applied on its own; one that is absent or unknown leaves what the printer
    // already has.
    if (settings_get(PAGE_SETUP, "Paper", v) == 0 && !v.empty())
        if (const QPageSize size = paper_named(v); size.isValid())
            printer->setPageSize(size);
    if (settings_get(PAGE_SETUP, "Orientation", v) == 0 && !v.empty())
        printer->setPageOrientation(v == "landscape" ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Comes last because QPrinter checks margins against the current page, which the size and
    // orientation have by then settled.
    if (QMargins mm; kept_margins(&mm))
        printer->setPageMargins(QMarginsF(mm), QPageLayout::Millimeter);
}

bool varmgr_page_setup(QWidget *owner)
{
    // This printer is only a carrier for the page layout the dialog edits; nothing is printed on
    // it.
    QPrinter printer;
    // Nothing kept yet: the dialog shows the half-inch margins the pages
    // print with.
    if (QMargins mm; !kept_margins(&mm))
        printer.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    varmgr_page_setup_apply(&printer);
    QPageSetupDialog dlg(&printer, owner);
    // Remembered once so that the two gui_modal_windows calls around the dialog stay paired.
    const bool bracket = gui_main_frame() != nullptr;
    if (bracket)
        gui_modal_windows(&dlg, 1, 1);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (bracket)
        gui_modal_windows(&dlg, 0, 1);
    if (!ok)
        return false;
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    settings_batch_begin();
    settings_set(PAGE_SETUP, "Paper", layout.pageSize().key().toUtf8().constData());
    settings_set(PAGE_SETUP, "Orientation", layout.orientation() == QPageLayout::Landscape ? "landscape" : "portrait");
    // Whole millimetres are written because kept_margin refuses decimals; 12.7 is therefore kept
    // as 13.
    settings_set(PAGE_SETUP, "LeftMargin", std::to_string(std::lround(m.left())).c_str());
    settings_set(PAGE_SETUP, "TopMargin", std::to_string(std::lround(m.top())).c_str());
    settings_set(PAGE_SETUP, "RightMargin", std::to_string(std::lround(m.right())).c_str());
    settings_set(PAGE_SETUP, "BottomMargin", std::to_string(std::lround(m.bottom())).c_str());
    settings_batch_end();
    return true;
}
