// The text translators to PDF: a KMCL file (kmcl2pdf), a text log
// (log2pdf) or a text file (txt2pdf) rendered through the pager into a
// libharu document by the text PDF page writer: a monospaced grid of
// character cells 0.6 times the font size wide, one line per font size,
// colours, bold and underline by output style, box-drawing characters as
// strokes, the header line, command numbers and the logo band on the
// first page; characters Courier lacks come from the added fonts and,
// with autofont, from installed fonts that cover them.
#pragma once
#include <hpdf.h>

#include <cstdint>

#include "kernel/docs/pdf/pdf_doc.h"
#include "kernel/graphics/translators/tr_settings.h"

// The page writer's state over one translation.
struct pdf_text_writer {
    pdf_text_settings rec;                // the working copy; page margins in points during a run
    PdfDocument *doc = nullptr;
    HPDF_Page page = nullptr;
    int32_t page_counter = 1;
    int32_t lines_used = 0;               // lines on the current page (the logo's three included)
    int32_t chars_used = 0;
    bool own_pages = false;               // the page was started by the writer, not the pager
    HPDF_Font mono[4] = {nullptr, nullptr, nullptr, nullptr};   // plain, bold, italic, bold italic
    bool mono_tried[4] = {false, false, false, false};
    HPDF_Font added = nullptr;            // the first added font
};

// The pager's page device (user data: the writer).
int pdf_text_page_callback(void *user, const uint8_t *line, int code);

int translate_text_pdf(int fd, const char *target, const pdf_text_settings *stored, int kind);
struct tr_window;
int translate_viewer_pdf(const tr_window *window, const char *target, const pdf_text_settings *stored, int kind);
// The options (mode 6 allows scheme()).
int pdf_text_options_parse(pdf_text_settings *copy, int mode);
