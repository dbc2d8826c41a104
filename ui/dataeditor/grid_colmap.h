// The Data Editor's column map and selection. The column map says which
// dataset variable each grid column shows (0-based column positions), keeps
// the sorted names of the variables that are not shown, and owns the
// editor's own Variables-pane model, whose ticks show and hide columns.
// The selection is the grid's current cell, block, whole columns or whole
// rows; its columns and rows count from 1. Both are single records with
// their own operation tables; callers go through the tables.
#pragma once
#include <cstdint>

struct VarPaneModel;

constexpr int GCM_MAX_VARS = 120000;
constexpr int GCM_NAME_SLOT = 129;

struct GridColumnMap;

struct gcm_callbacks {
    void (*destroy)(GridColumnMap **map);
    void (*from_command_varlist)(GridColumnMap *m, const int32_t *varnums, int count);
    void (*show_all)(GridColumnMap *m);
    void (*refresh)(GridColumnMap *m);
    void (*prune_esample)(GridColumnMap *m);
    void (*set_names)(GridColumnMap *m, const char *names, int count);
    void (*set_from_pane)(GridColumnMap *m);
    void (*set_varnum)(GridColumnMap *m, int position, int32_t number);
    int32_t (*varnum)(const GridColumnMap *m, int position);
    int32_t (*count)(const GridColumnMap *m);
    int (*is_shown)(const GridColumnMap *m, const char *name);
    int (*in_order)(const GridColumnMap *m);
};

struct GridColumnMap {
    int32_t shown_count;
    int32_t hidden_count;
    int32_t shown_count_copy;     // the bound of gcm_varnum
    char *names;                  // GCM_MAX_VARS slots of GCM_NAME_SLOT bytes
    char *hidden;                 // the same, sorted byte by byte
    int32_t *varnums;             // 1-based dataset number of each column
    uint8_t in_order;
    gcm_callbacks cb;
    VarPaneModel *pane;
};

// A new map with its three tables and its own pane model, no columns; null
// when any block cannot be had (nothing is left allocated).
GridColumnMap *gcm_create();

void gcm_destroy(GridColumnMap **map);
void gcm_from_command_varlist(GridColumnMap *m, const int32_t *varnums, int count);
void gcm_show_all(GridColumnMap *m);
void gcm_refresh(GridColumnMap *m);
void gcm_prune_esample(GridColumnMap *m);
// names: count slots of GCM_NAME_SLOT bytes.
void gcm_set_names(GridColumnMap *m, const char *names, int count);
// The columns shown become the names (in the pane's order), the Variables
// pane keeping its rows where they are: hiding and keeping columns of the
// selection, undone by showing all again without moving any.
void gcm_set_shown_names(GridColumnMap *m, const char *names, int count);
void gcm_set_from_pane(GridColumnMap *m);
void gcm_set_varnum(GridColumnMap *m, int position, int32_t number);
inline int32_t gcm_varnum(const GridColumnMap *m, int position)
{
    return position >= 0 && position < m->shown_count_copy ? m->varnums[position] : 0;
}
int32_t gcm_count(const GridColumnMap *m);
int gcm_is_shown(const GridColumnMap *m, const char *name);
int gcm_in_order(const GridColumnMap *m);
// The name of column position (0-based), "" beyond the columns.
const char *gcm_name(const GridColumnMap *m, int position);

// ---- selection ---------------------------------------------------------

enum : int32_t {
    GSEL_CELL = 0,      // the current cell only
    GSEL_BLOCK = 1,     // a block of cells over a set of columns
    GSEL_COLUMNS = 2,   // whole columns
    GSEL_ROWS = 3,      // whole rows
};

struct gsel_node {
    int64_t value;
    gsel_node *next;
};

struct gsel_rect_t {
    int64_t first_col, first_row, last_col, last_row;
};

struct GridSelection;

struct gsel_callbacks {
    void (*destroy)(GridSelection *s);
    bool (*set)(GridSelection *s, int32_t kind, int64_t first_col, int64_t first_row, int64_t last_col,
                int64_t last_row);
    void (*set_cell)(GridSelection *s, int64_t row, int64_t column);
    bool (*toggle_column)(GridSelection *s, int64_t column);
    void *(*first_col)(const GridSelection *s);
    int64_t (*next_col)(const GridSelection *s, void **cursor);
    void *(*first_unit)(const GridSelection *s);
    int64_t (*next_unit)(const GridSelection *s, void **cursor);
    int64_t (*col_count)(const GridSelection *s, int64_t bound);
    int64_t (*row_count)(const GridSelection *s);
    bool (*col_selected)(const GridSelection *s, int64_t column);
    bool (*row_selected)(const GridSelection *s, int64_t row);
    bool (*cell_selected)(const GridSelection *s, int64_t row, int64_t column);
    gsel_rect_t *(*rect)(gsel_rect_t *out, const GridSelection *s);
    int32_t (*kind)(const GridSelection *s);
    void (*set_kind)(GridSelection *s, int32_t kind);
};

struct GridSelection {
    int32_t kind;
    int64_t first_col, first_row, last_col, last_row;
    gsel_node *head, *tail;
    gsel_callbacks cb;
};

// A new selection: kind 0, zero rectangle, empty list; null without memory.
GridSelection *gridsel_create();

void gsel_destroy(GridSelection *s);
bool gsel_set(GridSelection *s, int32_t kind, int64_t first_col, int64_t first_row, int64_t last_col,
              int64_t last_row);
void gsel_set_cell(GridSelection *s, int64_t row, int64_t column);
bool gsel_toggle_column(GridSelection *s, int64_t column);
void *gsel_first_col(const GridSelection *s);
int64_t gsel_next_col(const GridSelection *s, void **cursor);
void *gsel_first_unit(const GridSelection *s);
int64_t gsel_next_unit(const GridSelection *s, void **cursor);
int64_t gsel_col_count(const GridSelection *s, int64_t bound);
int64_t gsel_row_count(const GridSelection *s);
bool gsel_col_selected(const GridSelection *s, int64_t column);
bool gsel_row_selected(const GridSelection *s, int64_t row);
bool gsel_cell_selected(const GridSelection *s, int64_t row, int64_t column);
gsel_rect_t *gsel_rect(gsel_rect_t *out, const GridSelection *s);
int32_t gsel_kind(const GridSelection *s);
void gsel_set_kind(GridSelection *s, int32_t kind);
