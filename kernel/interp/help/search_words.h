// The words of a keyword search and of the index lines they are matched
// against: splitting a text into words with their minimum lengths, and the
// prefix rule by which a search word matches a line word. Also the plain
// text and display width of old-style help text (links "@target!shown@",
// highlights "^text^", "@@" and "^^"), which the index entries are written
// in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int SEARCH_WORDS_MAX = 20;

struct search_word {
    std::string text;
    int16_t min = 0;   // shortest prefix of the word that matches it
};

// Splits a text into words: letters A to Z lowered, "-" a blank unless
// keep_hyphens (then the characters before the last hyphen give the
// minimum length), "r(...)" kept whole, the characters ' ( ) + - / [ ] { }
// removed, the stop words and empty words dropped; at most 20 words, a
// further word replacing the twentieth.
std::vector<search_word> search_split_words(const std::string &text, bool keep_hyphens);

// Marks every search word not yet matched that some line word matches: the
// same first character, the search word no longer than the line word, at
// least as long as the line word's minimum, and a prefix of it.
void search_match_words(const std::vector<search_word> &query, std::vector<uint8_t> *matched,
                        const std::vector<search_word> &line);

// The line words of an index value: keyword lines keep their hyphens
// (minimum the hyphen position, or the whole word), entry and author lines
// turn them into blanks (minimum 1); exact makes every minimum the whole
// word.
std::vector<search_word> search_line_words(const std::string &value, bool keyword, bool exact);

// Old-style help text as shown: a link keeps its shown text (after its
// last "!", else its whole inside), highlights their inside, "@@" "@" and
// "^^" "^".
std::string search_plain_text(const std::string &text);
// The display width of old-style help text: a link counts its shown text,
// "@@" and "^^" count 1, a lone "^" 0.
int search_text_width(const std::string &text);
