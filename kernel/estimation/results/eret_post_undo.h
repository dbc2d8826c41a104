// What ereturn post and repost change of the current results, kept while
// they run, so that one that fails after it has begun to change things
// gives everything back as it was: the objects of e() (ERESULT_KINDS), its
// fast scalars, the state words and the estimation-sample variable "(e)",
// with the esample() variable the command names. (The matrices it posts
// are worked on as copies, so that the caller's own stay as they were; see
// eret_post.cpp.)
//
//   eret_post_undo undo;
//   if (int rc = eret_undo_begin(&undo, ERET_UNDO_REPLACE)) return rc;
//   ... eret_undo_sample(&undo, v) ... post ...
//   if (rc) { eret_undo_restore(&undo); return rc; }
//   eret_undo_commit(&undo, keep_file);
//
// Only the commit deletes or renames what the caller had: the results it
// replaces, the S_E_ globals and the simulation file of a post with clear,
// and the esample() variable.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/nobj_store.h"

enum eret_undo_mode : int {
    // ereturn post, clear: the results go whole, and "(e)" with them.
    ERET_UNDO_CLEAR = 0,
    // ereturn post: the estimation matrices, stripes and header go (kinds
    // 5, 49 and 56); the scalars, macros and matrices of e() stay.
    ERET_UNDO_REPLACE = 1,
    // ereturn repost: the results stay and are changed in place.
    ERET_UNDO_REPOST = 2,
};

struct eret_post_undo {
    int mode = -1;
    bool active = false;
    // Per kind of ERESULT_KINDS: the objects taken out of the store (those
    // that go), or copies of those that stay and may change.
    nobj_held held[ERESULT_KIND_COUNT];
    // Repost: copies of the estimation stripes (the original's name, the
    // copy's global column stripe).
    std::vector<std::pair<std::string, std::string>> stripes;
    result_fast_array e_fast{};
    int32_t est_state = 0;
    uint8_t fv_flag = 0;
    // The sample: the old "(e)" set aside under a hidden name (clear), its
    // values before the esample() variable overwrote them, a new "(e)"
    // made for that variable, and the variable's name.
    bool sample_hidden = false;
    bool sample_overwritten = false;
    bool sample_made = false;
    std::vector<int8_t> sample_values;
    std::string esample_name;
    // An undo neither committed nor restored is restored.
    ~eret_post_undo();
};

// Sets the results aside as the mode says: 0, or 909 or 950 (nothing
// changed, the message printed) when the copies cannot be had. Afterwards
// est_state and est_fv_stripe_flag are 0 (post) or as they were (repost).
int eret_undo_begin(eret_post_undo *u, int mode);
// Makes variable v (checked to hold only 0 and 1; 0 does nothing) the
// estimation sample that the rest of the command sees as "(e)", leaving v
// itself in place until the commit. 0 or the code of a new "(e)".
int eret_undo_sample(eret_post_undo *u, int v);
// Gives everything back: the results, the state words, "(e)".
void eret_undo_restore(eret_post_undo *u);
// Keeps what the command made: frees what was set aside and does the
// deletions left for the end (keep_file: a post with clear keeps the
// simulation file).
void eret_undo_commit(eret_post_undo *u, int keep_file);
