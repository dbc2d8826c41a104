// The store of PDF paragraphs and tables that Kavu code defines before it
// places them into documents: two process-wide maps keyed by id, their
// records with every default, and the operations that edit them (text
// runs, borders, margins, spans, rows and columns) or record the layout's
// progress. Plain data only; nothing is drawn here.
//
// Results: 0 success, 1 a missing table (or paragraph), -4 out of memory,
// unless an operation says otherwise. Rows and columns are 1-based in the
// operations the built-ins call and 0-based in those of the layout (the
// ones named so below). An index outside the object is refused with the
// missing-object code: nothing outside the cells, rows or runs is touched.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Style bits shared by runs, paragraphs and cells.
enum : int32_t {
    PDFT_REGULAR = 1,
    PDFT_BOLD = 2,
    PDFT_ITALIC = 4,
    PDFT_UNDERLINE = 8,
    PDFT_STRIKE = 16,
    PDFT_SUPER = 32,
    PDFT_SUB = 64,
};

// What a cell holds.
enum pdft_content_kind : int32_t {
    PDFT_PLAIN = 0,
    PDFT_IMAGE = 1,
    PDFT_TABLE = 2,
    PDFT_PARAGRAPH = 3,
    PDFT_RICH = 4,
};

struct pdft_rgb {
    int32_t r = -1, g = -1, b = -1;
    bool given() const { return r >= 0 && g >= 0 && b >= 0; }
};

struct pdft_run {
    std::string font_source;
    std::string font_name;
    int32_t font_kind = -1;   // -1 none, -2 reset tag, -3 not found, 0.. resolved
    int32_t face_index = 0;
    double font_size = 0.0;
    int32_t style = 0;
    pdft_rgb color;
    pdft_rgb background;
    std::string text;         // an image run's file path
    int32_t line_breaks = 0;
    double image_width = -1.0;  // -1 marks a text run
    double image_height = -1.0;
    bool is_image() const { return image_width != -1.0 || image_height != -1.0; }
};

struct pdft_paragraph {
    std::string font_source;
    std::string font_name;
    int32_t font_kind = -1;
    int32_t face_index = -1;
    double font_size = 0.0;
    int32_t style = PDFT_REGULAR;
    pdft_rgb color;
    pdft_rgb background;
    double first_indent = 0.0;
    double left_indent = 0.0;
    double right_indent = 0.0;
    int32_t halign = -1;
    int32_t valign = -1;
    double top_spacing = 0.0;
    double bottom_spacing = 0.0;
    double line_spacing = -1.0;
    std::vector<pdft_run> runs;
};

struct pdft_border {
    double width = 1.0;
    int32_t r = 0, g = 0, b = 0;
};

struct pdft_row {
    double natural = 0.0;    // the three doubles the layout keeps per row
    double remaining = 0.0;
    double split = 0.0;
    int32_t keep = 0;        // set by _pdf_table_split_row
};

struct pdft_cell {
    int32_t layout_done = 1;
    int32_t drawn_chars = 0;
    int32_t resume_run = 1;
    int32_t resume_pos = 0;
    double height = 0.0;
    int32_t content_start = 1;
    int32_t top_switch = 1;
    int32_t left_switch = 1;
    int32_t right_switch = 1;
    int32_t bottom_switch = 1;
    int32_t kind = PDFT_PLAIN;
    int32_t halign = 0;
    int32_t valign = 5;
    int32_t rowspan = 1;
    int32_t colspan = 1;
    int32_t nested = -1;
    double margin_top = 2.0;
    double margin_left = 2.0;
    double margin_bottom = 2.0;
    double margin_right = 2.0;
    pdft_border left;
    pdft_border right;
    pdft_border top;
    pdft_border bottom;
    pdft_rgb background;
    std::string font_source;
    std::string font_name;
    int32_t font_kind = 0;
    int32_t face_index = -1;
    double font_size = 0.0;
    int32_t font_style = PDFT_REGULAR;
    pdft_rgb color{0, 0, 0};
    std::vector<pdft_run> runs;
};

struct pdft_table {
    int32_t type = 1;
    double x_offset = 0.0;
    double y_offset = 0.0;
    double height = 0.0;
    std::vector<pdft_row> row_records;
    int32_t parent = -1;
    int32_t layout_part = 0;
    int32_t rows = 0;
    int32_t cols = 0;
    double width = 0.0;        // laid-out width
    double total_width = 0.0;
    std::vector<double> col_widths;
    std::vector<pdft_cell> cells;
    double indentation = 0.0;  // -1 centred, -2 right-aligned
    double width_fraction = 0.0;
    int32_t halign = 0;
    double top_spacing = 0.0;
    double bottom_spacing = 0.0;
    pdft_border side_left;
    pdft_border side_right;
    pdft_border side_top;
    pdft_border side_bottom;
    pdft_border inside_h;
    pdft_border inside_v;

