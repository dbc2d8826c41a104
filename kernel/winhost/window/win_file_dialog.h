// window fopen and window fsave: the open and save file boxes that leave
// the chosen file in a macro. The kernel reads the arguments and keeps the
// macro; the host shows the box. Without a host box the box is cancelled
// at once (nobody can answer it).
#pragma once
#include <string>
#include <utility>
#include <vector>

constexpr size_t WIN_FILE_NAME_MAX = 5287;   // characters of a chosen file name

// One filter of the box: its description and its patterns ("*.do;*.ado").
using win_file_filter = std::pair<std::string, std::string>;

struct win_file_box_hooks {
    // Shows the box (save 0 open, 1 save) with the title, the filters (the
    // first selected), the default extension ("" none) and the initial file
    // name; a file to open must exist. True with the chosen path (UTF-8) in
    // *path, false when cancelled.
    bool (*choose)(int save, const char *title, const std::vector<win_file_filter> &filters,
                   const char *extension, const char *initial, std::string *path) = nullptr;
};
extern win_file_box_hooks win_file_box;

// window fopen (save 0) and window fsave (save 1) over the rest of the
// line: macroname "title" "filter" ["extension"]. 0, 601 when cancelled
// (the macro dropped), or the code of a refused argument.
int win_file_dialog(int save);

// The filter text's pairs: the "|"-separated texts taken two by two
// (description, patterns); a description without patterns is dropped.
std::vector<win_file_filter> win_file_filters(const std::string &filter);
