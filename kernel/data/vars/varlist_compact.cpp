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

namespace {

bool is_separator(unsigned char c)
{
    return std::strchr(" \\\"'`~:;,<>/?!|#$%^&*()-+=[]{}@", c) != nullptr && c != '\0';
}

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
        // Every variable's name with its position among the variables
        // without "(e)", sorted byte by byte for lookups by bisection.
        const dsa_mirror &m = dsa_sys.mirror;
        std::vector<std::pair<std::string_view, int>> table;
        table.reserve(m.K);
        int e = 0;
        for (uint32_t v = 1; v <= m.K; ++v) {
            const char *name = m.nam + (size_t)(v - 1) * DSA_NAME_SLOT;
            if (!e && std::strcmp(name, "(e)") == 0) {
                e = (int)v;
                continue;
            }
            table.emplace_back(name, e ? (int)v - 1 : (int)v);
        }
        std::sort(table.begin(), table.end());

        const std::vector<std::string_view> words = words_of(text);
        std::vector<int> number(words.size());
        for (size_t k = 0; k < words.size(); ++k) {
            auto it = std::lower_bound(table.begin(), table.end(), words[k],
                                       [](const auto &row, std::string_view w) { return row.first < w; });
            if (it == table.end() || it->first != words[k])
                return text;   // not a variable: the list is kept as given
            number[k] = it->second;
        }

        std::string out;
        out.reserve(std::strlen(text));
        bool in_run = false;
        for (size_t k = 0; k < words.size(); ++k) {
            const int h = number[k];
            if (k > 0 && k + 1 < words.size() && h == number[k - 1] + 1 && number[k + 1] == number[k - 1] + 2) {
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
