// The loaded-dialog table: the names of the dialog objects in memory,
// oldest first. Storage for 500 names of at most 128 bytes; the setting
// maxdb says how many entries are used. A name in the table is the name of
// a global d_resource object.
#pragma once
#include <cstdint>

constexpr int DLG_TABLE_SLOTS = 500;
constexpr int DLG_NAME_SIZE = 129;   // 128 bytes and the NUL

struct dlg_table_state {
    char names[DLG_TABLE_SLOTS][DLG_NAME_SIZE] = {};
    int32_t count = 0;
};
extern dlg_table_state dlg_table;

// The number of entries the table may use (maxdb, within 1 to 500).
int dlg_table_limit();
// True when the name is in the table (byte-exact compare).
bool dlg_table_has(const char *name);
// The index of the name in the table, -1 when absent.
int dlg_table_find(const char *name);
// Enters a name: nothing when present. When the table is full the oldest
// entry whose object exists and is not on the screen is dropped. When
// every entry is on the screen the internal error box is shown and the
// registration refused with 1000, the table unchanged. 0 or 1000.
int dlg_table_register(const char *name);
// Removes entry i: its global object is released (a class type of that
// name is left alone), the later entries move down and the count falls.
void dlg_table_drop(int i);
// The number of entries whose object exists and is on the screen.
int dlg_table_on_screen_count();
// Empties the table without touching the objects.
void dlg_table_clear();
