// Paragraphs and the rich text of table cells: the inline style tag
// "<%fn:...,fst:...,fs:...,fc:...,bg:...,>", appending runs, resolving a
// paragraph's or a cell's runs into drawable runs with inherited fonts,
// sizes, styles and colours, fitting them into lines and drawing those
// lines at the document's cursor (over pages) or in a box.
#pragma once
#include <hpdf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/docs/pdf/pdf_store.h"

// A parsed tag: the outputs keep what the caller put in them for keys the
// tag does not carry. kind -2 for the reset tag "<%%>", -1 without a font,
// -3 for a font that cannot be resolved, else the resolver's kind.
struct pdfd_tag {
    int32_t style = 0;
    double size = 0;
    pdft_rgb color, background;
    std::string source, name;
    int32_t kind = 0;
    int32_t face_index = 0;
    size_t text_start = 0;   // the byte after the tag's ">"
};
// 0 when the text opens with "<%" and the tag closes with ">", else 1.
int pdfd_parse_rich_text(const std::string &text, pdfd_tag *tag);

// Appends a tagged text to a paragraph: 0, or 1 for an id outside 0-4999,
// a missing paragraph, a text without a closed tag, or a font that cannot
// be resolved (the run is still added when keep_unresolved is set).
int pdfd_paragraph_add_string(int32_t id, const std::string &text, bool keep_unresolved);
int pdfd_paragraph_set_font(int32_t id, const std::string &family, const char *style);

// A resolved run, ready to measure and draw.
struct pdfd_rrun {
    int kind = 1;   // 1 text, 2 image
    HPDF_Font font = nullptr;
    double size = 12;
    int32_t style = 1;
    double color[3] = {0, 0, 0};
    double line_height = 0, ascent = 0, descent = 0, gap = 0;
    double bg[3] = {1, 1, 1};
    bool has_bg = false;
    HPDF_Image image = nullptr;
    double image_width = 0, image_height = 0;
    std::string text;
    int32_t breaks = 0;
};

struct pdfd_rstyle {
    HPDF_Font font = nullptr;
    double size = 12;
    int32_t style = 1;
    double color[3] = {0, 0, 0};
    double line_height = 0, ascent = 0, descent = 0, gap = 0;
    double first_indent = 0, left_indent = 0, right_indent = 0;
    int32_t halign = 0, valign = 8;
    double top_spacing = 0, bottom_spacing = 0, line_spacing = 2;
    // The background behind runs without one of their own (a paragraph's).
    double bg[3] = {1, 1, 1};
    bool has_bg = false;
};

// Resolving: 0 / 1 (a missing document, paragraph or table, or a font or
// image that cannot be loaded).
int pdfd_paragraph_resolve_runs(int32_t slot, int32_t para, pdfd_rstyle *st, std::vector<pdfd_rrun> *runs);
int pdfd_cell_resolve_runs(int32_t slot, int32_t table, int32_t row, int32_t col, pdfd_rstyle *st,
                           std::vector<pdfd_rrun> *runs);

// A place in a run list: run (0-based) and byte.
struct pdfd_pos {
    size_t run = 0;
    size_t byte = 0;
};

// Height of resolved runs laid out in a width (every line plus its line
// spacing, and the extra line breaks).
double pdfd_runs_height(int32_t slot, const pdfd_rstyle &st, const std::vector<pdfd_rrun> &runs, double width,
                        int32_t halign);
// Height of the first line of resolved runs laid out in a width (its line
// spacing and tallest run); 0 without runs.
double pdfd_runs_first_line_height(int32_t slot, const pdfd_rstyle &st, const std::vector<pdfd_rrun> &runs,
                                   double width, int32_t halign);
// Draws resolved runs in a box from a start place; writes where drawing
// stopped (the end when everything fitted) and the height used; done is
// set when the last run was completed. With force_first the first line is
// drawn even when it is taller than the box (a box that is a whole page
// body: nothing larger will come).
int pdfd_runs_draw_box(int32_t slot, const pdfd_rstyle &st, const std::vector<pdfd_rrun> &runs, double left,
                       double top, double right, double bottom, int32_t halign, pdfd_pos start, pdfd_pos *stop,
                       double *used, bool *done, bool cell_shift, bool force_first = false);

int pdfd_add_paragraph(int32_t slot, int32_t para);
