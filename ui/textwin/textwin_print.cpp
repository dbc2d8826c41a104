// Printing of the text windows on a QPrinter: the print dialog, the font
// in printer pixels, the page in cells, the pager's device and the
// drawing of the styled runs and of the line-drawing cells.
// The localised texts come first: their slot table has a member that
// Qt's keyword macros would rename.
#include "ui/textwin/textwin_print.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "include/korva/host/files.h"
#include "include/korva/host/format.h"
#include "include/korva/host/language.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "include/korva/host/textwin.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/textwin/print_dialogs.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_copy.h"
#include "ui/textwin/textwin_font.h"
#include "ui/textwin/textwin_schemes.h"

textwin_print_state textwin_printing;

namespace {

QColor color_of(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int char_len(const char *p, int left)
{
    int32_t cp = 0;
    int n = 0;
    host_utf8_next_char(p, left, &cp, &n);
    return n < 1 ? 1 : n;
}

// A flag of the settings: on when absent, empty or a number above 0.
bool read_flag(const char *section, const char *key)
{
    char buf[64];
    if (!host_pref_get(section, key, nullptr, buf, sizeof buf) || !buf[0]) return true;
    return std::strtod(buf, nullptr) > 0;
}

void read_text(const char *section, const char *key, char (&out)[PRINT_TEXT_MAX + 1])
{
    char buf[512];
    if (!host_pref_get(section, key, "", buf, sizeof buf)) buf[0] = '\0';
    std::snprintf(out, sizeof out, "%s", buf);
}

void screen_dpi(int *x, int *y)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    *x = s ? qRound(s->logicalDotsPerInchX()) : 96;
    *y = s ? qRound(s->logicalDotsPerInchY()) : 96;
    if (*x <= 0) *x = 96;
    if (*y <= 0) *y = 96;
}

// The printable width and height of the printer in its pixels.
QSize printable(QPrinter *p)
{
    const QRect r = p->pageLayout().paintRectPixels(p->resolution());
    return r.size();
}

// Clean-up of a run: the painter and the progress box go, the owner is
// enabled again.
void finish_run(print_job *job)
{
    // A run stopped by its device may end without the document's end: a
    // cancelled document is aborted, not sent.
    if (job->document_open && job->cancelled && job->printer) job->printer->abort();
    job->document_open = false;
    if (job->painter) {
        if (job->painter->isActive()) job->painter->end();
        delete job->painter;
        job->painter = nullptr;
    }
    host_textwin_pager_free(job->pg);
    job->pg = nullptr;
    print_progress_close(job);
    if (job->owner) job->owner->setEnabled(true);
    if (textwin_printing.current == job) textwin_printing.current = nullptr;
}

// Steps shared by the window and the file prints once the printer is
// chosen: the font, the scheme saved, the measure, the progress box and
// the page in cells. False when nothing can be printed.
bool prepare_run(print_job *job, bool from_command, int sx, int sy)
{
    job->cancelled = 0;
    if (from_command) {
        job->logfont.height = job->font_height;
        job->logfont.width = 0;
    }
    // The scheme number and the custom schemes are kept by every run.
    host_pref_set(job->section, "schemetype", std::to_string(job->scheme.scheme).c_str());
    textwin_save_prn_pens(&job->scheme, 2);
    textwin_save_prn_pens(&job->scheme, 3);
    textwin_scheme_apply(&job->scheme);
    if (!print_measure(job, sx, sy)) return false;
    print_progress_open(job);
    const double inches[4] = {job->dleft, job->dtop, job->dright, job->dbottom};
    const QSize page = printable(job->printer);
    const int dpi = job->printer->resolution();
    if (!print_layout(inches, dpi, dpi, page.width(), page.height(), job->char_width, job->line_height, &job->cells)) {
        // Margins that leave no room: the text area keeps at least one
        // line and one column.
        job->cells.lines = std::max(1, job->cells.lines);
        job->cells.columns = std::max(1, job->cells.columns);
    }
    host_textwin_pager_free(job->pg);
    job->pg = host_textwin_pager_new();
    return job->pg != nullptr;
}

void remember_run(const print_job *job)
{
    textwin_printing.last = job->cells;
    textwin_printing.last_pages = job->pages;
    textwin_printing.last_char_width = job->char_width;
    textwin_printing.last_line_height = job->line_height;
}

// The fresh job of a window print: schemes from the section, 1-inch
// margins, the window's selection.
void fresh_job(print_job *job, TextWindow *w)
{
    std::snprintf(job->section, sizeof job->section, "%s", "kmclprn");
    std::snprintf(job->scheme.section, sizeof job->scheme.section, "%s", job->section);
    textwin_read_prn_scheme(&job->scheme);
    job->selection_exists = w && w->hasSelection();
    job->dleft = job->dtop = job->dright = job->dbottom = 1.0;
}

// The font saved in the section, else the default printer font a sixtieth
// of the page wide, in screen units.
void pick_font(print_job *job, int sx)
{
    win_logfont f;
    if (!host_win_read_font(job->section, &f)) {
        job->logfont = f;
        return;
    }
    job->logfont = print_default_logfont();
    const int dpi = std::max(1, job->printer->resolution());
    job->logfont.height = (int)((long long)(printable(job->printer).width() / 60) * sx / dpi);
}

// A printer for a print from a command: the default printer, or the file
// of the print to file. Null when there is none.
QPrinter *command_printer(print_job *job)
{
    if (!job->to_file && QPrinterInfo::defaultPrinter().isNull()) return nullptr;
    auto *p = new QPrinter(QPrinter::HighResolution);
    if (job->to_file) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromStdString(job->output_file));
    } else {
        p->setPrinterName(QPrinterInfo::defaultPrinter().printerName());
    }
    p->setDocName(job->doc_name);
    return p;
}

