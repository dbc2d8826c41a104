// The two forms the grid's Copy puts on the clipboard.
//
// The text form is UTF-16 text, TAB between cells and CR LF after each row
// (a single cell bare). The private form's layout is
// include/korva/host/dataclip_types.h; the kernel reads it into a checked
// plan. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "include/korva/host/dataclip_types.h"

struct DataGrid;

// The copy options the Data Editor preferences give.
struct dataclip_options {
    bool names = true;    // a names line above a selection of more than one cell
    bool vlabels = true;  // labelled values as their labels in the text form
};

// The text form of the grid's selection (without the final zero, which the
// clipboard adds). Always succeeds.
bool dataed_clip_text(DataGrid *g, const dataclip_options &opt, std::u16string *out);
// The private form of the grid's selection with pid as the process id;
// false when the rows or the total size reach 2^31.
bool dataed_clip_binary(DataGrid *g, int32_t pid, std::vector<char> *out);

// Copy (commands 147 and 769): both forms on the clipboard; the refusals as
// message boxes.
void dataed_copy(DataGrid *g);
