// The list models' text filter.
#include "ui/panes/list_match.h"

// Folds the letters A to Z in place and leaves other bytes as they are, so the length does not
// change and UTF-8 sequences stay whole.
void list_fold(std::string &text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
}

// The words are views into f.folded: folding comes before splitting, and the words hold only while
// that string is unchanged. A null text counts as empty and gives no words.
void list_filter_prepare(list_filter &f, const char *text, list_match_kind kind, bool match_case, bool match_all)
{
    f.kind = kind;
    f.match_case = match_case;
    f.match_all = match_all;
    f.folded = text ? text : "";
    if (!match_case)
        list_fold(f.folded);
    f.words.clear();
    const std::string_view all(f.folded);
    // Here the whole text is one word, blanks included: "New York" must equal a field in full.
    // Without match_all it is split into "New" and "York", and either may match.
    if (kind == LM_EQUALS && match_all) {
        if (!all.empty())
            f.words.push_back(all);
        return;
    }
    size_t i = 0;
    while (i < all.size()) {
        while (i < all.size() && all[i] == ' ') ++i;
        size_t j = i;
        while (j < all.size() && all[j] != ' ') ++j;
        if (j > i)
            f.words.push_back(all.substr(i, j - i));
        i = j;
    }
}

namespace {

// Compares whole blank-separated words: "art" is found in "modern art" but not in "part".
bool has_word(std::string_view search, std::string_view word)
{
    size_t i = 0;
    while (i < search.size()) {
        while (i < search.size() && search[i] == ' ') ++i;
        size_t j = i;
        while (j < search.size() && search[j] != ' ') ++j;
        if (j > i && search.substr(i, j - i) == word)
            return true;
        i = j;
    }
    return false;
}

bool field_matches(list_match_kind kind, std::string_view field, std::string_view word)
{
    switch (kind) {
    case LM_BEGINS: return field.size() >= word.size() && field.substr(0, word.size()) == word;
    case LM_ENDS: return field.size() >= word.size() && field.substr(field.size() - word.size()) == word;
    case LM_EQUALS: return field == word;
    // Other kinds do not match by field; list_filter_search_text handles LM_WORD and substrings.
    default: return false;
    }
}

}  // namespace

// Folds nothing itself: unless match_case is set, search must come in folded, since the words are.
bool list_filter_search_text(const list_filter &f, std::string_view search)
{
    for (std::string_view w : f.words) {
        const bool m = f.kind == LM_WORD ? has_word(search, w) : search.find(w) != std::string_view::npos;
        if (m && !f.match_all)
            return true;
        if (!m && f.match_all)
            return false;
    }
    // Reached when no word decided the result: under match_all all were found, otherwise none was.
    // A filter without words therefore gives true with match_all and false without it.
    return f.match_all;
}

// Looks at the first 8 fields at most. Unless match_case is set, scratch must hold a string for
// each of them; the folded views point into it, and each field is folded once for all words.
bool list_filter_fields(const list_filter &f, const std::string_view *fields, int n, std::string *scratch)
{
    std::string_view folded[8];
    if (n > 8)
        n = 8;
    for (int k = 0; k < n; ++k) {
        if (f.match_case) {
            folded[k] = fields[k];
        } else {
            scratch[k].assign(fields[k]);
            list_fold(scratch[k]);
            folded[k] = scratch[k];
        }
    }
    for (std::string_view w : f.words) {
        bool m = false;
        // Each word may match in a different field: with match_all, "ab cd" passes when one field
        // matches "ab" and another "cd".
        for (int k = 0; k < n && !m; ++k)
            m = field_matches(f.kind, folded[k], w);
        if (m && !f.match_all)
            return true;
        if (!m && f.match_all)
            return false;
    }
    return f.match_all;
}

namespace {

inline char fold_char(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// hay holds the folded word, hay's letters folded as they are compared.
bool contains_folding(std::string_view hay, std::string_view word)
{
    const size_t n = word.size();
    if (n == 0)
        return true;
    if (hay.size() < n)
        return false;
    const char first = word[0];
    const char upper = first >= 'a' && first <= 'z' ? (char)(first - 'a' + 'A') : first;
    // The size test above keeps this unsigned subtraction from wrapping. With 5 letters in hay and
    // 3 in word, the last start is 2.
    const size_t last = hay.size() - n;
    for (size_t i = 0; i <= last; ++i) {
        if (hay[i] != first && hay[i] != upper)
            continue;
        // Starts at 1 because the first letter has already matched in one of its two cases.
        size_t k = 1;
        while (k < n && fold_char(hay[i + k]) == word[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

}  // namespace

// A substring test that ignores f.kind. It needs no scratch strings, as contains_folding folds
// while comparing, and so it has no limit of 8 fields.
bool list_filter_contains_fields(const list_filter &f, const std::string_view *fields, int n)
{
    for (std::string_view w : f.words) {
        bool m = false;
        for (int k = 0; k < n && !m; ++k)
            m = f.match_case ? fields[k].find(w) != std::string_view::npos : contains_folding(fields[k], w);
        if (m && !f.match_all)
            return true;
        if (!m && f.match_all)
            return false;
    }
    return f.match_all;
}