// The pager's layout for the job: its page in cells, its logo flag and
// its texts, the job's own device.
host_pager_layout pager_layout(print_job *job)
{
    host_pager_layout lay;
    lay.device = print_pager_callback;
    lay.user = job;
    lay.width = job->cells.columns;
    lay.page_length = job->cells.lines;
    lay.left_margin = job->cells.left_cols;
    lay.top_margin = job->cells.top_lines;
    lay.logo = job->print_logo;
    lay.header = job->header;
    lay.user_text = job->name;
    lay.project = job->project;
    return lay;
}

int no_printer()
{
    host_session_print_at(3, "could not initialize printer\n");
    return 693;
}

}  // namespace

QPrinter *textwin_printer()
{
    if (!textwin_printing.printer) textwin_printing.printer = new QPrinter(QPrinter::HighResolution);
    return textwin_printing.printer;
}

win_logfont print_default_logfont()
{
    win_logfont f;
    f.height = -11;
    f.width = 0;
    f.escapement = f.orientation = 0;
    f.weight = 300;
    f.italic = f.underline = f.strikeout = 0;
    f.charset = 1;
    f.out_precision = f.clip_precision = f.quality = 0;
    f.pitch_and_family = 53;
    f.face = "Courier New";
    return f;
}

bool print_layout(const double inches[4], int dpi_x, int dpi_y, int horz_res, int vert_res, int char_width,
                  int line_height, print_geometry *out)
{
    print_geometry g;
    const int cw = std::max(1, char_width), lh = std::max(1, line_height);
    // A margin's pixels, truncated, in cells; one wider than any page
    // counts as the page's own size in cells, so that it leaves no room
    // (its pixels would not fit an int).
    auto cells = [](double dots, int cell, int page) {
        const double limit = (double)page + cell;
        if (!(std::fabs(dots) < limit)) return (dots < 0 ? -1 : 1) * (page / cell + 1);
        return (int)std::trunc(dots) / cell;
    };
    g.left_cols = cells(dpi_x * inches[0], cw, horz_res);
    g.top_lines = cells(dpi_y * inches[1], lh, vert_res);
    g.right_cols = cells(dpi_x * inches[2], cw, horz_res);
    g.bottom_lines = cells(dpi_y * inches[3], lh, vert_res);
    g.lines = vert_res / lh - g.top_lines - g.bottom_lines;
    g.columns = horz_res / cw - g.left_cols - g.right_cols;
    *out = g;
    for (int k = 0; k < 4; ++k)
        if (inches[k] < 0) return false;
    return g.lines > 0 && g.columns > 0;
}

