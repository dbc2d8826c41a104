// The list model of a Variables pane: one row per variable (name, label,
// type, display format, value-label name, variable number, a check box and a
// saved-selection mark), with a text filter, a storage-type filter,
// multi-key sorting and row moving. The model is one preallocated record
// sized for the most variables a dataset may hold; the pane keeps a pointer
// to it and works only through its table of operations. Row indices and
// visible positions are 0-based; a visible position indexes `visible`.
//
// A row is a small entry (variable number, flags, sort scratch) and the
// index of its texts. Rows filled from the dataset do not copy their texts:
// the filter reads them in place from the dataset, and a row's texts are
// copied the first time they are asked for (or set, or sorted on). So a
// refresh over many variables writes a few bytes a row, and sorting and
// moving move only the entries.
#pragma once
#include <cstdint>

constexpr int VPM_MAX_ROWS = 120000;
constexpr int VPM_MAX_KEYS = 7;

// Sort columns.
enum { VPM_COL_TICK, VPM_COL_VARNUM, VPM_COL_NAME, VPM_COL_LABEL, VPM_COL_TYPE, VPM_COL_FORMAT, VPM_COL_VALLAB };

// Storage-type filter bits; a row passes when none is set or its
// variable's storage type matches one that is.
enum : int32_t {
    VPM_TYPE_STR = 0x001,
    VPM_TYPE_STRL = 0x002,
    VPM_TYPE_ANY_STRING = 0x004,
    VPM_TYPE_DOUBLE = 0x008,
    VPM_TYPE_FLOAT = 0x010,
    VPM_TYPE_LONG = 0x020,
    VPM_TYPE_INT = 0x040,
    VPM_TYPE_BYTE = 0x080,
    VPM_TYPE_ANY_NUMERIC = 0x100,
};

// A row's own texts.
struct vpm_row {
    char name[129];
    char label[321];
    char type[32];
    char format[57];
    char vallab[129];
};

// A row's place in the list.
struct vpm_entry {
    int32_t varnum;     // 1-based position in the dataset
    int32_t text;       // index of the row's texts in `texts`
    int32_t tie;        // scratch of the stable sort
    uint8_t tick;
    uint8_t mark;
    uint8_t moving;     // scratch of row moving
    uint8_t in_store;   // the texts are still the dataset's, not yet copied
};

struct list_sort_key {
    int32_t column;
    uint8_t ascending;
};

struct VarPaneModel;

// The operation table, in the order the panes index it.
struct vpm_callbacks {
    void (*destroy)(VarPaneModel **model);
    void (*fill_from_dataset)(VarPaneModel *m);
    void (*set_name)(VarPaneModel *m, const char *text, int row);
    const char *(*name)(VarPaneModel *m, int row);
    void (*set_varnum)(VarPaneModel *m, int32_t number, int row);
    int32_t (*varnum)(VarPaneModel *m, int row);
    void (*set_label)(VarPaneModel *m, const char *text, int row);
    const char *(*label)(VarPaneModel *m, int row);
    void (*set_type)(VarPaneModel *m, const char *text, int row);
    const char *(*type)(VarPaneModel *m, int row);
    void (*set_format)(VarPaneModel *m, const char *text, int row);
    const char *(*format)(VarPaneModel *m, int row);
    void (*set_vallab)(VarPaneModel *m, const char *text, int row);
    const char *(*vallab)(VarPaneModel *m, int row);
    void (*set_tick)(VarPaneModel *m, int value, int row);
    int (*tick)(VarPaneModel *m, int row);
    void (*clear_marks)(VarPaneModel *m);
    void (*set_mark)(VarPaneModel *m, int row);
    int (*mark)(VarPaneModel *m, int row);
    int32_t (*set_filter_text)(VarPaneModel *m, const char *text);
    void (*set_match_mode)(VarPaneModel *m, int32_t mode);
    int32_t (*match_mode)(VarPaneModel *m);
    void (*set_match_case)(VarPaneModel *m, int flag);
    void (*set_match_all)(VarPaneModel *m, int flag);
    int32_t (*set_type_filter)(VarPaneModel *m, int32_t bits);
    void (*set_search_columns)(VarPaneModel *m, int label, int type, int format, int vallab);
    void (*move_rows)(VarPaneModel *m, const int32_t *positions, int count, int target);
    void (*set_sort_keys)(VarPaneModel *m, const list_sort_key *keys, int count);
    void (*clear_sort_keys)(VarPaneModel *m);
    void (*reset_order)(VarPaneModel *m);
    int (*is_sorted)(VarPaneModel *m);
    int (*has_sort_key)(VarPaneModel *m, int32_t column);
    int (*has_ascending_key)(VarPaneModel *m, int32_t column);
    int (*has_descending_key)(VarPaneModel *m, int32_t column);
    int32_t (*row_of_visible)(VarPaneModel *m, int position);
    int32_t (*find_varnum)(VarPaneModel *m, int32_t number);
    int32_t (*find_name)(VarPaneModel *m, const char *name);
    int32_t (*row_count)(VarPaneModel *m);
    void (*set_row_count)(VarPaneModel *m, int32_t n);
    int32_t (*visible_count)(VarPaneModel *m);
    int (*in_dataset_order)(VarPaneModel *m);
    void (*clear_rows)(VarPaneModel *m);
};

