// The two forms the grid's Copy puts on the clipboard, and the checks and
// field reads of the private form that its paste makes.
//
// The text form is UTF-16 text, TAB between cells and CR LF after each row
// (a single cell bare). The private form is a little-endian packed block:
// a 20-byte header (process id i32, total size f64, columns i32, rows i32),
// one 638-byte descriptor per column (type u16, name 129, label 321,
// format 57, value-label name 129 bytes, NUL-padded), then the cells
// column after column (raw stored bytes; a strL as a 9-byte reference:
// kind u8, length i32, offset i32) and the strL bytes back to back.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DataGrid;

constexpr const char DATACLIP_MIME[] = "application/x-korva-databinaryclip-v3";
constexpr int DATACLIP_HEADER = 20;
constexpr int DATACLIP_DESC = 638;
constexpr int DATACLIP_NAME_W = 129, DATACLIP_LABEL_W = 321, DATACLIP_FORMAT_W = 57, DATACLIP_VLAB_W = 129;
constexpr int DATACLIP_STRL_REF = 9;
constexpr uint8_t DATACLIP_STRL_BINARY = 129, DATACLIP_STRL_TEXT = 130;

// The copy options the Data Editor preferences give.
struct dataclip_options {
    bool names = true;    // a names line above a selection of more than one cell
    bool vlabels = true;  // labelled values as their labels in the text form
};

// The text form of the grid's selection (without the final zero, which the
// clipboard adds). Always succeeds.
bool dataed_clip_text(DataGrid *g, const dataclip_options &opt, std::u16string *out);
// The private form of the grid's selection with pid as the process id;
// false when the rows or the total size reach 2^31.
bool dataed_clip_binary(DataGrid *g, int32_t pid, std::vector<char> *out);

// Copy (commands 147 and 769): both forms on the clipboard; the refusals as
// message boxes.
void dataed_copy(DataGrid *g);

// ---- reading the private form -------------------------------------------

struct dataclip_header {
    int32_t pid = 0;
    int32_t columns = 0;
    int32_t rows = 0;
};
// What a descriptor gives a paste, every text read within its field.
struct dataclip_column {
    uint16_t type = 0;            // as written
    uint16_t new_type = 0;        // the type a new variable takes (older codes mapped)
    std::string name, label;
    std::string format;           // "" when absent or refused by the format parser
    std::string vlabel;           // "" when absent, refused by the name check, or from another process
    int width = 0;                // bytes a cell takes in the block
};
enum : int { DATACLIP_OK = 0, DATACLIP_EMPTY = 1, DATACLIP_CORRUPT = 2 };
// Checks a block of size bytes in the order the paste makes them and reads
// its descriptors: DATACLIP_OK, DATACLIP_EMPTY (0 columns or rows: nothing
// to paste) or DATACLIP_CORRUPT. own_pid is the reading process's id.
int dataclip_read(const char *block, int64_t size, int32_t own_pid, dataclip_header *h,
                  std::vector<dataclip_column> *cols);
// Whether the cell of `width` bytes at pos lies wholly inside the block.
bool dataclip_cell_inside(int64_t pos, int64_t width, int64_t size);
// Whether a strL reference's bytes lie inside the block.
bool dataclip_strl_inside(int64_t offset, int64_t length, int64_t size);
// A private numeric cell decoded by its source type into a double.
double dataed_cell_double(uint16_t type, const char *cell);