void print_margin_text(const char *text, double *value)
{
    std::string t(text ? text : "");
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty()) return;
    double v = 0;
    if (!host_lang_number_read(t.c_str(), &v, false) || !std::isfinite(v)) {
        *value = 1.0;
        return;
    }
    // A negative margin would push the text off the page: the margin
    // stays as it was.
    if (v < 0) return;
    *value = v;
}

void print_read_margins(print_job *job)
{
    struct {
        const char *key;
        double *field;
    } m[] = {{"dleft", &job->dleft}, {"dright", &job->dright}, {"dtop", &job->dtop}, {"dbottom", &job->dbottom}};
    for (const auto &e : m) {
        char buf[128];
        if (!host_pref_get(job->section, e.key, "1.0", buf, sizeof buf)) std::snprintf(buf, sizeof buf, "1.0");
        print_margin_text(buf, e.field);
    }
}

void print_read_output_settings(print_job *job)
{
    read_text(job->section, "header", job->header);
    read_text(job->section, "name", job->name);
    read_text(job->section, "project", job->project);
    job->print_line_numbers = read_flag(job->section, "dolines");
    job->print_header = read_flag(job->section, "doheader");
    job->print_logo = read_flag(job->section, "dologo");
}

void print_save_output_settings(const print_job *job)
{
    host_pref_set(job->section, "header", job->header);
    host_pref_set(job->section, "name", job->name);
    host_pref_set(job->section, "project", job->project);
    host_pref_set(job->section, "dolines", std::to_string(job->print_line_numbers).c_str());
    host_pref_set(job->section, "doheader", std::to_string(job->print_header).c_str());
    host_pref_set(job->section, "dologo", std::to_string(job->print_logo).c_str());
}

bool print_measure(print_job *job, int sx, int sy)
{
    if (!job->printer) return false;
    const int dpi = std::max(1, job->printer->resolution());
    QFont f = textwin_qfont(job->logfont);
    const int h = job->logfont.height < 0 ? -job->logfont.height : job->logfont.height;
    f.setPixelSize(std::max(1, (int)((long long)h * dpi / std::max(1, sy))));
    f.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    f.setFixedPitch(true);
    job->font = f;
    const QFontMetrics fm(f, job->printer);
    job->line_height = std::max(1, fm.height() + fm.leading());
    job->char_width = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
    job->ascent = fm.ascent();
    (void)sx;
    return true;
}

QFont textwin_font_variant(const QFont &font, bool italic, bool bold, bool underline)
{
    QFont f = font;
    if (italic) f.setItalic(true);
    if (bold) f.setWeight(QFont::Bold);
    if (underline) f.setUnderline(true);
    return f;
}

void print_draw_chars(print_job *job, int x, int y, const char *text, int nbytes, bool drawing)
{
    QPainter &p = *job->painter;
    const int cw = job->char_width, lh = job->line_height;
    int col = 0;
    for (int i = 0; i < nbytes;) {
        const int k = char_len(text + i, nbytes - i);
        const int x0 = x + cw * col;
        const unsigned char b = (unsigned char)text[i];
        if (drawing && k == 1 && textwin_is_drawing_byte(b)) {
            textwin_draw_box(p, b, x0, x0 + cw, y, y + lh - 1, x0 + cw / 2, y + lh / 2);
        } else {
            p.drawText(x0, y + job->ascent, QString::fromUtf8(text + i, k));
        }
        col += std::max(1, textwin_char_width(text + i, k));
        i += k;
    }
}

