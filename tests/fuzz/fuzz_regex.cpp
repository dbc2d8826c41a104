// The regular-expression engines: the input is a pattern, a newline, and a
// subject. The classic engine compiles the pattern and, when it compiles,
// runs it on the subject; ICU's matcher (the ustrregex functions' engine)
// does the same with its budget of steps, then takes the groups and
// replaces the first and every match. An input of odd length matches
// ignoring case in ICU.
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstring>
#include <string>

#include "kernel/interp/core/mem_block.h"
#include "kernel/expr/strings/regex_engine.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

void classic(const std::string &pattern, const std::string &subject)
{
    regex_prog *p = regex_compile(pattern.c_str());
    if (!p)
        return;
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

void icu_engine(const std::string &pattern, const std::string &subject, bool nocase)
{
    const uint32_t flags = nocase ? UNI_REGEX_NOCASE : 0;
    const int32_t plen = static_cast<int32_t>(pattern.size()), slen = static_cast<int32_t>(subject.size());
    if (uni_regex_compile(pattern.c_str(), plen, flags) != 0)
        return;
    if (uni_regex_set_text(subject.c_str(), slen) != 0)
        return;
    UErrorCode err = U_ZERO_ERROR;
    if (uni.matcher->find(0, err) && U_SUCCESS(err)) {
        // Every group lies inside the subject (its UTF-16 form).
        const int32_t n = uni.matcher->groupCount();
        const int32_t length = uni.subject->length();
        for (int32_t g = 0; g <= n; ++g) {
            UErrorCode ge = U_ZERO_ERROR;
            const int32_t a = uni.matcher->start(g, ge), b = uni.matcher->end(g, ge);
            if (U_SUCCESS(ge) && a >= 0 && (a > b || b > length))
                __builtin_trap();
            int32_t len = -1;
            UErrorCode te = U_ZERO_ERROR;
            const icu::UnicodeString u = uni.matcher->group(g, te);
            if (U_SUCCESS(te))
                delete[] uni_to_utf8(u, &len);
        }
    }
    // Replacement of the first and of every match with a replacement that
    // names a group; a search that ran out of its budget gives the text back.
    static const char repl[] = "<$0>";
    for (int all = 0; all < 2; ++all) {
        int32_t out = -1;
        char *r = uni_regex_replace(subject.c_str(), slen, pattern.c_str(), plen, repl,
                                    static_cast<int32_t>(sizeof repl - 1), all, nocase, &out);
        if (r && out < 0)
            __builtin_trap();
        delete[] r;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::output_sink sink;
    std::string all = fuzz::text_of(data, size);
    size_t nl = all.find('\n');
    std::string pattern = all.substr(0, nl);
    std::string subject = nl == std::string::npos ? "" : all.substr(nl + 1);
    classic(pattern, subject);
    icu_engine(pattern, subject, size % 2 == 1);
    return 0;
}
