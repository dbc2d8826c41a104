// The grid's paste: the clipboard's private block or its text written
// straight into the dataset at the current cell, with new variables and
// observations as needed, promotion and recasting, names from the block or
// from the first row, one comment line in the Results and the change
// counters raised at the end. Main thread only.
#pragma once
#include <cstdint>
#include <string>

struct DataGrid;
struct ClipTextReader;

// The options record Paste Special hands to the grid's paste entry point
// (7 bytes, packed): the first row holds names (1) or data (0), quotes group
// delimiters and line ends, quotes are removed from string cells, and the
// reader's delimiter word (ctr_delimiter_code).
#pragma pack(push, 1)
struct dataed_paste_options {
    uint8_t first_row_names = 0;
    uint8_t quotes = 0;
    uint8_t strip_quotes = 0;
    int32_t delimiter = 0;
};
#pragma pack(pop)
static_assert(sizeof(dataed_paste_options) == 7);

// Outcomes of the pastes below.
enum : int {
    DATAED_PASTE_DONE = 0,       // cells stored (or nothing to store), the paste ran to its end
    DATAED_PASTE_REFUSED = 1,    // refused before any change (message shown, or a question declined)
    DATAED_PASTE_STOPPED = 2,    // stopped part way: what was stored so far stays (message shown)
    DATAED_PASTE_CELL_EDIT = 3,  // one text cell handed to the cell edit as if typed
};

// The Paste command (Ctrl+V, Shift+Insert, the menus): refuses anything but
// a single-cell selection, asks while observations are filtered, then
// pastes the private form when the clipboard has it, else its text.
void dataed_paste_command(DataGrid *g);

// The grid's entry point for a text paste of the clipboard: options null
// takes the defaults (tab only, quotes ordinary, the first-row question
// asked when the reader guesses names); else a dataed_paste_options record
// and no question. Returns one of the outcomes above.
int dataed_paste(DataGrid *g, const void *options);

// Puts the reader's cells into the dataset at the current cell. The reader
// has its text loaded (ctr_load) and its delimiter and quote options set;
// this tells it the first-row choice, scans and pastes. Paste Special calls
// it with its own reader holding the text it pinned at opening.
int dataed_paste_text_block(DataGrid *g, ClipTextReader *r, bool first_row_names);

// Puts a private block of size bytes (as the grid's Copy writes it) into the
// dataset at the current cell. The whole block is read and checked first
// (dataclip_block.h): a corrupt one is refused with the dataset unchanged.
int dataed_paste_private_block(DataGrid *g, const char *block, int64_t size);

// One step of making a free variable name in place: a name ending in "_"
// and two digits has the number raised (above 99: done, unchanged), else
// "_01" is appended (a name over 126 bytes first loses 3). True when done:
// no variable has the result, or it cannot be a name.
bool dataed_next_name(std::string *name);

// "*(2 variables, 3 observations pasted into data editor)" and its line end.
std::string dataed_paste_log_text(int64_t rows, int64_t columns);

// Whether a text paste of one column and one data row may hand its cell to
// the cell edit: the first row is data, the cell is at most 2045 bytes and
// holds no CR or LF (a quoted line end would otherwise reach the keyboard
// ring).
bool dataed_paste_single_cell(int64_t columns, int64_t data_rows, bool first_row_names, const std::string &cell);
