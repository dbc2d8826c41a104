// Words of the keyword search.
#include "kernel/interp/help/search_words.h"

#include <cstring>

#include "kernel/output/kmcl/kmcl_stream.h"

namespace {

// Compared whole, after lowering and after punctuation is removed: "(The)" is dropped, "then"
// stays.
const char *const stop_words[] = {"a", "an", "and", "are", "for", "into", "of", "on", "the", "to", "with"};

bool is_stop_word(const std::string &w)
{
    for (const char *s : stop_words)
        if (w == s) return true;
    return false;
}

// The characters a word loses (a hyphen among them when hyphens were kept).
bool dropped_char(char c) { return std::strchr("'()+-/[]{}", c) != nullptr && c != '\0'; }

// One word: its text and minimum length, or an empty text when dropped.
search_word word_of(const std::string &raw)
{
    search_word w;
    // A token such as "r(198)" keeps its parentheses and gets its full length, 6, as minimum, so
    // no shorter prefix matches it. This test must come before the loop below, which would strip
    // the parentheses.
    if (raw.size() >= 3 && raw.compare(0, 2, "r(") == 0 && raw.back() == ')') {
        w.text = raw;
        w.min = static_cast<int16_t>(raw.size());
        return w;
    }
    int hyphen = 0;
    for (char c : raw) {
        // Counts the characters kept so far, not the position in raw, because min is compared with
        // lengths of the cleaned text. "post-estimation" becomes "postestimation" with minimum 4;
        // a later hyphen overrides an earlier one.
        if (c == '-') hyphen = static_cast<int>(w.text.size());
        if (!dropped_char(c)) w.text.push_back(c);
    }
    if (w.text.empty() || is_stop_word(w.text)) {
        w.text.clear();
        return w;
    }
    // A leading hyphen leaves hyphen at 0, the same as no hyphen, so the whole word is then
    // required.
    w.min = static_cast<int16_t>(hyphen > 0 ? hyphen : static_cast<int>(w.text.size()));
    return w;
}

}  // namespace

std::vector<search_word> search_split_words(const std::string &text, bool keep_hyphens)
{
    std::string t = text;
    for (char &c : t) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        else if (c == '-' && !keep_hyphens) c = ' ';
    }
    std::vector<search_word> words;
    size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && t[i] == ' ') ++i;
        const size_t b = i;
        while (i < t.size() && t[i] != ' ') ++i;
        if (i == b) break;
        search_word w = word_of(t.substr(b, i - b));
        if (w.text.empty()) continue;
        if (words.size() < static_cast<size_t>(SEARCH_WORDS_MAX)) words.push_back(w);
        else words.back() = w;
    }
    return words;
}

void search_match_words(const std::vector<search_word> &query, std::vector<uint8_t> *matched,
                        const std::vector<search_word> &line)
{
    // Marks already set survive the resize, so a caller can pass the same vector for one index
    // line after another and gather the matches.
    matched->resize(query.size(), 0);
    for (size_t q = 0; q < query.size(); ++q) {
        if ((*matched)[q]) continue;
        const std::string &qw = query[q].text;
        for (const search_word &lw : line) {
            if (qw.empty() || lw.text.empty() || qw[0] != lw.text[0]) continue;
            // For the line word "reg-ress" (text "regress", minimum 3), "regr" passes and "re" is
            // too short.
            if (qw.size() > lw.text.size() || static_cast<int>(qw.size()) < lw.min) continue;
            if (lw.text.compare(0, qw.size(), qw) != 0) continue;
            (*matched)[q] = 1;
            break;
        }
    }
}

std::vector<search_word> search_line_words(const std::string &value, bool keyword, bool exact)
{
    std::vector<search_word> words;
    if (keyword) {
        words = search_split_words(value, true);
    } else {
        // Markup goes first, so that link targets and markers don't turn into words.
        words = search_split_words(search_plain_text(value), false);
        for (search_word &w : words) w.min = 1;
    }
    // Must follow both branches, since it overrides the minimum each of them has set.
    if (exact)
        for (search_word &w : words) w.min = static_cast<int16_t>(w.text.size());
    return words;
}

std::string search_plain_text(const std::string &text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Tested before the search for a closing marker; otherwise "@@" would be read as a link
        // with nothing inside.
        if ((c == '@' || c == '^') && i + 1 < text.size() && text[i + 1] == c) {
            out.push_back(c);
            i += 2;
            continue;
        }
        if (c == '@' || c == '^') {
            const size_t close = text.find(c, i + 1);
            if (close == std::string::npos) {
                // A lone marker shows as itself ("^" alone shows nothing).
                if (c == '@') out.push_back(c);
                ++i;
                continue;
            }
            const std::string inside = text.substr(i + 1, close - i - 1);
            if (c == '^') {
                // A highlight may hold links, so its inside is converted again: "^see
                // @regress!reg@^" gives "see reg". The inside is shorter than the text, so the
                // recursion ends.
                out += search_plain_text(inside);
            } else {
                // "@a!b!c@" shows "c".
                const size_t bang = inside.find_last_of('!');
                out += bang == std::string::npos ? inside : inside.substr(bang + 1);
            }
            i = close + 1;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

int search_text_width(const std::string &text)
{
    const std::string plain = search_plain_text(text);
    return kmcl_width(plain.data(), static_cast<int32_t>(plain.size()));
}
