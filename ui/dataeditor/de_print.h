// Printing the Data Editor: the data it shows, or the selected block, as a
// table with a header row of variable names, observation numbers at the
// left, grid lines and a footer line (title, date and time, "Page n/m") on
// every page. The grid engine answers the layout questions (rows per page,
// column bands, cell texts, colours); this file measures the printer,
// asks before big jobs, and draws each page from its page number alone,
// so pages print and preview in any order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <QFont>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;
struct DataGrid;

// Pages above which a print (not a preview) asks first.
constexpr int DE_PRINT_BIG_JOB = 100;

struct de_print_job {
    // The device, as read when the job begins.
    int32_t horzres = 0, vertres = 0;     // printable area, pixels
    int32_t horzsize = 0, vertsize = 0;   // printable area, mm
    int32_t dpi_x = 96, dpi_y = 96;
    int32_t offset_x = 0, offset_y = 0;   // printable area within the paper
    int32_t phys_w = 0, phys_h = 0;       // paper, pixels
    int32_t left = 0, top = 0;            // half an inch from the paper's edges
    int32_t width_mm = 0, height_mm = 0;  // usable area
    int32_t pages = 0, first = 1, last = 1;
    bool selection = false, preview = false, colour = false;
    QFont footer_font, screen_font, print_font;
    QString title;
};

// The job's measurements and page range, the big-job question (owner owns
// the box) and the fonts: 0 to print pages first to last; 1 when the
// answer was No; -1 without a ready grid or printer.
int de_print_begin(de_print_job *job, QPrinter *printer, DataGrid *g, bool selection, bool preview,
                   QWidget *owner);
// Draws page p (1-based, of the whole job) onto the painter.
void de_print_page(de_print_job *job, QPainter *painter, DataGrid *g, int page);
// A whole job onto the printer (the printer's page range and Selection
// choice apply): the number of pages drawn; 0 when nothing was printed.
int de_print_run(QPrinter *printer, DataGrid *g, const QString &title, bool preview, QWidget *owner);

// The visible-column numbers of a band text ("_3_4_5" or a lone "7"); empty
// when the text holds none.
std::vector<int64_t> de_print_band_list(const std::string &band);

// The view's Print and Print Preview: the print dialog (with Selection
// chosen when the grid has a printable selection; the program's other
// windows disabled around it), then the job; nothing without a ready grid.
void gui_data_editor_print(QWidget *view, const QString &title);
void gui_data_editor_print_preview(QWidget *view, const QString &title);
