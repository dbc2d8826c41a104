// Display formats: parsing in every mode, the kind, the export form, and
// the number formatter run on a few values through the format.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/output/text/numfmt.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::output_sink sink;
    std::string text = fuzz::text_of(data, size);
    const char *t = text.c_str();
    static const int modes[] = {0, 1, 2, 3, 10, 11, 12, 13};
    bool valid = false;
    // fmt_parse returns zero when it accepts the text; one accepting mode is enough, and each mode
    // starts from a cleared record.
    for (int m : modes) {
        fmt_spec fmt_rec{};
        if (!fmt_parse(t, m, &fmt_rec))
            valid = true;
    }
    int n = 0;
    fmt_number_part(t, &n);
    fmt_kind(t);
    // The 64 spare bytes let a result somewhat over FMT_TEXT_MAX land inside the array, where the
    // length check traps it; the zero fill gives strlen an end.
    char widened[FMT_TEXT_MAX + 1 + 64];
    std::memset(widened, 0, sizeof widened);
    fmt_widen(widened, t);
    if (std::strlen(widened) > FMT_TEXT_MAX)
        __builtin_trap();
    number_format nf{};
    number_format_parse(&nf, t);
    // Text that every mode rejects never reaches the number formatter.
    if (valid) {
        static const double values[] = {0.0, -1.5, 123456789.125, 1e300, -1e-300, 0x1p1023, 86400000.0 * 365};
        for (double x : values) {
            dfmt_number(t, x, 0);
            // Twelve bytes hold 11 characters and the NUL, so values such as 1e300 press on the
            // field's limit; the terminator must still fall inside.
            char small[12];
            dfmt_number_field(small, sizeof small, t, x);
            if (std::memchr(small, '\0', sizeof small) == nullptr)
                __builtin_trap();
        }
    }
    return 0;
}
