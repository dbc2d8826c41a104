// The list model of the Review pane: the command history, one entry per
// command line with its sequence number and return code, with a text
// filter, an option to hide failed commands, multi-key sorting, deletion
// and moving of entries, and a capacity that follows `set reventries`. One
// preallocated record; the texts are the only blocks per entry.
#pragma once
#include <cstdint>

#include "ui/panes/var_pane_model.h"   // list_sort_key

constexpr int RVM_MAX_ENTRIES = 32000;
constexpr int RVM_MAX_KEYS = 4;
constexpr int RVM_DEFAULT_CAPACITY = 5000;

// Sort columns (3 is the sequence number again, used to reset the order).
enum { RVM_COL_SEQ, RVM_COL_TEXT, RVM_COL_RC, RVM_COL_SEQ_RESET };

struct rvm_entry {
    int32_t seq;
    char *text;       // a copy owned by the model (a kernel block), or null
    int64_t length;
    int32_t rc;
    int32_t tie;      // scratch of the stable sort
    uint8_t moving;   // marks the entries being moved or deleted
};

struct ReviewModel;

// The operation table, in the order the pane indexes it.
struct rvm_callbacks {
    void (*destroy)(ReviewModel **model);
    void (*add)(ReviewModel *m, const char *text);
    int32_t (*count)(ReviewModel *m);
    int32_t (*last_seq)(ReviewModel *m);
    void (*clear)(ReviewModel *m);
    void (*delete_rows)(ReviewModel *m, const int32_t *positions, int count);
    int32_t (*seq)(ReviewModel *m, int entry);
    const char *(*text)(ReviewModel *m, int entry);
    void (*set_rc)(ReviewModel *m, int32_t rc, int entry);
    int32_t (*rc)(ReviewModel *m, int entry);
    void (*set_capacity)(ReviewModel *m, int32_t n);
    int32_t (*capacity)(ReviewModel *m);
    void (*set_filter_text)(ReviewModel *m, const char *text);
    void (*set_match_mode)(ReviewModel *m, int32_t mode);
    int32_t (*match_mode)(ReviewModel *m);
    void (*set_match_case)(ReviewModel *m, int flag);
    void (*set_match_all)(ReviewModel *m, int flag);
    void (*set_hide_errors)(ReviewModel *m, int flag);
    void (*move_rows)(ReviewModel *m, const int32_t *positions, int count, int target);
    void (*set_sort_keys)(ReviewModel *m, const list_sort_key *keys, int count);
    void (*clear_sort_keys)(ReviewModel *m);
    void (*reset_order)(ReviewModel *m);
    int (*is_sorted)(ReviewModel *m);
    int32_t (*row_of_visible)(ReviewModel *m, int position);
    int32_t (*entry_of_seq)(ReviewModel *m, int32_t seq);
    int32_t (*visible_count)(ReviewModel *m);
};

struct ReviewModel {
    int32_t visible[RVM_MAX_ENTRIES];
    int32_t entry_count;
    int32_t visible_count;
    char filter_text[256];
    int32_t match_mode;   // 0 contains, 1 begins with, 2 ends with, 3 whole word
    uint8_t match_case, match_all, hide_errors;
    rvm_entry entries[RVM_MAX_ENTRIES];
    list_sort_key sort_keys[RVM_MAX_KEYS];
    int32_t sort_key_count;
    int32_t last_seq;
    int32_t capacity;
    rvm_callbacks cb;
    int32_t order[RVM_MAX_ENTRIES];   // scratch of sorting, trimming and moving
};

// A new, empty model (capacity 5,000) with its table filled, or null when
// its block cannot be had. The Review pane creates and keeps it.
ReviewModel *review_model_create();

void rvm_destroy(ReviewModel **model);
void rvm_add(ReviewModel *m, const char *text);
int32_t rvm_count(ReviewModel *m);
int32_t rvm_last_seq(ReviewModel *m);
void rvm_clear(ReviewModel *m);
void rvm_delete_rows(ReviewModel *m, const int32_t *positions, int count);
int32_t rvm_seq(ReviewModel *m, int entry);
const char *rvm_text(ReviewModel *m, int entry);
void rvm_set_rc(ReviewModel *m, int32_t rc, int entry);
int32_t rvm_rc(ReviewModel *m, int entry);
void rvm_set_capacity(ReviewModel *m, int32_t n);
int32_t rvm_capacity(ReviewModel *m);
void rvm_set_filter_text(ReviewModel *m, const char *text);
void rvm_set_match_mode(ReviewModel *m, int32_t mode);
int32_t rvm_match_mode(ReviewModel *m);
void rvm_set_match_case(ReviewModel *m, int flag);
void rvm_set_match_all(ReviewModel *m, int flag);
void rvm_set_hide_errors(ReviewModel *m, int flag);
void rvm_move_rows(ReviewModel *m, const int32_t *positions, int count, int target);
void rvm_set_sort_keys(ReviewModel *m, const list_sort_key *keys, int count);
void rvm_clear_sort_keys(ReviewModel *m);
void rvm_reset_order(ReviewModel *m);
int rvm_is_sorted(ReviewModel *m);
int32_t rvm_row_of_visible(ReviewModel *m, int position);
int32_t rvm_entry_of_seq(ReviewModel *m, int32_t seq);
int32_t rvm_visible_count(ReviewModel *m);

// Feeds the model from the kernel's history: each recorded command line
// clears the sort keys and is added, the return code of the newest line is
// set when its command has finished, and `set reventries` sets the
// capacity (taken from the setting now). refresh (may be null) redraws the
// pane after each change. A null model detaches the feed.
void review_model_attach(ReviewModel *m, void (*refresh)());
// The attached model's capacity (nothing while none is attached), the pane
// refreshed.
void review_model_set_capacity(int32_t n);
// Hands the current reventries setting (5 to RVM_MAX_ENTRIES) to the
// attached model.
void gui_review_set_max_entries();
