// Variable lists in range notation.
#include "kernel/data/vars/varlist_compact.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/varname.h"

namespace {

// The separators of a variable list, as a table of the 256 bytes.
struct separator_table {
    bool on[256];
};

constexpr separator_table make_separators()
{
    separator_table t{};
    for (const char *p = " \\\"'`~:;,<>/?!|#$%^&*()-+=[]{}@"; *p; ++p)
        t.on[(unsigned char)*p] = true;
    return t;
}

constexpr separator_table SEPARATORS = make_separators();

inline bool is_separator(unsigned char c) { return SEPARATORS.on[c]; }

// The words of the text, each cut to the longest name.
std::vector<std::string_view> words_of(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_separator((unsigned char)text[i])) ++i;
        size_t j = i;
        while (j < text.size() && !is_separator((unsigned char)text[j])) ++j;
        if (j > i) words.push_back(text.substr(i, std::min<size_t>(j - i, DSA_NAME_SLOT - 1)));
        i = j;
    }
    return words;
}

}  // namespace

char *varlist_compact(char *text)
{
    if (!text || !*text)
        return text;
    try {
        // Each word's variable (a word holds no parenthesis, so "(e)"
        // itself is never one of them).
        const std::vector<std::string_view> words = words_of(text);
        std::vector<int> number(words.size());
        varname_list_finder finder;
        for (size_t k = 0; k < words.size(); ++k) {
            const int v = varname_find_in_list(finder, words[k]);
            if (v == 0)
                return text;   // not a variable: the list is kept as given
            number[k] = v;
        }
        // Two variables stand next to each other when nothing but "(e)",
        // which no list names, lies between them.
        const dsa_mirror &m = dsa_sys.mirror;
        auto next_to = [&m](int a, int b) {
            return b == a + 1 ||
                   (b == a + 2 && std::strcmp(m.nam + (size_t)a * DSA_NAME_SLOT, "(e)") == 0);
        };

        std::string out;
        out.reserve(std::strlen(text));
        bool in_run = false;
        for (size_t k = 0; k < words.size(); ++k) {
            const int h = number[k];
            if (k > 0 && k + 1 < words.size() && next_to(number[k - 1], h) && next_to(h, number[k + 1])) {
                if (!in_run)
                    out += '-';
                in_run = true;
                continue;
            }
            in_run = false;
            if (!out.empty() && out.back() != '-')
                out += ' ';
            out += words[k];
        }
        std::memcpy(text, out.c_str(), out.size() + 1);
    } catch (const std::bad_alloc &) {
        return text;
    }
    return text;
}
