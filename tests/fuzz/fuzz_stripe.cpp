// The stripe grammar: the first byte chooses the version, the mode and the
// quiet switch, the rest is one element's text. A parsed element is written
// back in every mode and quote style into buffers of several sizes and
// appended to a stripe, which is written back and searched for the text.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    if (size < 1) return 0;
    fuzz::output_sink sink;
    static const int versions[] = {1000, 1100, 1300, 1400, 1500, 1510, 1099, 1499};
    const int version = versions[data[0] & 7];
    const int mode = (data[0] >> 3) % 3;
    const int quiet = (data[0] >> 5) & 1;
    interp.user_version = static_cast<int16_t>((data[0] >> 6) & 1 ? 1510 : 1400);
    const std::string text = fuzz::text_of(data + 1, size - 1);
    ms_eldesc *desc = ms_desc_new();
    if (!desc) return 0;
    parse_ctx ctx{};
    if (ms_desc_parse(&ctx, desc, text.c_str(), version, quiet, mode, 1) == 0) {
        for (int64_t cap : {1, 7, 64, 5292})
            for (int m = 0; m <= 6; ++m)
                for (int q = 0; q <= 2; ++q) {
                    std::vector<char> buf(static_cast<size_t>(cap) + 1, '\x7f');
                    ms_desc_format(desc, m, q, buf.data(), cap);
                    if (buf[static_cast<size_t>(cap)] != '\x7f') __builtin_trap();
                    if (std::strlen(buf.data()) >= static_cast<size_t>(cap)) __builtin_trap();
                }
        ms_drop("F", 10, 0);
        if (ms_stripe *ms = ms_create("F", 10, 2)) {
            if (ms_append_desc(ms, desc) == 0) {
                std::vector<char> buf(PARSE_TOKEN_SIZE);
                for (int m = 0; m <= 5; ++m)
                    ms_elements_text(ms, 0, ms->nel, m, m % 3, 1, 1, buf.data(), static_cast<int64_t>(buf.size()));
                int idx = -1;
                ms_eldesc *work = ms_desc_new();
                if (work) {
                    for (int m = 0; m <= 2; ++m) ms_find(&ctx, ms, -1, text.c_str(), m, 1, &idx, work);
                    ms_desc_free(work);
                }
            }
            ms_drop("F", 10, 0);
        }
    }
    ms_desc_free(desc);
    return 0;
}
