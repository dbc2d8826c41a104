// _return hold, restore, drop and dir.
#include "kernel/estimation/results/return_hold.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/estimation/commands.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Sets r() aside under a name and brings it back by moving objects between kinds in the
// named-object store. Each hold is a small record whose attribute is a slot number, and the slot
// selects seven held kinds, one for each r() kind. ret_hold first turns the fast-array scalars
// into store objects so that a single move by kind takes everything, and ret_restore reverses the
// move or copies. cmd_return_hold only parses the line and calls these functions, which other code
// can call directly.
constexpr uint8_t LEVEL_ERROR = 3;
// The same bit that return_add tests before it takes store-held results from r().
constexpr uint8_t RFLAG_STORE = 2;
const int R_KINDS[7] = {20, 21, 22, 23, 24, 52, 53};

// The held kind of slot s for r() kind index i (the order of R_KINDS).
int held_kind(int i, int s)
{
    // Bases lie ten apart, one number for each slot: kind 21 in slot 3 is 5694, and its slot 9 is
    // 5700, just below the 5701 where kind 20 begins. A slot above 9 would run into another range,
    // so RET_HOLD_SLOTS cannot grow without new bases. The order must match R_KINDS.
    static const int base[7] = {5701, 5691, 5711, 5721, 5731, 5741, 5751};
    return base[i] + s;
}

void *find_hold(const char *name, int32_t *slot)
{
    return nobj_find(name, RET_HOLD_KIND, slot);
}

int hold_slot(void *hold) { return nobj_record(hold)->attribute; }

void error_line(const std::string &t)
{
    interp.output_level = LEVEL_ERROR;
    disp_text((t + "\n").c_str());
}

int not_found(const char *name)
{
    error_line(std::string("_return ") + name + " not found");
    return 111;
}


// Copies every object of kind from to kind to, with its attributes.
bool copy_kind(int from, int to)
{
    char name[256];
    // New objects go to a different kind, so the chain being walked does not change. A false
    // return leaves the copies made so far, which the caller has to remove.
    for (void *p = nobj_iterate(nullptr, name, from, nullptr); p; p = nobj_iterate(p, name, from, nullptr)) {
        nobj_rec *r = nobj_record(p);
        if (void *old = nobj_find_payload(name, to)) nobj_free(old);
        if (!nobj_alloc_copy_attrs(name, to, r->attribute, r->short1, r->short2, p, r->length)) return false;
    }
    return true;
}

// Words after the name: nothing may follow.
bool line_ends()
{
    // Consumes a word if there is one, so it is called only after the name has been read.
    return *tok_next(&interp.parse, SYNTAX_SEP_STD) == '\0';
}

}  // namespace

void ret_hold_free(void *hold)
{
    // The slot is read from the record first, since the record is freed last.
    int s = hold_slot(hold);
    for (int i = 0; i < 7; ++i) nobj_free_kind(held_kind(i, s));
    nobj_free(hold);
}

void ret_holds_free_temporary(int32_t counter)
{
    char name[256];
    // Holds are collected first and freed afterwards, because freeing one during the walk would
    // remove the object the next step starts from.
    std::vector<void *> doomed;
    for (void *p = nobj_iterate(nullptr, name, RET_HOLD_KIND, nullptr); p;
         p = nobj_iterate(p, name, RET_HOLD_KIND, nullptr))
        if (temp_name_is_newer(name, counter)) doomed.push_back(p);
    for (void *p : doomed) ret_hold_free(p);
}

int ret_hold(const char *name)
{
    if (int rc = name_check(name, true)) return rc;
    if (find_hold(name, nullptr)) {
        error_line(std::string("_return ") + name + " already exists");
        return 110;
    }
    // Slots in use are worked out afresh from the existing holds, so no separate table has to be
    // kept in step. With slots 0, 1 and 3 taken the new hold gets 2.
    bool used[RET_HOLD_SLOTS] = {};
    char n[256];
    for (void *p = nobj_iterate(nullptr, n, RET_HOLD_KIND, nullptr); p; p = nobj_iterate(p, n, RET_HOLD_KIND, nullptr)) {
        int s = hold_slot(p);
        // Keeps a slot number outside the array from being written to it.
        if (s >= 0 && s < RET_HOLD_SLOTS) used[s] = true;
    }
    int slot = -1;
    for (int s = 0; s < RET_HOLD_SLOTS && slot < 0; ++s)
        if (!used[s]) slot = s;
    if (slot < 0) {
        error_line("too many _returns held");
        return 1000;
    }
    void *hold = nobj_alloc(name, RET_HOLD_KIND, slot, 1);
    if (!hold) return 950;
    // A hold under a temporary name ends with the program that made it.
    if (temp_name_is_newer(name, 0)) interp.temp_holds_made = 1;

    // The scalars of the fast array become named objects of kind 20, the
    // last slot first: the store lists its scalars newest first, so the
    // results list in the order they were set, before the hold and after.
    result_fast_array &a = results.r_fast;
    std::vector<void *> made;
    for (int i = a.count - 1; i >= 0; --i) {
        void *p = nobj_alloc(a.slot[i].name, 20, 0, sizeof(double));
        if (!p) {
            // Undoes the partial conversion. The fast array still has its count and values at this
            // point, so r() is left as it was.
            for (void *q : made) nobj_free(q);
            nobj_free(hold);
            return 950;
        }
        std::memcpy(p, &a.slot[i].value, sizeof(double));
        nobj_record(p)->short1 = -1;
        // Keeps the visibility attribute with the scalar; the listings read it from short2.
        nobj_record(p)->short2 = static_cast<int16_t>(a.slot[i].attr);
        made.push_back(p);
    }
    // Cleared only after every scalar has its store object, and before the kinds move, so each
    // value is held in one place.
    a.count = 0;
    for (int i = 0; i < 7; ++i) nobj_move_kind(R_KINDS[i], held_kind(i, slot));
    a.flags = 0;
    results.cursor = result_cursor{};
    return 0;
}

