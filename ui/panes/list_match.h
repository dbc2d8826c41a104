// The text filter shared by the list models of the Variables and Review
// panes: a filter text cut into blank-separated words, matched against one
// or more fields by contains, begins with, ends with, equals or whole word,
// with letters A to Z folded unless the match is case-sensitive.
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum list_match_kind { LM_CONTAINS, LM_BEGINS, LM_ENDS, LM_EQUALS, LM_WORD };

struct list_filter {
    list_match_kind kind = LM_CONTAINS;
    bool match_case = false;
    bool match_all = false;
    std::string folded;                   // the filter text, folded
    std::vector<std::string_view> words;  // into folded
};

// Folds A to Z to a to z (no other character).
void list_fold(std::string &text);

// Prepares the filter from its text. In the equals match with match_all
// the whole text is one word.
void list_filter_prepare(list_filter &f, const char *text, list_match_kind kind, bool match_case, bool match_all);

// True when the filter has no words and so lets every row pass.
inline bool list_filter_empty(const list_filter &f) { return f.words.empty(); }

// The contains and whole-word matches over one search text (already folded
// as the filter is): true when every word (match_all) or one word matches.
bool list_filter_search_text(const list_filter &f, std::string_view search);

// The contains match over separate fields without joining or copying them:
// true when every word (match_all) or one word lies inside one of the n
// fields, letters A to Z of the fields folded unless the match is
// case-sensitive. A word holds no blank, so this answers as the joined and
// folded text would.
bool list_filter_contains_fields(const list_filter &f, const std::string_view *fields, int n);

// The begins-with, ends-with and equals matches: each word is tested
// against each field separately. Fields are folded into scratch, n strings
// the caller keeps from row to row so that filtering does not allocate.
bool list_filter_fields(const list_filter &f, const std::string_view *fields, int n, std::string *scratch);