    // The cell of 0-based row r and column c, or null outside the table.
    pdft_cell *at(int32_t r, int32_t c)
    {
        if (r < 0 || c < 0 || r >= rows || c >= cols) return nullptr;
        const size_t k = static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c);
        return k < cells.size() ? &cells[k] : nullptr;
    }
};

extern std::map<int32_t, pdft_paragraph> pdft_paragraphs;
extern std::map<int32_t, pdft_table> pdft_tables;

// Lookups: null for an id not in its map.
pdft_paragraph *pdft_paragraph_find(int32_t id);
pdft_table *pdft_table_find(int32_t id);

// Creation and release. New ids are one above the largest in use (0 for an
// empty map); a negative id releases every paragraph, or every table of
// the given type.
int32_t pdft_paragraph_new();
void pdft_paragraph_release(int32_t id);
int32_t pdft_table_new(int32_t rows, int32_t cols);
void pdft_table_release(int32_t id, int32_t type);
// Grows a table to (rows + added_rows) x (cols + added_cols): the old cells
// keep their row and column, the new ones are default cells, the counts are
// updated and, when columns are added, every width becomes 1/columns.
// Returns the id, -1 for a missing table, -4 out of memory (nothing
// changed then).
int32_t pdft_table_extend(int32_t id, int64_t added_cells, int32_t added_rows, int32_t added_cols);

// Progress of the layout (0-based rows and columns).
int pdft_table_set_offset(int32_t id, double x, double y);
int pdft_row_set(int32_t id, int32_t row, double natural, double remaining, double split);
int pdft_row_get(int32_t id, int32_t row, double *natural, double *remaining, double *split, int32_t *keep);
int pdft_cell_set_done(int32_t id, int32_t row, int32_t col, int32_t value);
int pdft_cell_set_drawn_chars(int32_t id, int32_t row, int32_t col, int32_t count);
int pdft_cell_set_resume(int32_t id, int32_t row, int32_t col, int32_t run, int32_t pos);

// The snapshot of one cell that the layout reads (0-based row and column).
struct pdft_cell_snapshot {
    int32_t kind, halign, valign, rowspan, colspan;
    double margin_top, margin_bottom, margin_left, margin_right;
    double border_left, border_right, border_top, border_bottom;
    double bg[3], color_left[3], color_right[3], color_top[3], color_bottom[3];
    int32_t nested, drawn_chars, resume_run, resume_pos;
    double height;
    std::string text;   // the single run's text, else empty
    double image_height, image_width;
    int32_t layout_done, content_start, top_switch, left_switch, bottom_switch, right_switch;
};
int pdft_cell_get(int32_t id, int32_t row, int32_t col, pdft_cell_snapshot *out);

// Text runs. The paragraph form returns 1 when a run was appended, 0 when
// the text was joined to the last (reset-tag) run, -1 for a missing
// paragraph. The cell forms take 1-based rows and columns, except the line
// break and style-bit forms (0-based).
int pdft_paragraph_add_run(int32_t id, const pdft_run &run);
int pdft_cell_add_run(int32_t id, int32_t row, int32_t col, bool formatted, const pdft_run &run, bool append);
int pdft_cell_set_image(int32_t id, int32_t row, int32_t col, const std::string &path);
int pdft_cell_add_linebreak(int32_t id, int32_t row, int32_t col);
int pdft_cell_set_style_bits(int32_t id, int32_t row, int32_t col, int32_t bits);
// A run's text (0-based run), with its line-break count; null for a
// missing object. A cell without runs gives "" and 0.
const std::string *pdft_paragraph_run_text(int32_t id, int32_t run, int32_t *breaks);
const std::string *pdft_cell_run_text(int32_t id, int32_t row, int32_t col, int32_t run, int32_t *breaks);

// Borders, margins and spans (1-based rows and columns). Side words are
// lower-case "all", "top", "left", "bottom", "insideh", "insidev"; any
// other word means the right side.
int pdft_table_set_borderwidth(int32_t id, const std::string &side, double width);
int pdft_table_set_bordercolor(int32_t id, const std::string &side, int32_t r, int32_t g, int32_t b);
int pdft_cell_set_borderwidth(int32_t id, int32_t row, int32_t col, const std::string &side, double width);
int pdft_cell_set_bordercolor(int32_t id, int32_t row, int32_t col, const std::string &side, int32_t r, int32_t g, int32_t b);
int pdft_cell_set_margin(int32_t id, int32_t row, int32_t col, const std::string &side, double margin);
int pdft_cell_set_rowspan(int32_t id, int32_t row, int32_t col, int32_t n);
int pdft_cell_set_colspan(int32_t id, int32_t row, int32_t col, int32_t n);
int pdft_cell_set_span(int32_t id, int32_t row, int32_t col, int32_t n, int32_t m);

// Rows and columns: insert after position p (0 = before the first), or
// delete a 1-based row or column.
int pdft_table_add_row(int32_t id, int32_t p);
int pdft_table_del_row(int32_t id, int32_t row);
int pdft_table_add_col(int32_t id, int32_t p);
int pdft_table_del_col(int32_t id, int32_t col);
