// _merge and _append: the dataset in memory (the master data) combined
// with a dataset file (the using data) that is read as a stream, two
// records at a time, into an auxiliary store. One job record carries a run
// from the option parse to the release: the options, the variable maps,
// the stream and its header, the record window, the record templates, the
// strL reader, the counters by match code and what a failure must undo.
//
// merge_cmd.cpp: the commands, the preparation, the append loop, the
// finish and the rollback. merge_walk.cpp: key checks, the record window,
// the comparison and the matching walk. merge_copy.cpp: type rules,
// promotion, the new variables and the copying of one observation.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/dta/dta_format.h"
#include "kernel/data/dta/dta_stream.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/files/path_rules.h"

struct dsa_store;
struct dta_strl_fetcher;
struct Dsablob;

// Match codes: master only, using only, matched, matched with a missing
// master value updated, matched with a non-missing conflict.
enum : int { MATCH_MASTER = 1, MATCH_USING = 2, MATCH_BOTH = 3, MATCH_UPDATED = 4, MATCH_CONFLICT = 5 };

// Rollback states: what a failure has to undo.
enum : int {
    MERGE_RB_NONE = 0,
    MERGE_RB_VARS = 1,       // new variables were created
    MERGE_RB_CHARS = 2,      // characteristics of the using data are staged
    MERGE_RB_OBS = 3,        // observations were added
    MERGE_RB_FINISHED = 4,   // the last step was reached
};

// Outcomes of a read of the record window besides a failure code.
enum : int { MERGE_READ_RECORD = 0, MERGE_READ_NONE = -1 };

// Comparison operands besides master observation numbers.
constexpr int64_t MERGE_CURRENT = -1;
constexpr int64_t MERGE_LOOKAHEAD = -2;

// Update and fill modes of the per-observation operations.
enum : int { MERGE_NO_UPDATE = 0, MERGE_UPDATE = 1 };
enum : int { MERGE_FILL_MISSING = 0, MERGE_FILL_USING = 1 };
// Sources of merge_append_obs besides a master observation number.
constexpr int64_t MERGE_SRC_USING = -1;
constexpr int64_t MERGE_SRC_SAVED = -2;

// One key variable: its numbers and types on both sides and whether it is
// compared as a number.
struct merge_key {
    int32_t mvar = 0, uvar = 0;
    storage_type mtype = 0, utype = 0;
    bool numeric = true;
    // The cell offsets in the two records, set once the types are final.
    uint32_t moff = 0, uoff = 0;
};

// One variable of the using data copied straight into a master cell of the
// same numeric or str# type: offsets in the two records and the width.
struct merge_copy_step {
    uint32_t uoff, moff, width;
};

// A cell of a matched master observation that update changed, with what it
// held before: the bytes of a numeric or str# cell, or the strL node taken
// out of the cell.
struct merge_undo {
    uint64_t obs;
    int32_t var;
    uint32_t at;         // start of the old bytes in merge_ctx::undo_bytes
    uint32_t len;
    Dsablob *node;       // strL cells: the old node (null for an empty cell),
                         // kept until the job ends
    bool strl;
};

struct merge_ctx {
    uint8_t is_merge = 0;
    uint8_t label = 1, notes = 1, force = 0, v5 = 0;
    char *keep_text = nullptr;   // keep() as typed, a work buffer of macrolen bytes
    uint8_t update = 0, replace = 0, keep = 1, uniqmaster = 0, uniqusing = 0, warn = 1, msginit = 0;
    char match_name[129] = {};
    char tab_name[NAME_LOCAL_STORED_SIZE] = {};   // internal form, leading underscore

    std::vector<merge_key> keys;
    dsa_store *master = nullptr;
    dsa_store *using_ = nullptr;

    std::vector<std::pair<int32_t, int32_t>> common;       // (using J, master K)
    std::vector<std::pair<int32_t, int32_t>> using_only;   // (using J, new master K)
    std::vector<int32_t> master_only;
    std::vector<uint8_t> keep_mark;                        // per using variable, 0-based
    int32_t match_var = 0;

    std::vector<int32_t> master_strls;   // strL variables among 1..K0
    std::vector<int32_t> using_strls;    // using variables holding strL keys

