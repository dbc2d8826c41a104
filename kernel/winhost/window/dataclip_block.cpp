// Reading and checking the private clipboard block into a plan.
#include "kernel/winhost/window/dataclip_block.h"

#include <cstring>

#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/names.h"

namespace {

int32_t get_i32(const char *p)
{
    int32_t x;
    std::memcpy(&x, p, 4);
    return x;
}

// A NUL-padded field's text, read within its width.
std::string field(const char *p, size_t width) { return std::string(p, strnlen(p, width)); }

bool known_type(uint16_t t) { return (t >= 1 && t <= ST_STR_MAX) || t == ST_STRL || t >= ST_DOUBLE; }

// A new variable of an older one-missing-value code takes the current type
// of its kind.
uint16_t current_type(uint16_t t)
{
    switch (t) {
    case ST_OLD_DOUBLE: return ST_DOUBLE;
    case ST_OLD_FLOAT: return ST_FLOAT;
    case ST_OLD_LONG: return ST_LONG;
    case ST_OLD_INT: return ST_INT;
    case ST_OLD_BYTE: return ST_BYTE;
    default: return t;
    }
}

// The descriptor of column i, its texts within their fields.
dataclip_column descriptor(const char *d, bool same_process)
{
    dataclip_column c;
    std::memcpy(&c.type, d, 2);
    c.new_type = current_type(c.type);
    c.width = c.type == ST_STRL ? DATACLIP_STRL_REF : storage_type_width(c.type);
    c.name = field(d + 2, DATACLIP_NAME_W);
    c.label = field(d + 131, DATACLIP_LABEL_W);
    c.format = field(d + 452, DATACLIP_FORMAT_W);
    fmt_spec f{};
    if (!c.format.empty() && fmt_parse(c.format.c_str(), 0, &f) != 0) c.format.clear();
    if (same_process) {
        c.vlabel = field(d + 509, DATACLIP_VLAB_W);
        if (!c.vlabel.empty() && name_check(c.vlabel.c_str(), false) != 0) c.vlabel.clear();
    }
    return c;
}

// Every strL reference of column c names a kind the writer writes and
// bytes inside the block.
bool strl_column_inside(const dataclip_plan &plan, const char *block, size_t i)
{
    for (int64_t j = 0; j < plan.h.rows; ++j) {
        const dataclip_strl r = dataclip_strl_of(dataclip_cell(plan, block, i, j));
        if (r.kind != DATACLIP_STRL_TEXT && r.kind != DATACLIP_STRL_BINARY) return false;
        if (!dataclip_strl_inside(r.offset, r.length, plan.size)) return false;
    }
    return true;
}

int refuse(dataclip_plan *plan)
{
    plan->cols.clear();
    return DATACLIP_CORRUPT;
}

}  // namespace

bool dataclip_cell_inside(int64_t pos, int64_t width, int64_t size)
{
    return pos >= 0 && width >= 0 && pos <= size && width <= size - pos;
}

bool dataclip_strl_inside(int64_t offset, int64_t length, int64_t size)
{
    return dataclip_cell_inside(offset, length, size);
}

dataclip_strl dataclip_strl_of(const char *cell)
{
    dataclip_strl r;
    r.kind = (uint8_t)cell[0];
    r.length = get_i32(cell + 1);
    r.offset = get_i32(cell + 5);
    return r;
}

int dataclip_plan_read(const char *block, int64_t size, int32_t own_pid, dataclip_plan *plan)
{
    *plan = dataclip_plan{};
    plan->size = size;
    // A copy right of the last variable is the bare header: only a block
    // shorter than that is refused here.
    if (!block || size < DATACLIP_HEADER || size > DATACLIP_SIZE_LIMIT) return refuse(plan);
    double total = 0;
    std::memcpy(&total, block + 4, 8);
    if (!(total == (double)size)) return refuse(plan);
    dataclip_header &h = plan->h;
    h.pid = get_i32(block);
    h.columns = get_i32(block + 12);
    h.rows = get_i32(block + 16);
    if (h.columns < 0 || h.rows < 0) return refuse(plan);
    if (h.columns == 0 || h.rows == 0) return DATACLIP_EMPTY;
    if ((int64_t)DATACLIP_HEADER + (int64_t)DATACLIP_DESC * h.columns >= size) return refuse(plan);
    const bool same = h.pid == own_pid;
    plan->cols.reserve((size_t)h.columns);
    for (int32_t i = 0; i < h.columns; ++i) {
        dataclip_column c = descriptor(block + DATACLIP_HEADER + (int64_t)DATACLIP_DESC * i, same);
        if (!known_type(c.type)) return refuse(plan);
        plan->cols.push_back(std::move(c));
    }
    // The cells, column after column: each column's rows wholly inside the
    // block (rows < 2^31 and a cell at most 2045 bytes: no overflow).
    int64_t pos = DATACLIP_HEADER + (int64_t)DATACLIP_DESC * h.columns;
    for (dataclip_column &c : plan->cols) {
        const int64_t bytes = (int64_t)h.rows * c.width;
        if (!dataclip_cell_inside(pos, bytes, size)) return refuse(plan);
        c.cells = pos;
        pos += bytes;
    }
    for (size_t i = 0; i < plan->cols.size(); ++i)
        if (plan->cols[i].type == ST_STRL && !strl_column_inside(*plan, block, i)) return refuse(plan);
    return DATACLIP_OK;
}

double dataed_cell_double(uint16_t type, const char *cell)
{
    if (type < ST_DOUBLE) return 0x1p1023;
    return dsa_cell_number(type, cell);
}

void dataclip_column_doubles(const dataclip_plan &plan, const char *block, size_t i, int64_t rows, double *out)
{
    const uint16_t type = plan.cols[i].type;
    for (int64_t j = 0; j < rows; ++j) out[j] = dataed_cell_double(type, dataclip_cell(plan, block, i, j));
}
