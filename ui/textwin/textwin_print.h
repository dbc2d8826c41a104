// Printing of the text windows: the Results window and every Viewer page
// print their rendered lines in the character cells of one fixed-pitch
// printer font, each style run in its printer-scheme colour with its bold,
// italic and underline marks, line drawing as lines. The pager lays the
// pages out (header line, logo block, command numbers); this file sets it
// up with the page's geometry, feeds it the lines and draws what it asks
// for on a QPrinter. The print translators print files and windows through
// the same code. The settings live in the section "kmclprn".
#pragma once
#include <QFont>
#include <QString>

#include <cstdint>
#include <string>

#include "include/korva/host/textwin.h"
#include "include/korva/host/win_settings.h"
#include "ui/textwin/textwin_record.h"

class QPainter;
class QPrinter;
class QWidget;
class TextWindow;
class PrintProgressBox;

constexpr int PRINT_TEXT_MAX = 80;   // bytes of the header, name and project texts

// The page in cells: the margins and the text area.
struct print_geometry {
    int32_t left_cols = 0, right_cols = 0, top_lines = 0, bottom_lines = 0;
    int32_t lines = 0, columns = 0;
};

// One print run.
struct print_job {
    QString doc_name = QStringLiteral("Korva output");
    std::string output_file;        // print to file: the printer's output goes there
    QPrinter *printer = nullptr;
    QPainter *painter = nullptr;
    PrintProgressBox *progress = nullptr;
    QWidget *owner = nullptr;
    win_logfont logfont;            // the print font in screen units
    QFont font;                     // the print font in printer pixels
    textwin_prn_scheme scheme;
    int32_t line_height = 0, char_width = 0, ascent = 0;
    pager *pg = nullptr;            // made for the run, freed at its end (copies of a job share it)
    uint8_t cancelled = 0, print_logo = 1, print_header = 1, print_line_numbers = 1, selection_exists = 0;
    uint8_t use_selection = 0;      // Selection was chosen in the print dialog
    double dleft = 1.0, dtop = 1.0, dright = 1.0, dbottom = 1.0;   // inches
    print_geometry cells;
    int32_t font_height = 0;        // from a command: the font's height in screen units
    char section[16] = "kmclprn";
    uint8_t to_file = 0;
    int32_t row = 0;
    int32_t pages = 0;              // pages begun on the printer
    int32_t headers = 0;            // page heads the pager has asked for in the run
    bool document_open = false;
    bool failed = false;            // the printer would not start the document
    char header[PRINT_TEXT_MAX + 1] = "", name[PRINT_TEXT_MAX + 1] = "", project[PRINT_TEXT_MAX + 1] = "";
};

// What lasts between print runs: the printer chosen in the print dialog,
// the job whose dialogs run, and the page of the last run.
struct textwin_print_state {
    QPrinter *printer = nullptr;    // made on first use
    print_job *current = nullptr;
    print_geometry last;            // cells of the last run that printed
    int32_t last_lines_sent = 0;    // window lines handed to the pager
    int32_t last_pages = 0;
    int32_t last_char_width = 0, last_line_height = 0;   // the cell of the last run, in printer pixels
};
extern textwin_print_state textwin_printing;

// The printer of the print dialog (made on first use, kept to the end).
QPrinter *textwin_printer();

// The default printer font: "Courier New", weight 300, fixed pitch.
win_logfont print_default_logfont();

// The page in cells from the margins in inches, the printer's dots per
// inch, its printable width and height in pixels and the font's cell.
// False when the margins leave no line or no column.
bool print_layout(const double inches[4], int dpi_x, int dpi_y, int horz_res, int vert_res, int char_width,
                  int line_height, print_geometry *out);

// Reads the margins a Printer Preferences dialog saved ("dleft", "dright",
// "dtop", "dbottom") into the job.
void print_read_margins(print_job *job);
// A margin text into *value: empty leaves it, a text that is no number
// gives 1.0, a negative number leaves it.
void print_margin_text(const char *text, double *value);
// The flags and texts of the Output Settings ("header", "name", "project",
// "dolines", "doheader", "dologo"); a flag is on when absent, empty or a
// number above 0.
void print_read_output_settings(print_job *job);
void print_save_output_settings(const print_job *job);

// The print font in printer pixels from the job's font, measured: line
// height, character width. False without a printer.
bool print_measure(print_job *job, int screen_dpi_x, int screen_dpi_y);

// A variant of a font with italic, bold (weight 700) or underline set.
QFont textwin_font_variant(const QFont &font, bool italic, bool bold, bool underline);

// The pager's device (user: the job); 0 or PAGER_STOP.
int print_pager_callback(void *user, const uint8_t *data, int code);
// Draws one rendered line at a row, or its line number (number mode).
void print_draw_line(print_job *job, int left, int row, const uint8_t *line, bool number_mode);
// Draws a run character by character in its cells (line drawing as lines).
void print_draw_chars(print_job *job, int x, int y, const char *text, int nbytes, bool drawing);

// Prints a text window from its menu or print button: a fresh job with
// the printer schemes from "kmclprn" and 1-inch margins.
void textwin_print_contents(TextWindow *w);
// Prints the lines of a text window (from_command: the default printer,
// the job's font height, no Output Settings). 0, or a return code.
int textwin_print_setup(print_job *job, TextWindow *w, bool from_command);
// Prints a KMCL or, with plain set, a text file through a KMCL stream on
// the default printer; 0, or a return code.
int textwin_print(int fd, print_job *job, bool plain);
// A job filled from a printer translator's settings copy.
void print_job_from_settings(print_job *job, const prn_settings *copy);