void print_draw_line(print_job *job, int left, int row, const uint8_t *line, bool number_mode)
{
    if (!job->painter || !line) return;
    QPainter &p = *job->painter;
    const host_kmcl_line parts = host_textwin_line_parts(line);
    const char *text = parts.text;
    const int len = std::max(0, parts.text_length);
    const uint8_t *runs = parts.runs;
    const int y = (row + job->cells.top_lines) * job->line_height;
    // A number stands right-aligned with one blank before the text area.
    if (number_mode) left -= textwin_text_width(text, len) + 1;
    for (int pos = 0; pos < len;) {
        uint16_t style = 0;
        int end = host_textwin_run_end(runs, pos, &style);
        if (end <= pos || end > len) end = len;
        const int slot = style & HOST_KMCL_ST_CLASS;
        const textwin_work_pen &pen = job->scheme.pens[slot == 0 ? 3 : slot];
        const QColor color = color_of(pen.color);
        p.setPen(QPen(color, 1));
        const bool italic = (style & HOST_KMCL_ST_FONT) == HOST_KMCL_ST_ITALIC;
        const bool bold = (style & HOST_KMCL_ST_FONT) == HOST_KMCL_ST_BOLD || pen.bold;
        const bool ul = (style & HOST_KMCL_ST_UL) || pen.underline;
        const bool drawing = style & HOST_KMCL_ST_LINE;
        p.setFont(italic || bold || ul ? textwin_font_variant(job->font, italic, bold, ul) : job->font);
        const int width = textwin_text_width(text + pos, end - pos);
        if (host_pref_char_alignment() && (bold || drawing || width != end - pos)) {
            const int col = left + textwin_text_width(text, pos);
            print_draw_chars(job, col * job->char_width, y, text + pos, end - pos, drawing);
        } else {
            p.drawText((left + pos) * job->char_width, y + job->ascent, QString::fromUtf8(text + pos, end - pos));
        }
        pos = end;
    }
    p.setFont(job->font);
}

int print_pager_callback(void *user, const uint8_t *data, int code)
{
    auto *job = static_cast<print_job *>(user);
    if (!job) return 0;
    switch (code) {
    case HOST_PAGER_LINE:
        if (!job->document_open || job->cancelled) return job->cancelled ? HOST_PAGER_STOP : 0;
        print_draw_line(job, job->cells.left_cols, job->row, data, false);
        ++job->row;
        return 0;
    case HOST_PAGER_FIRST_PAGE: {
        job->printer->setDocName(job->doc_name);
        job->painter = new QPainter;
        if (!job->painter->begin(job->printer)) {
            job->failed = true;
            return HOST_PAGER_STOP;
        }
        job->document_open = true;
        job->pages = 1;
        job->headers = 0;
        job->row = 0;
        job->painter->setFont(job->font);
        if (job->owner) job->owner->setEnabled(false);
        print_progress_status(job, true);
        return 0;
    }
    case HOST_PAGER_HEADER:
        if (!job->document_open) return 0;
        if (job->cancelled) return HOST_PAGER_STOP;
        // The first page was begun with the document; each later head
        // starts a new one. The run's own count: a file is paged by a
        // pager of its own, not the job's.
        if (job->headers++ > 0) {
            if (!job->printer->newPage()) {
                job->cancelled = 1;
                return HOST_PAGER_STOP;
            }
            ++job->pages;
        }
        job->painter->setFont(job->font);
        if (job->cells.top_lines >= 2 && job->print_header && data)
            print_draw_line(job, job->cells.left_cols, -2, data, false);
        job->row = 0;
        return 0;
    case HOST_PAGER_NUMBER:
        if (job->document_open && job->print_line_numbers && data)
            print_draw_line(job, job->cells.left_cols, job->row, data, true);
        return 0;
    case HOST_PAGER_END_PAGE:
        if (job->cancelled) return HOST_PAGER_STOP;
        QApplication::processEvents();
        return job->cancelled ? HOST_PAGER_STOP : 0;
    case HOST_PAGER_END_DOC:
        if (!job->document_open) return 0;
        if (job->cancelled) {
            job->printer->abort();
        } else {
            print_progress_status(job, false);
        }
        job->painter->end();
        job->document_open = false;
        return 0;
    default: return 0;
    }
}

void textwin_print_contents(TextWindow *w)
{
    if (!w) return;
    print_job job;
    fresh_job(&job, w);
    textwin_print_setup(&job, w, false);
}

