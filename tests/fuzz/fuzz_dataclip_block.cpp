// The Data Editor's private clipboard block: any bytes read and checked
// into a plan. A plan that is handed out must keep its promise: every
// column's cells, and the bytes of every strL reference, lie inside the
// block, and every descriptor text lies within its field. The walk below
// reads all of them, as a paste would, so that the sanitizers catch a cell
// or reference the checks let through.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/winhost/window/dataclip_block.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::output_sink sink;
    // The block exactly as long as the input, so that a read past its end
    // is one past the allocation.
    std::vector<char> block(data, data + size);
    const char *b = block.empty() ? nullptr : block.data();
    dataclip_plan plan;
    const int rc = dataclip_plan_read(b, (int64_t)size, 7, &plan);
    if (rc != DATACLIP_OK) {
        if (!plan.cols.empty())
            __builtin_trap();
        return 0;
    }
    if (plan.cols.size() != (size_t)plan.h.columns || plan.h.rows <= 0)
        __builtin_trap();
    double sum = 0;
    size_t bytes = 0;
    for (size_t i = 0; i < plan.cols.size(); ++i) {
        const dataclip_column &c = plan.cols[i];
        if (c.name.size() > (size_t)DATACLIP_NAME_W || c.label.size() > (size_t)DATACLIP_LABEL_W ||
            c.format.size() > (size_t)DATACLIP_FORMAT_W || c.vlabel.size() > (size_t)DATACLIP_VLAB_W)
            __builtin_trap();
        if (c.width <= 0 || c.cells < 0 || c.cells + (int64_t)plan.h.rows * c.width > (int64_t)size)
            __builtin_trap();
        for (int64_t j = 0; j < plan.h.rows; ++j) {
            const char *cell = dataclip_cell(plan, b, i, j);
            if (c.type == ST_STRL) {
                const dataclip_strl r = dataclip_strl_of(cell);
                if (r.kind != DATACLIP_STRL_TEXT && r.kind != DATACLIP_STRL_BINARY)
                    __builtin_trap();
                // The value's bytes as a paste takes them.
                const std::string value(b + r.offset, (size_t)r.length);
                bytes += value.size();
            } else if (storage_type_is_str(c.type)) {
                bytes += strnlen(cell, (size_t)c.width);
            } else {
                sum += dataed_cell_double(c.type, cell);
            }
        }
    }
    // Keeps the reads from being thrown away.
    volatile double keep = sum + (double)bytes;
    (void)keep;
    return 0;
}
