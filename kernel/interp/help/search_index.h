// The keyword index files of the documentation and their reader. An index
// file is plain text: entries are runs of field lines (".e" reference, ".t"
// title, ".a" author, ".o" help topic, ".c" class, ".k" keywords, ".z"
// historical, ".x" the start of a text block) separated by blank lines.
// The reader decides each entry line by line against the query and prints
// the matching ones as old-style help text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/interp/help/search_words.h"

constexpr int SEARCH_TEXT_MAX = 399;     // bytes of the search words
constexpr int SEARCH_CLASS_MAX = 34;     // bytes of a class filter
constexpr int SEARCH_FIELD_MAX = 78;     // bytes of an entry field
constexpr int SEARCH_LINE_COLUMNS = 383; // columns of an index line
constexpr int SEARCH_INDEX_FILES = 15;   // korva1 .. korva15, then site and user

// Search modes.
enum : uint32_t { SEARCH_AUTHOR = 1, SEARCH_ENTRY = 2, SEARCH_KEYWORD = 3 };

struct search_query {
    std::vector<search_word> words;
    std::vector<uint8_t> matched;   // per word, cleared at every entry
    int32_t matches = 0;            // entries displayed so far
    int32_t entries = 0;            // .e lines read so far
    uint32_t mode = SEARCH_KEYWORD;
    std::string text;
    std::string class_filter;       // empty: no filter
    uint8_t any = 0;                // or: one matched word suffices
    uint8_t exact = 0;
    uint8_t detail = 1;
    uint8_t historical = 0;
    uint8_t separate = 1;
};

// Reads one index file and prints its matching entries: 0, the code of an
// open that failed, 611 for a line longer than 383 columns, 692 for a read
// that failed part-way, or the Break code.
int search_read_index(search_query *q, const char *path);
// The index files of the ado path in reading order (those found).
std::vector<std::string> search_index_files();
// The address of the FAQ pages that "FAQS" lines link to.
std::string search_faq_address();