    dtaio *io = nullptr;
    dta_header hdr;
    char path[PATH_BUF_SIZE] = {};   // the using file as typed, with its extension

    int rollback = MERGE_RB_NONE;

    // The record window: slots 1 and 2 of the using store, and their
    // records (the store never grows while they are in use).
    uint64_t slot_cur = 1, slot_next = 2;
    char *rec_cur = nullptr, *rec_next = nullptr;
    int64_t nread = 0;
    bool next_past_end = false, cur_past_end = false;

    // Record templates and the saved master record.
    std::vector<char> master_tpl;    // K0 variables, missing values
    std::vector<char> new_tpl;       // the using-only part, missing values
    uint64_t width0 = 0;             // master record width before the new variables
    uint64_t new_width = 0;
    std::vector<char> saved;
    bool have_saved = false;

    dta_strl_fetcher *fetch = nullptr;

    int64_t last_written = 0;
    uint32_t K0 = 0;
    int64_t N0 = 0;
    int32_t UK = 0, U_strl = 0;
    int64_t UN = 0, urec = 0;
    int64_t counts[6] = {};
    // The using-only variables that are plain copies, and the offset of
    // the match variable in the master record.
    std::vector<merge_copy_step> plain;
    std::vector<std::pair<int32_t, int32_t>> other_using_only;
    uint32_t match_off = 0;
    uint8_t dup_check = 0;           // the walk still compares using neighbours

    // What a failure undoes besides the states: cells update changed and
    // the master variables whose types were promoted.
    std::vector<merge_undo> undo;
    std::vector<char> undo_bytes;
    std::vector<std::pair<int32_t, storage_type>> promoted;
};

// ---- merge_cmd.cpp -------------------------------------------------------------------
int merge_run(merge_ctx *job);
int ds3_merge_append(merge_ctx *job);
int merge_finish(merge_ctx *job);
void merge_ctx_free(merge_ctx *job, int rc);

// ---- merge_walk.cpp ------------------------------------------------------------------
int merge_check_keys(merge_ctx *job);
int merge_find_using_keys(merge_ctx *job);
int merge_check_sorted(merge_ctx *job);
int merge_key_types_keys(merge_ctx *job);
int merge_read_using_obs(merge_ctx *job);
int merge_key_compare(merge_ctx *job, int64_t a, int64_t b);
int merge_walk(merge_ctx *job);
int merge_not_unique_err(merge_ctx *job, bool master_side);
void merge_not_unique_msg(merge_ctx *job, bool master_side);
// The record of the current (or look-ahead) using slot.
inline char *merge_using_record(merge_ctx *job, bool lookahead) { return lookahead ? job->rec_next : job->rec_cur; }
// Notes the record slots and the final layout: key offsets and comparison
// kinds, the plain copies of the using-only variables.
void merge_layout_ready(merge_ctx *job);

// ---- merge_copy.cpp ------------------------------------------------------------------
// The type agreement of a master type m and a using type u: 1 m holds
// every u value, 0 m must be promoted, 2 one is numeric, the other a
// string.
int merge_promote_type(storage_type m, storage_type u);
// The name of a storage type as a text of its own (the name routine keeps
// str# names in one static buffer).
std::string merge_type_name(storage_type t);
// The using type with the old one-missing types mapped to the current ones
// and the file-position type counted as strL.
storage_type merge_normal_type(storage_type u);
int merge_key_types(merge_ctx *job);
int merge_promote_note(merge_ctx *job);
int merge_missing_master_record(merge_ctx *job);
int merge_missing_new_record(merge_ctx *job);
int merge_make_new_vars(merge_ctx *job);
// Creates one new variable of the master (the match variable too).
int merge_new_var(merge_ctx *job, const char *name, storage_type t);
void merge_copy_formats(merge_ctx *job);
int merge_copy_varlabels(merge_ctx *job);
int merge_put_obs(merge_ctx *job, int64_t obs, int64_t obs2, int update_mode, int fill_mode, int code);
int merge_append_obs(merge_ctx *job, int64_t obs, int64_t source, int update_mode, int code);
// Puts back the cells update changed in observations 1..N0 (undo set) or
// only lets go of the strL values it kept (undo clear).
void merge_undo_release(merge_ctx *job, bool undo);
