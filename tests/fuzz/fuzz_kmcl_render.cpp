// KMCL rendering: arbitrary directive text through a capture stream, at a
// narrow and a normal line width.
#include <string>

#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    std::string text(reinterpret_cast<const char *>(data), size);
    kmcl_render_text(text, 79);
    kmcl_render_text(text, 13, 1);
    return 0;
}