int textwin_print_setup(print_job *job, TextWindow *w, bool from_command)
{
    if (!w) return 0;
    textwin_printing.current = job;
    job->owner = w->window();
    int sx = 96, sy = 96;
    screen_dpi(&sx, &sy);
    QPrinter *own = nullptr;
    if (from_command) {
        own = command_printer(job);
        if (!own) {
            textwin_printing.current = nullptr;
            return no_printer();
        }
        job->printer = own;
    } else {
        job->printer = textwin_printer();
        job->printer->setDocName(job->doc_name);
        job->printer->setPrintRange(QPrinter::AllPages);
        QPrintDialog dlg(job->printer, w);
        gui_print_dialog_guard(&dlg);
        dlg.setOption(QAbstractPrintDialog::PrintSelection, job->selection_exists != 0);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        if (dlg.exec() != QDialog::Accepted) {
            textwin_printing.current = nullptr;
            return 0;
        }
        job->use_selection = job->selection_exists && job->printer->printRange() == QPrinter::Selection;
    }
    pick_font(job, sx);
    if (!from_command) {
        print_read_output_settings(job);
        if (print_settings_run(job, w) != 0) {
            textwin_printing.current = nullptr;
            return 0;
        }
    }
    if (!prepare_run(job, from_command, sx, sy)) {
        finish_run(job);
        delete own;
        return 0;
    }
    textwin *rec = w->record();
    int32_t first = textwin_first_index(rec) + 1, last = rec->total;
    textwin_sel sel;
    if (job->use_selection && textwin_selection(rec, &sel)) {
        first = std::max(first, std::min(sel.first_line, sel.last_line) + 1);
        last = std::min(last, std::max(sel.first_line, sel.last_line) + 1);
    }
    const int32_t sent = host_textwin_pager_print(
        job->pg, pager_layout(job), [](void *r, int32_t n) { return textwin_line(static_cast<textwin *>(r), n); },
        rec, first, last);
    textwin_printing.last_lines_sent = sent;
    remember_run(job);
    finish_run(job);
    delete own;
    job->printer = nullptr;
    // A cancelled print to a file leaves no partial file behind.
    if (job->cancelled && job->to_file) host_file_unlink(job->output_file.c_str());
    // A print from a command tells when the printer took nothing.
    return from_command && job->failed ? no_printer() : 0;
}

int textwin_print(int fd, print_job *job, bool plain)
{
    QWidget *owner = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible()) {
            owner = top;
            break;
        }
    textwin_printing.current = job;
    job->owner = owner;
    int sx = 96, sy = 96;
    screen_dpi(&sx, &sy);
    QPrinter *own = command_printer(job);
    if (!own) {
        textwin_printing.current = nullptr;
        return no_printer();
    }
    job->printer = own;
    pick_font(job, sx);
    if (!prepare_run(job, true, sx, sy)) {
        finish_run(job);
        delete own;
        return 0;
    }
    const int rc = host_textwin_pager_print_file(fd, pager_layout(job), plain ? 1 : 0);
    if (rc && job->document_open) {
        job->printer->abort();
        job->painter->end();
        job->document_open = false;
    }
    remember_run(job);
    finish_run(job);
    delete own;
    job->printer = nullptr;
    // Break or Cancel: the partial output file goes.
    if ((rc || job->cancelled) && job->to_file) host_file_unlink(job->output_file.c_str());
    return rc ? rc : job->failed ? no_printer() : 0;
}

void print_job_from_settings(print_job *job, const prn_settings *copy)
{
    const host_print_settings c = host_textwin_print_settings(copy);
    std::snprintf(job->section, sizeof job->section, "%s", c.section);
    std::snprintf(job->scheme.section, sizeof job->scheme.section, "%s", job->section);
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 8; ++k) {
            const host_print_pen &t = c.pens[s][k];
            textwin_pen &p = job->scheme.schemes[s].pen[k];
            p.red = t.red, p.green = t.green, p.blue = t.blue, p.bold = t.bold, p.underline = t.underline;
        }
    job->scheme.scheme = (c.scheme >= 0 && c.scheme <= 3) ? c.scheme : 0;
    textwin_scheme_apply(&job->scheme);
    std::snprintf(job->header, sizeof job->header, "%s", c.header);
    std::snprintf(job->name, sizeof job->name, "%s", c.user);
    std::snprintf(job->project, sizeof job->project, "%s", c.project);
    job->print_logo = c.logo;
    job->print_header = c.print_header;
    job->print_line_numbers = c.line_numbers;
    job->dleft = c.left, job->dtop = c.top, job->dright = c.right, job->dbottom = c.bottom;
    int sx = 96, sy = 96;
    screen_dpi(&sx, &sy);
    // The size in points as a height in screen pixels.
    job->font_height = -std::max(1, (int)std::lround(c.font_size * (double)sy / 72.0));
    job->to_file = c.to_file;
    job->output_file = c.print_path;
}
