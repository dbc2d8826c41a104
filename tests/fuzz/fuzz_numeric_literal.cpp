// Numeric literals: the integer, decimal and hexadecimal checks, the
// conversions and the confidence-level readers on arbitrary text.
#include <cstring>
#include <string>

#include "kernel/interp/core/names.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::output_sink sink;
    std::string text = fuzz::text_of(data, size);
    const char *t = text.c_str();
    const char *exp_letter = nullptr;
    int_text_check(t);
    dec_text_check(t, &exp_letter);
    // A reported exponent letter must be one of the text's own characters: for "1e5", offsets 0 to
    // 2 pass and offset 3, the closing NUL, traps. A null pointer is accepted.
    if (exp_letter && (exp_letter < t || exp_letter >= t + text.size()))
        __builtin_trap();
    // Only a text this check answers 1 for reaches num_from_text; the conversions further down get
    // every text, accepted or not.
    if (num_text_check(t, &exp_letter) == 1) {
        double x = 0;
        num_from_text(&x, t);
    }
    double d = 0;
    // Return codes and values are ignored from here on, so refusing a text is no failure.
    num_text_to_double_opt(t, &d, true);
    num_text_to_double_opt(t, &d, false);
    int32_t i32 = 0;
    num_text_to_double(t, &i32);
    uint32_t u32 = 0;
    uint_text_parse(&u32, t);
    int64_t i64 = 0;
    int_text_parse_signed(&i64, t);
    level_parse(&d, t, true);
    clevel_parse(&d, t, true);
    return 0;
}
