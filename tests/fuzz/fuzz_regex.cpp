// The regular-expression engine: the input is a pattern, a newline, and a
// subject; the pattern is compiled and, when it compiles, run on the subject.
#include <cstring>
#include <string>

#include "kernel/interp/core/mem_block.h"
#include "kernel/expr/strings/regex_engine.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::output_sink sink;
    std::string all = fuzz::text_of(data, size);
    size_t nl = all.find('\n');
    std::string pattern = all.substr(0, nl);
    std::string subject = nl == std::string::npos ? "" : all.substr(nl + 1);
    regex_prog *p = regex_compile(pattern.c_str());
    if (p) {
        if (regex_exec(p, subject.c_str()) == 1) {
            // A match lies inside the subject and its groups inside the match.
            const char *lo = subject.c_str(), *hi = lo + subject.size();
            for (int i = 0; i < REGEX_NSUBEXP; ++i) {
                if (!p->startp[i] || !p->endp[i])
                    continue;
                if (p->startp[i] < lo || p->endp[i] > hi || p->startp[i] > p->endp[i])
                    __builtin_trap();
            }
        }
        mem_free(p);
    }
    return 0;
}