int ret_restore(const char *name, bool copy)
{
    // The hold is looked up before ret_clear, so an unknown name leaves r() untouched.
    void *hold = find_hold(name, nullptr);
    if (!hold) return not_found(name);
    int s = hold_slot(hold);
    ret_clear();
    if (copy) {
        for (int i = 0; i < 7; ++i) {
            if (!copy_kind(held_kind(i, s), R_KINDS[i])) {
                // A failed copy leaves r() empty and not half filled; the hold itself still has
                // everything.
                ret_clear();
                return 950;
            }
        }
    } else {
        for (int i = 0; i < 7; ++i) nobj_move_kind(held_kind(i, s), R_KINDS[i]);
        // The held kinds are empty after the move, so only the record is freed, and that makes the
        // slot free again.
        nobj_free(hold);
    }
    // Restored scalars come back as store objects of kind 20, not in the fast array. The flag has
    // to say so, or return_add would pass over them.
    for (int k : {20, 21, 22}) {
        char n[256];
        if (nobj_iterate(nullptr, n, k, nullptr)) results.r_fast.flags |= RFLAG_STORE;
    }
    return 0;
}

int ret_hold_drop(const char *name)
{
    if (std::strcmp(name, "_all") == 0) {
        // Each round asks for the first hold again, since the one just found has been freed.
        char n[256];
        while (void *p = nobj_iterate(nullptr, n, RET_HOLD_KIND, nullptr)) ret_hold_free(p);
        return 0;
    }
    void *hold = find_hold(name, nullptr);
    if (!hold) return not_found(name);
    ret_hold_free(hold);
    return 0;
}

int cmd_return_hold(int arg)
{
    (void)arg;
    parse_ctx *pc = &interp.parse;
    std::string sub = tok_next(pc, SYNTAX_SEP_STD);
    if (sub == "hold" || sub == "drop") {
        std::string name = tok_next(pc, SYNTAX_SEP_STD);
        if (!line_ends()) return err_report(198);
        return sub == "hold" ? ret_hold(name.c_str()) : ret_hold_drop(name.c_str());
    }
    if (cmd_abbrev_match(sub.c_str(), "restore", 3)) {
        std::string name = tok_next(pc, SYNTAX_SEP_STD);
        syntax_ctx *ctx = &syntax_global;
        if (int rc = syntax_ctx_ensure(ctx)) return rc;
        syntax_ctx_reset(ctx);
        ctx->varlist_setting = ctx->if_setting = ctx->in_setting = SYNTAX_NOT_ALLOWED;
        ctx->using_setting = ctx->exp_setting = ctx->weight_setting = SYNTAX_NOT_ALLOWED;
        ctx->options_setting = SYNTAX_ALLOWED;
        if (int rc = syntax_parse(pc, ctx)) return rc;
        // Options are checked in full before the restore, so an unknown option returns with r()
        // unchanged.
        parse_ctx tok{};
        bool keep = opt_switch(&tok, ctx, "hold", 1, 0) == 1;
        if (int rc = opt_report_leftover(&tok, ctx)) return rc;
        return ret_restore(name.c_str(), keep);
    }
    if (sub == "dir") {
        if (!line_ends()) return err_report(198);
        char n[256];
        for (void *p = nobj_iterate(nullptr, n, RET_HOLD_KIND, nullptr); p;
             p = nobj_iterate(p, n, RET_HOLD_KIND, nullptr)) {
            win_poll_now();
            if (interp.break_flag) return interp.break_flag;
            interp.output_level = 1;
            disp_text((std::string(n) + "\n").c_str());
        }
        return 0;
    }
    return err_report(198);
}
