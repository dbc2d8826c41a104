// Macro expansion: a few global and local macros are defined once, then the
// input is expanded (their values are stored again before each input)
// as a command line in a buffer of the line capacity; the
// expansion must stay inside the buffer and release its work buffers.
// The buffer is kept from input to input, as the command-line buffer is
// kept from line to line, so the bytes behind the end of a line are those
// an earlier line left there; only the line and its NUL are written.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    interp.local_kind = NOBJ_LOCAL_MACRO;
    fuzz::output_sink sink;
    // The same macros before every input (an input may change them).
    mac_store("g", "global value");
    mac_store("nested", "`g' and `l'");
    mac_store("_l", "local value");
    mac_store("_i", "7");
    mac_store("_list", "a b c d");
    std::string text = fuzz::text_of(data, size);
    size_t cap = static_cast<size_t>(mac_line_capacity());
    if (text.size() >= cap)
        text.resize(cap - 1);
    static std::vector<char> buf(cap, '\0');
    std::memcpy(buf.data(), text.c_str(), text.size() + 1);
    mac_expand_buffer(buf.data());
    if (std::memchr(buf.data(), '\0', cap) == nullptr)
        __builtin_trap();
    if (interp.workbuf.top != interp.workbuf.base || interp.mac_depth != 0)
        __builtin_trap();
    // The same text as an expression of a macro function's `=`.
    char out[512];
    mac_eval_text(text.c_str(), "%18.0g", out, sizeof out);
    return 0;
}
