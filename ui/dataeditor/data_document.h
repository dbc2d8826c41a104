// The Data Editor's document: it owns the grid record and the grid's
// column-width table, creates the column map and selection, keeps its
// title in step with the dataset's file name and routes the editor's
// commands that need no window of their own to the grid or the kernel.
#pragma once
#include <cstdint>
#include <string>

class QFont;
struct DataGrid;

struct DataDocument {
    int32_t *width_table = nullptr;   // DATAED_WIDTH_ENTRIES entries, lent to the grid
    DataGrid *grid = nullptr;
    std::string title;
};

// What the document takes from the Data Editor frame when it builds the
// grid: none means no frame yet (the grid stays in creation).
struct dataed_frame_info {
    int edit_mode;          // 1 edit, 0 browse
    int opened_by_command;  // browse or edit typed with arguments
    const QFont *font;      // the editor font of the preferences
};

// Builds the grid; 0, or 909 (printed) when memory runs out, the document
// then holding nothing; or the grid's own creation code.
int dataed_doc_create_grid(DataDocument *doc, const dataed_frame_info *frame);
// Frees the selection, the row list, the column map, the width table and
// the grid; safe to call twice.
void dataed_doc_close(DataDocument *doc);
// The title from the dataset's file name ("S_FN"): the untitled text when
// it is empty, a URL's last path component.
void dataed_doc_update_title(DataDocument *doc);
// The refresh after each kernel command.
void dataed_doc_refresh_after_command(DataDocument *doc, int values_changed, int structure_changed);
// The toolbar's location box: "name[obs]", "name obs", a name or a number.
void dataed_doc_location_jump(DataDocument *doc, const char *text);
// The observation part of a location: its leading digits as a decimal
// number, saturating at the largest 64-bit integer; 0 without digits.
int64_t dataed_location_obs(const char *text);
// File > New: submits "clear" unless changed data would be lost and the
// user says no.
void dataed_doc_file_new(DataDocument *doc);
// Tools > Hide value labels.
void dataed_doc_toggle_labels(DataDocument *doc);
