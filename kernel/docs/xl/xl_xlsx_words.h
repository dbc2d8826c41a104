// The words of the .xlsx styles for the model's codes, both ways: the
// horizontal and vertical alignments, border styles, fill patterns and
// error values. A code outside a table has no word (null / -1).
#pragma once
#include <cstdint>
#include <cstring>

// The position of a word in this and the next three tables is its code, so center is 2 here but 1
// in the vertical table. Reordering a table changes which word a code is written as.
inline const char *const xl_halign_words[] = {"general", "left", "center", "right", "fill",
                                              "justify", "centerContinuous", "distributed"};
inline const char *const xl_valign_words[] = {"top", "center", "bottom", "justify", "distributed"};
inline const char *const xl_border_words[] = {"none", "thin", "medium", "dashed", "dotted",
                                              "thick", "double", "hair", "mediumDashed", "dashDot",
                                              "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};
inline const char *const xl_fill_words[] = {"none", "solid", "mediumGray", "darkGray", "lightGray",
                                            "darkHorizontal", "darkVertical", "darkUp", "darkDown", "darkGrid",
                                            "darkTrellis", "lightHorizontal", "lightVertical", "lightUp",
                                            "lightDown", "lightGrid", "lightTrellis", "gray125", "gray0625"};

// Lengths kept by hand: a word added to a table needs its count raised here, or the new code falls
// to the default when written and is not found by xl_code_of.
constexpr int32_t XL_HALIGN_N = 8, XL_VALIGN_N = 5, XL_BORDER_N = 14, XL_FILL_N = 19;

inline const char *xl_word_of(const char *const *t, int32_t n, int32_t code, const char *dflt)
{
    return code >= 0 && code < n ? t[code] : dflt;
}
inline int32_t xl_code_of(const char *const *t, int32_t n, const char *word)
{
    // The match is exact, case included, and word must not be null, since strcmp reads it.
    for (int32_t i = 0; i < n; ++i)
        if (std::strcmp(t[i], word) == 0) return i;
    return -1;
}

inline const char *xl_halign_word(int32_t c) { return xl_word_of(xl_halign_words, XL_HALIGN_N, c, "general"); }
// Bottom, code 2, is the fallback rather than the first word of the table; xw_styles leaves the
// attribute out for that same code.
inline const char *xl_valign_word(int32_t c) { return xl_word_of(xl_valign_words, XL_VALIGN_N, c, "bottom"); }
inline const char *xl_border_word(int32_t c) { return xl_word_of(xl_border_words, XL_BORDER_N, c, "none"); }
inline const char *xl_fill_word(int32_t c) { return xl_word_of(xl_fill_words, XL_FILL_N, c, "none"); }

// Error cells keep the kit's codes: 0 #NULL!, 7 #DIV/0!, 15 #VALUE!,
// 23 #REF!, 29 #NAME?, 36 #NUM!, 42 #N/A.
inline const char *xl_error_word(int32_t code)
{
    switch (code) {
    case 0: return "#NULL!";
    case 7: return "#DIV/0!";
    case 15: return "#VALUE!";
    case 23: return "#REF!";
    case 29: return "#NAME?";
    case 36: return "#NUM!";
    default: return "#N/A";
    }
}
inline int32_t xl_error_code(const char *w)
{
    static const int32_t codes[] = {0, 7, 15, 23, 29, 36, 42};
    for (int32_t c : codes)
        if (std::strcmp(xl_error_word(c), w) == 0) return c;
    // An unknown word ends as 42, which xl_error_word turns to #N/A through its default. A code
    // outside the list, such as 5, thus comes back as 42 after a trip both ways.
    return 42;
}
