// Tab completion of the command line: the word before the caret completed
// as a variable name of the current dataset or, inside an open double-quoted
// or compound-quoted string, as a file or folder name. The completion never
// changes the dataset or the interpreter state.
#pragma once
#include <string>
#include <vector>

constexpr int TAB_VAR_WORD_MAX = 127;    // bytes of a variable word
constexpr int TAB_FILE_WORD_MAX = 5285;  // bytes of a file word
constexpr int TAB_LOOK_BACK = 128;       // bytes looked at before the caret outside strings

// text is the whole command line (UTF-8), caret the caret position in
// bytes. Fills insert (the completed word without the part already typed;
// may stay empty), word (the word completed, for file names the part after
// the last "/") and, when asked, candidates (each variable name with a
// blank after it, each file name, each folder name with "/" after it;
// empty for a unique completion). A word too long beeps and completes
// nothing. Returns 0.
int tab_complete(const char *text, std::string *insert, int caret, std::string *word,
                 std::vector<std::string> *candidates);

// The variables whose names begin with prefix: true when exactly one
// matched (its name and a blank in text); otherwise text holds the common
// prefix of the names (empty for an empty prefix with several names).
bool tab_complete_var(const std::string &prefix, std::string *text, std::vector<std::string> *list);
// The files and folders of the typed path's folder whose names begin with
// its last part (ASCII case ignored): text as for variables, a unique
// folder ending in "/" and a unique file in the closing double quote.
// Returns the length of the typed name part.
int tab_complete_file(const std::string &typed, std::string *text, std::vector<std::string> *list);
