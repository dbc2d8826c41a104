// window fopen and window fsave: the open and save file boxes that leave
// the chosen file in a macro. The kernel reads the arguments and keeps the
// macro; the host shows the box. Without a host box the box is cancelled
// at once (nobody can answer it).
#pragma once
#include <string>
#include <utility>
#include <vector>

// The filters and the table of the host's box, whose shape the desktop's
// door holds.
#include "include/korva/host/wdlg.h"

extern win_file_box_hooks win_file_box;

// window fopen (save 0) and window fsave (save 1) over the rest of the
// line: macroname "title" "filter" ["extension"]. 0, 601 when cancelled
// (the macro dropped), or the code of a refused argument.
int win_file_dialog(int save);

// The filter text's pairs: the "|"-separated texts taken two by two
// (description, patterns); a description without patterns is dropped.
std::vector<win_file_filter> win_file_filters(const std::string &filter);