struct VarPaneModel {
    int32_t visible[VPM_MAX_ROWS];
    int32_t row_count;
    int32_t visible_count;
    char filter_text[256];
    int32_t match_mode;        // 0 contains, 1 begins with, 2 ends with, 3 equals, 4 whole word
    uint8_t match_case;
    uint8_t match_all;
    int32_t type_filter;
    uint8_t search_label, search_type, search_format, search_vallab;
    vpm_entry rows[VPM_MAX_ROWS];
    vpm_row texts[VPM_MAX_ROWS];
    list_sort_key sort_keys[VPM_MAX_KEYS];
    int32_t sort_key_count;
    vpm_callbacks cb;
    // Scratch of sorting and moving, and the highest row ever written, so
    // that clearing zeroes only what was used (the entries of rows below it
    // hold exactly the texts below it).
    int32_t order[VPM_MAX_ROWS];
    int32_t rows_used;
};

// A new model with its table filled (every other field zero), or null when
// its block cannot be had.
VarPaneModel *varpane_model_create();

// The operations (also reached through m->cb).
void vpm_destroy(VarPaneModel **model);
void vpm_fill_from_dataset(VarPaneModel *m);
void vpm_set_name(VarPaneModel *m, const char *text, int row);
const char *vpm_name(VarPaneModel *m, int row);
void vpm_set_varnum(VarPaneModel *m, int32_t number, int row);
int32_t vpm_varnum(VarPaneModel *m, int row);
void vpm_set_label(VarPaneModel *m, const char *text, int row);
const char *vpm_label(VarPaneModel *m, int row);
void vpm_set_type(VarPaneModel *m, const char *text, int row);
const char *vpm_type(VarPaneModel *m, int row);
void vpm_set_format(VarPaneModel *m, const char *text, int row);
const char *vpm_format(VarPaneModel *m, int row);
void vpm_set_vallab(VarPaneModel *m, const char *text, int row);
const char *vpm_vallab(VarPaneModel *m, int row);
void vpm_set_tick(VarPaneModel *m, int value, int row);
int vpm_tick(VarPaneModel *m, int row);
void vpm_clear_marks(VarPaneModel *m);
void vpm_set_mark(VarPaneModel *m, int row);
int vpm_mark(VarPaneModel *m, int row);
int32_t vpm_set_filter_text(VarPaneModel *m, const char *text);
void vpm_set_match_mode(VarPaneModel *m, int32_t mode);
int32_t vpm_match_mode(VarPaneModel *m);
void vpm_set_match_case(VarPaneModel *m, int flag);
void vpm_set_match_all(VarPaneModel *m, int flag);
int32_t vpm_set_type_filter(VarPaneModel *m, int32_t bits);
void vpm_set_search_columns(VarPaneModel *m, int label, int type, int format, int vallab);
void vpm_move_rows(VarPaneModel *m, const int32_t *positions, int count, int target);
void vpm_set_sort_keys(VarPaneModel *m, const list_sort_key *keys, int count);
void vpm_clear_sort_keys(VarPaneModel *m);
void vpm_reset_order(VarPaneModel *m);
int vpm_is_sorted(VarPaneModel *m);
int vpm_has_sort_key(VarPaneModel *m, int32_t column);
int vpm_has_ascending_key(VarPaneModel *m, int32_t column);
int vpm_has_descending_key(VarPaneModel *m, int32_t column);
int32_t vpm_row_of_visible(VarPaneModel *m, int position);
int32_t vpm_find_varnum(VarPaneModel *m, int32_t number);
int32_t vpm_find_name(VarPaneModel *m, const char *name);
int32_t vpm_row_count(VarPaneModel *m);
void vpm_set_row_count(VarPaneModel *m, int32_t n);
int32_t vpm_visible_count(VarPaneModel *m);
int vpm_in_dataset_order(VarPaneModel *m);
void vpm_clear_rows(VarPaneModel *m);

// The type column's order: two "str…" types by the number after "str" (a
// text that is no integer, such as strL's, counts as the largest), any other
// pair byte by byte.
int list_compare_type(const char *a, const char *b);
