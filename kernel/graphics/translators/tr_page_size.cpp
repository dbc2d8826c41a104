// Page sizes.
#include "kernel/graphics/translators/tr_page_size.h"

#include <cstring>
#include <string>

#include "kernel/output/text/disp.h"

namespace {

// One row of the page-size table, which turns a code into a word and inches and matches typed
// words back to a code.
struct page_size {
    const char *word;
    int min;   // letters typed at least
    double width, height;
};

// The row number is the TR_PAGE_ code, so rows and enum must keep the same order. The zeros of
// custom are not handed out.
const page_size sizes[] = {
    {"letter", 6, 8.5, 11.0}, {"legal", 5, 8.5, 14.0}, {"executive", 4, 7.5, 10.0},
    {"a4", 2, 8.27, 11.69},   {"custom", 6, 0, 0},
};

}  // namespace

const char *page_size_word(int32_t code)
{
    return code >= 0 && code <= 4 ? sizes[code].word : nullptr;
}

bool page_size_dims(int32_t code, double *width, double *height)
{
    if (code < 0 || code >= TR_PAGE_CUSTOM) return false;
    *width = sizes[code].width;
    *height = sizes[code].height;
    return true;
}

int page_size_parse(char *text, int32_t *code, double *width, double *height)
{
    for (char *p = text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
    const size_t n = std::strlen(text);
    for (int32_t k = 0; k <= TR_PAGE_CUSTOM; ++k) {
        const page_size &s = sizes[k];
        // Accepts abbreviations: "exec" (4 letters) matches row 2, "lett" is under letter's 6, and
        // "letters" is longer than the word. An empty text fails each minimum.
        if (n < (size_t)s.min || n > std::strlen(s.word) || std::strncmp(text, s.word, n) != 0) continue;
        *code = k;
        // Custom leaves width and height as the caller had them.
        if (k != TR_PAGE_CUSTOM) {
            *width = s.width;
            *height = s.height;
        }
        return 0;
    }
    disp_text_at(3, std::string("pagesize \"") + text + "\" invalid \n");
    return 198;
}
