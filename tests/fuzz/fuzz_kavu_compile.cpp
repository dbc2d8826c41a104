// The Kavu compiler on source text: the input's lines are compiled as a
// Kavu-mode block reads them (statements, continuation lines, function,
// structure and class definitions), nothing is run. The first byte picks
// the optimiser and the version. What the input defined is cleared after
// it, so inputs do not build on each other; until then what it compiled
// may hold at most 64 times the source's size.
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "tests/fuzz/fuzz_common.h"
#include "tests/fuzz/fuzz_held.h"

namespace {

std::vector<std::string> lines;
size_t next_line = 0;

bool read_next(const char *, std::string *line)
{
    if (next_line >= lines.size())
        return false;
    *line = lines[next_line++];
    return true;
}

bool blank(const std::string &t) { return t.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    if (size < 1)
        return 0;
    fuzz::output_sink sink;
    const uint8_t optimise = set_shared.kavuoptimize;
    const int16_t version = interp.version;
    set_shared.kavuoptimize = data[0] & 1;
    static const int16_t versions[] = {1510, 1400, 1100, 900};
    interp.version = versions[(data[0] >> 1) & 3];

    lines.clear();
    next_line = 0;
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    size_t p = 0;
    while (p <= text.size()) {
        size_t e = text.find('\n', p);
        if (e == std::string::npos)
            e = text.size();
        std::string l = text.substr(p, e - p);
        const size_t nul = l.find('\0');
        if (nul != std::string::npos)
            l.resize(nul);
        lines.push_back(l);
        p = e + 1;
    }

    const fuzz::held_meter held;
    std::string line;
    while (read_next(": ", &line)) {
        for (int statements = 0; statements < 1000; ++statements) {
            kvc_ctl = kvc_lex_control();
            kvc_ctl.continuation = true;
            kvc_ctl.in_block = true;
            kvc_ctl.reader = read_next;
            const kvc_result r = kvc_compile(line, 0);
            if (r != KVC_CREATED)
                break;
            const std::string rest = kvc_rest_of_line();
            if (blank(rest))
                break;
            line = rest;
        }
    }
    // The code and definitions compiled stay within a bound of the source.
    held.check(size);
    kvc_ctl = kvc_lex_control();
    kv_clear_all();
    set_shared.kavuoptimize = optimise;
    interp.version = version;
    return 0;
}
