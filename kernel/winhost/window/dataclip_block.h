// The Data Editor's private clipboard block ("_Korva_DataBinaryClip_v3"),
// read and checked whole into a plan before a paste changes anything.
//
// The layout and the plan are include/korva/host/dataclip_types.h.
//
// The block comes from the clipboard, so from anyone: every count, cell and
// reference is checked against the block's own size before the plan is
// handed out. A paste that holds a plan reads only inside the block.
#pragma once
#include <cstdint>

#include "include/korva/host/dataclip_types.h"

// Reads the block of size bytes into *plan and checks all of it, in this
// order: the header (at least its 20 bytes, below 2^31, its total size
// equal to the block's, counts not negative), the empty shape (0 columns
// or rows: DATACLIP_EMPTY, nothing to paste), the descriptors (inside the
// block, known type codes), every column's cells (inside the block) and
// every strL reference (a known kind, its bytes inside the block).
// own_pid is the reading process's id: value-label names are taken only
// from a block of the same process. DATACLIP_OK, DATACLIP_EMPTY or
// DATACLIP_CORRUPT; with anything but DATACLIP_OK the plan holds no column.
int dataclip_plan_read(const char *block, int64_t size, int32_t own_pid, dataclip_plan *plan);

// The reference a strL cell holds.
dataclip_strl dataclip_strl_of(const char *cell);

// Whether the `width` bytes at pos lie wholly inside a block of size bytes
// (64-bit arithmetic: no count of the block can overflow it).
bool dataclip_cell_inside(int64_t pos, int64_t width, int64_t size);
// Whether a strL reference's bytes lie inside the block.
bool dataclip_strl_inside(int64_t offset, int64_t length, int64_t size);
// A private numeric cell decoded by its source type into a double: missing
// codes of each type become the matching missing value, an older type's
// single missing value becomes ".", and any other code gives ".".
double dataed_cell_double(uint16_t type, const char *cell);
// The first rows cells of numeric column i of a plan read from block,
// decoded as dataed_cell_double does, into out.
void dataclip_column_doubles(const dataclip_plan &plan, const char *block, size_t i, int64_t rows, double *out);
