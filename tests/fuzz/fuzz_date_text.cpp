// Date and time texts: the input is a text, a mask and a topyear byte
// (split at the first two newlines), read by the three date-text readers
// in every kind, and each value found is rendered back by a date format.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/dates/date_parse.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::output_sink sink;
    std::string all = fuzz::text_of(data, size);
    const size_t a = all.find('\n');
    const std::string text = all.substr(0, a);
    std::string mask = a == std::string::npos ? std::string("DMY") : all.substr(a + 1);
    double topyear = 0x1p1023;
    const size_t b = mask.find('\n');
    if (b != std::string::npos) {
        if (b + 1 < mask.size()) topyear = 1000 + static_cast<unsigned char>(mask[b + 1]) * 40;
        mask.resize(b);
    }
    std::vector<char> out(DFMT_BUFFER);
    const double values[] = {
        date_parse_mask(text.c_str(), mask.c_str(), topyear),
        date_parse_datetime(text.c_str(), mask.c_str(), topyear, 'd'),
        date_parse_datetime(text.c_str(), mask.c_str(), topyear, 'c'),
        date_parse_period('y', text.c_str(), mask.c_str(), topyear),
        date_parse_period('h', text.c_str(), mask.c_str(), topyear),
        date_parse_period('q', text.c_str(), mask.c_str(), topyear),
        date_parse_period('m', text.c_str(), mask.c_str(), topyear),
        date_parse_period('w', text.c_str(), mask.c_str(), topyear),
    };
    const char *formats[] = {"%td", "%td", "%tcDayname_dd_Month_CCYY_hh:MM:SS.sss_am", "%ty", "%th", "%tq", "%tm", "%tw"};
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
        dfmt_value(out.data(), formats[i], values[i]);
        if (!std::memchr(out.data(), '\0', out.size())) __builtin_trap();
    }
    return 0;
}
