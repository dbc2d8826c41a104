// The Data Editor's private clipboard block ("_Korva_DataBinaryClip_v3"):
// its layout and the plan a paste reads it into, as the kernel's reader
// (kernel/winhost/window/dataclip_block.h) and the desktop's paste share
// them.
//
// The block is little-endian and packed: a 20-byte header (process id i32,
// total size f64, columns i32, rows i32), one 638-byte descriptor per
// column (type u16, name 129, label 321, format 57, value-label name 129
// bytes, NUL-padded), then the cells column after column (the raw stored
// bytes; a strL as a 9-byte reference: kind u8, length i32, offset i32
// from the start of the block) and the strL bytes back to back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char DATACLIP_MIME[] = "application/x-korva-databinaryclip-v3";
constexpr int DATACLIP_HEADER = 20;
constexpr int DATACLIP_DESC = 638;
constexpr int DATACLIP_NAME_W = 129, DATACLIP_LABEL_W = 321, DATACLIP_FORMAT_W = 57, DATACLIP_VLAB_W = 129;
constexpr int DATACLIP_STRL_REF = 9;
constexpr uint8_t DATACLIP_STRL_BINARY = 129, DATACLIP_STRL_TEXT = 130;
// A block is below 2^31 bytes.
constexpr int64_t DATACLIP_SIZE_LIMIT = 2147483647;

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
    int64_t cells = 0;            // offset of the column's first cell
};

// A block read and checked: its shape, its columns and where their cells
// lie. Every cell of every column, and the bytes of every strL reference,
// lie inside the block.
struct dataclip_plan {
    dataclip_header h;
    std::vector<dataclip_column> cols;
    int64_t size = 0;             // of the block
};

// A strL cell's reference.
struct dataclip_strl {
    uint8_t kind = DATACLIP_STRL_TEXT;   // DATACLIP_STRL_BINARY or DATACLIP_STRL_TEXT
    int32_t length = 0;                  // bytes (a text's terminating zero not counted)
    int32_t offset = 0;                  // of the bytes, from the start of the block
};

enum : int { DATACLIP_OK = 0, DATACLIP_EMPTY = 1, DATACLIP_CORRUPT = 2 };

// The cell of column i at row j (both from 0) of a plan read from block.
inline const char *dataclip_cell(const dataclip_plan &plan, const char *block, size_t i, int64_t j)
{
    const dataclip_column &c = plan.cols[i];
    return block + c.cells + j * c.width;
}
