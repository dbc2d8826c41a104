// The term walk of version-10 multivariate models; see manova10_terms.h.
#include "kernel/estimation/manova10_terms.h"

#include <cstring>

namespace {

// The length word at offset pos, or false when its four bytes do not lie
// inside the used bytes.
bool term_word(const manova10_term_area *area, int64_t pos, int32_t *out)
{
    if (!area || !area->bytes || pos < 0 || pos + 4 > static_cast<int64_t>(area->used)) return false;
    std::memcpy(out, area->bytes + pos, sizeof *out);
    return true;
}

}  // namespace

int32_t manova10_next_term(const manova10_term_area *area, int32_t position)
{
    int32_t word = 0;
    if (position == -1) return term_word(area, 0, &word) && word != 0 ? 0 : -1;
    if (!term_word(area, position, &word) || word < 4) return -1;
    const int64_t next = static_cast<int64_t>(position) + word;
    int32_t next_word = 0;
    if (!term_word(area, next, &next_word) || next_word == 0) return -1;
    return static_cast<int32_t>(next);
}
