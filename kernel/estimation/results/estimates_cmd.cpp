// _estimates, ereturn and estimates: see the header.
#include "kernel/estimation/results/estimates_cmd.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/estimation/commands.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/estimation/results/eret_post.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_hold.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/results/result_cmds.h"
#include "kernel/estimation/results/result_list.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_cmds.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_labels.h"
#include "kernel/matrix/cmds/mat_list.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr int MODE_ESTIMATES = 1, MODE_ERETURN = 2, MODE_UNDERSCORE = 3;

parse_ctx *tok() { return &interp.parse; }

// Current kind and held table of the kinds that move wholesale.
struct kind_table {
    // The table number is combined with a slot by est_held_kind() to give the kind under which
    // that slot keeps its objects.
    int kind, table;
};
// Holding and unholding both walk this list, so a pair added here travels in both directions.
// Kinds 2, 9, 10, 11 and 15 are absent because the swap calls in hold_move() and
// estimates_unhold() carry them.
constexpr kind_table WHOLESALE[] = {{25, 0}, {26, 1}, {27, 2}, {28, 3}, {29, 4},  {49, 9},
                                    {5, 10}, {54, 11}, {55, 12}, {56, 15}, {60, 16}};

// The loop runs until no such object is found, so duplicates go too.
void drop_estimates_name()
{
    while (void *p = nobj_find_payload("_estimates_name", NOBJ_EMACRO)) nobj_free(p);
}

bool file_exists(const char *path)
{
    struct stat st;
    return ::stat(path, &st) == 0;
}

void drop_esample_variable()
{
    // Position 0 means that the dataset has no sample marker.
    if (int e = varname_find_last_e()) est_var_drop(e);
}

// The e() fast array as kind-25 objects; 950 (the objects made so far
// freed) when the store is full. The last slot is written first: the
// store lists its scalars newest first, so the results list in the
// order they were set, before the hold and after it.
int fast_array_to_objects()
{
    result_fast_array &a = results.e_fast;
    for (int i = a.count - 1; i >= 0; --i) {
        const result_fast_slot &s = a.slot[i];
        void *p = nobj_alloc(s.name, 25, 0, sizeof(double));
        if (!p) {
            // The array is walked downwards, so the objects made before the failure belong to the
            // slots above i. Freeing them leaves the fast array, whose count is still unchanged,
            // as the one holder of the results.
            for (int j = a.count - 1; j > i; --j) nobj_free(nobj_find_payload(a.slot[j].name, 25));
            return 950;
        }
        std::memcpy(p, &s.value, sizeof s.value);
        nobj_record(p)->short1 = -1;
        // The attribute word is narrowed to 16 bits to fit the object's record.
        nobj_record(p)->short2 = (int16_t)s.attr;
    }
    // The array is emptied only after every value has its object, so a result is not found in both
    // places.
    a.count = 0;
    return 0;
}

// The check of a name read by hold and ereturn scalar.
int name_ok(const std::string &name)
{
    // A lone comma means that the options began where a name was expected; it gets a different
    // error from an empty line.
    if (name.empty() || name == ",") return name.empty() ? err_report(198) : err_nothing_found_name("");
    return name_check(name.c_str(), true);
}

const char *sample_label(bool from_store)
{
    return from_store ? "esample() from estimates store" : "esample() from _estimates hold";
}

// Moves the current results into the slot and leaves none behind. Scalars still in the fast array
// are not covered, so fast_array_to_objects() must run first.
void hold_move(int slot)
{
    for (const kind_table &k : WHOLESALE) nobj_move_kind(k.kind, est_held_kind(k.table, slot));
    est_results_swap(2, est_held_kind(10, slot));
    est_results_swap(9, est_held_kind(7, slot));
    est_matrices_swap(11, est_held_kind(5, slot));
    est_matrices_swap(10, est_held_kind(6, slot));
    est_results_swap(15, est_held_kind(8, slot));
}

// Copies the current results into the slot and leaves them in force. It stops at the first failure
// and returns true; the caller turns that into 950.
bool hold_copy(int slot)
{
    // The inner choice repeats the pairing in WHOLESALE: kinds 25 to 27 map to tables 0 to 2, kind
    // 5 to table 10 and kind 60 to table 16. A change there must be made here too.
    for (int kind : {5, 25, 26, 27, 60})
        if (est_copy_kind(kind, est_held_kind(kind == 5 ? 10 : kind == 60 ? 16 : kind - 25, slot), slot)) return true;
    for (int kind : {28, 29, 49})
        if (est_copy_stripes(kind, est_held_kind(kind == 49 ? 9 : kind - 25, slot), slot)) return true;
    if (est_results_swap_scalars(2, est_held_kind(10, slot), slot)) return true;
    if (est_results_swap_scalars(9, est_held_kind(7, slot), slot)) return true;
    if (est_results_swap_scalars(15, est_held_kind(8, slot), slot)) return true;
    if (est_results_swap_macros(11, est_held_kind(5, slot), slot)) return true;
    if (est_results_swap_macros(10, est_held_kind(6, slot), slot)) return true;
    return false;
}

// The simulation file goes along with held results: the copy of a slot is
// "%s.%d". Only a file this session made in its private temporary folder
// is renamed or deleted.
void simfile_to_slot(int slot)
{
    if (!est_simfile_is_ours()) return;
    char path[5400];
    est_simfile_slot_path(path, sizeof path, slot);
    // A file left over from an earlier hold in this slot is removed first, because rename() does
    // not replace an existing file on every platform.
    if (file_exists(path)) file_unlink(path);
    if (file_exists(est.simfile.c_str())) std::rename(est.simfile.c_str(), path);
}

void simfile_from_slot(int slot)
{
    if (!est_simfile_is_ours()) return;
    char path[5400];
    est_simfile_slot_path(path, sizeof path, slot);
    // The current file is deleted even when the slot has none, so restored results do not end up
    // beside a file that belongs to others.
    if (file_exists(est.simfile.c_str())) file_unlink(est.simfile.c_str());
    if (file_exists(path)) std::rename(path, est.simfile.c_str());
}

// Tells whether a variable can serve as a sample marker. A missing value is neither 0 nor 1 and
// fails the test; a dataset without observations passes.
bool only_zero_one(int v)
{
    const int64_t N = (int64_t)dsa_nobs(dsa_sys.cur);
    for (int64_t i = 1; i <= N; ++i) {
        const double x = expr_cell_number(v, i);
        if (x != 0 && x != 1) return false;
    }
    return true;
}

int unhold_cmd()
{
    const std::string name = tok_next(tok(), TOK_SEP_COMMAND);
    if (name.empty() || name == ",") return err_report(198);
    // The name was read here for the messages. It is pushed back because estimates_find_slot()
    // reads it again and also leaves it unread, so the next tok_next() finally consumes it and the
    // options follow.
    tok_push_back(tok());
    const int slot = estimates_find_slot(tok());
    tok_next(tok(), TOK_SEP_COMMAND);
    if (slot < 0) {
        err_print("estimates ");
        return err_not_found(name.c_str());
    }
    if (int rc = syntax_parse_options(tok(), SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx t{};
    // With this option the held results stay in their slot, and just the automatic restore at the
    // end of the program is called off.
    const bool keep = opt_find(&t, &syntax_global, "not", 3, false) != 0;
    if (int rc = opt_report_leftover(&t, &syntax_global)) return rc;
    if (!keep) {
        estimates_unhold(slot);
        return 0;
    }
    // restore_slot holds the slot number plus 1, so that 0 can mean none: slot 0 is stored as 1.
    if (est_holds.restore_slot == slot + 1) {
        est_holds.restore_slot = 0;
        return 0;
    }
    err_print("estimates " + name + " not preserved with restore option\n");
    return 198;
}

int drop_cmd()
{
    // Names are collected first and dropped afterwards, so one unknown name refuses the whole
    // command with nothing dropped. A name given twice is marked once.
    bool marked[EST_HOLD_SLOTS] = {};
    for (;;) {
        const std::string w = tok_next(tok(), TOK_SEP_COMMAND);
        if (w.empty()) break;
        if (w == "_all") {
            for (bool &m : marked) m = true;
            continue;
        }
        tok_push_back(tok());
        const int slot = estimates_find_slot(tok());
        tok_next(tok(), TOK_SEP_COMMAND);
        if (slot < 0) return err_report(198);
        marked[slot] = true;
    }
    for (int s = 0; s < EST_HOLD_SLOTS; ++s)
        if (marked[s] && est_holds.slot[s].state != 0) est_hold_drop(s);
    return 0;
}

int clear_all_cmd()
{
    // Any further word on the line is refused before a slot is touched.
    if (tok_next(tok(), TOK_SEP_COMMAND)[0]) return err_report(198);
    for (int s = 0; s < EST_HOLD_SLOTS; ++s) est_hold_drop(s);
    est_holds.temp_holds_exist = 0;
    return 0;
}

int ereturn_clear()
{
    if (tok_next(tok(), TOK_SEP_COMMAND)[0]) return err_report(198);
    eret_clear(0);
    // The sample marker is a variable in the dataset, so it is dropped by a call of its own.
    drop_esample_variable();
    return 0;
}

// The e()-setting subcommands after an optional attribute word; 199 when
// the word is none of them.
int eret_setters()
{
    // Results are visible unless an attribute word in front says otherwise.
    int32_t attr = RESULT_VISIBLE;
    if (int rc = result_attr_parse_cmd(&attr)) return rc;
    const std::string w = tok_next(tok(), TOK_SEP_COMMAND);
    const char *s = w.c_str();
    const bool local = result_word_is(s, "local", 3), scalar = result_word_is(s, "scalar", 3),
               matrix = result_word_is(s, "matrix", 3);
    // This return comes before anything is changed, so estimates_cmd() can take 199 as "not mine",
    // rewind the line and try its other subcommands.
    if (!local && !scalar && !matrix) return 199;
    // Setting e() results is allowed only while class_word is 'e'.
    if (interp.class_word != 'e') return err_report(152);
    // The estimates are about to differ from what was named, so the name goes before the new value
    // is set.
    drop_estimates_name();
    if (local) return mac_with_workbuf(MAC_DEF_ERETURN, attr);
    if (scalar) return eret_scalar_cmd(attr);
    return result_matrix_cmd(tok(), 'e', attr);
}

}  // namespace

int estimates_find_slot(parse_ctx *t)
{
    const std::string name = tok_next(t, TOK_SEP_COMMAND);
    // The name is pushed back, so this is a look ahead: the caller still has to consume the word.
    // The result is -1 when no slot in use has that name.
    tok_push_back(t);
    for (int s = 0; s < EST_HOLD_SLOTS; ++s)
        if (est_holds.slot[s].state != 0 && name == est_holds.slot[s].hold_name) return s;
    return -1;
}

// Checks the name, the options and the sample variable's name before it picks a slot, so a refused
// command leaves the held results as they were. By default the results are moved and e() is left
// empty; with copy they stay in force as well.
int estimates_hold(parse_ctx *t)
{
    const std::string name = tok_next(t, TOK_SEP_COMMAND);
    if (int rc = name_ok(name)) return rc;
    for (const est_hold_slot &h : est_holds.slot)
        if (h.state != 0 && name == h.hold_name) return err_name_msg(3, name.c_str());
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options(t, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx o{};
    const bool copy = opt_find(&o, sc, "copy", 1, false) != 0;
    const bool restore = opt_find(&o, sc, "restore", 1, false) != 0;
    const bool nullok = opt_find(&o, sc, "nullok", 1, false) != 0;
    const bool from_store = opt_find(&o, sc, "estimates", 9, false) != 0;
    const bool estsystem = opt_find(&o, sc, "estsystem", 9, false) != 0;
    char varname[EST_HOLD_NAME] = {};
    opt_string_arg(&o, sc, "varname", 3, varname, sizeof varname, 1);
    if (int rc = opt_report_leftover(&o, sc)) return rc;
    // Without varname() the sample variable takes the name of the hold, so that name must then
    // also be valid for a variable.
    const std::string sample = varname[0] ? varname : name;
    if (int rc = name_check(sample.c_str(), true)) return rc;
    const int count = (int)(dsa_sys.cur ? dsa_sys.cur->K : 0);
    const int v = varname_lookup(sample.c_str(), 0, true, dsa_sys.mirror.nam, count);
    // A negative lookup result is an error code with its sign turned.
    if (v < 0) return -v;

    if (est.est_state == 0 && !nullok) return err_report(301);
    // One automatic restore can be pending per program; estimates_frame_enter() sets the caller's
    // aside, so a nested program can have its own.
    if (restore && est_holds.restore_slot != 0) {
        err_print("already exist held estimates for automatic restore\n");
        return 621;
    }
    int slot = -1;
    // Slot EST_HOLD_ORDINARY is set apart for estsystem. If it is taken, the search goes on among
    // the slots below it, which are the ones ordinary holds use.
    if (estsystem && est_holds.slot[EST_HOLD_ORDINARY].state == 0) slot = EST_HOLD_ORDINARY;
    for (int s = 0; slot < 0 && s < EST_HOLD_ORDINARY; ++s)
        if (est_holds.slot[s].state == 0) slot = s;
    if (slot < 0) return err_report(1000);

    est_hold_slot &h = est_holds.slot[slot];
    h = est_hold_slot{};
    h.from_store = from_store;
    std::snprintf(h.hold_name, sizeof h.hold_name, "%s", name.c_str());
    std::snprintf(h.sample_varname, sizeof h.sample_varname, "%s", sample.c_str());
    if (est.est_state == 0) {
        // A state of -1 records that there were no results. The slot counts as in use, and
        // unholding it clears e() instead of filling it.
        h.state = -1;
    } else {
        // Scalars in the fast array must become objects first, since the move and the copy below
        // work on objects by kind. If that fails, the slot is emptied again and the current
        // results stay in force.
        if (int rc = fast_array_to_objects()) {
            h = est_hold_slot{};
            return err_report(rc);
        }
        const int e = varname_find_last_e();
        if (copy) {
            // The slot is marked held first, so that a failed copy releases
            // everything it made, the sample variable included.
            h.state = est.est_state;
            h.state_flag = est.est_fv_stripe_flag;
            if (e > 0) {
                if (int rc = varname_check_new(sample.c_str(), ST_BYTE)) {
                    h = est_hold_slot{};
                    return rc;
                }
                dsa_store *s = dsa_sys.cur;
                // The new variable is the last in the dataset, so its position equals the variable
                // count.
                const int nv = (int)s->K;
                interp.committed_vars = nv;
                const int64_t N = (int64_t)dsa_nobs(s);
                // The marker's position is looked up again now that the dataset has gained a
                // variable.
                const int e2 = varname_find_last_e();
                for (int64_t i = 1; i <= N; ++i) dsa_put_byte(s, nv, (uint64_t)i, dsa_get_byte(s, e2, (uint64_t)i));
                var_label_set(nv, sample_label(from_store), nullptr);
            }
            if (hold_copy(slot)) return 950;
        } else {
            if (e > 0) {
                // The marker itself is renamed, so no new variable is needed. estimates_unhold()
                // gives it the name ESAMPLE_NAME again.
                est_var_set_name(e, sample.c_str());
                var_label_set(e, sample_label(from_store), nullptr);
            }
            hold_move(slot);
            // The state is saved in the slot before it is cleared. Setting est_state to 0 is what
            // tells later commands that no results are current.
            h.state = est.est_state;
            h.state_flag = est.est_fv_stripe_flag;
            est.est_state = 0;
            est.est_fv_stripe_flag = 0;
            simfile_to_slot(slot);
        }
    }
    if (restore) est_holds.restore_slot = slot + 1;
    // This flag lets estimates_frame_leave() skip its scan of the slots when no hold has a
    // temporary name.
    if (temp_name_is_newer(name.c_str(), 0)) est_holds.temp_holds_exist = 1;
    return 0;
}

void estimates_unhold(int slot)
{
    // An empty slot is passed over quietly, which covers a restore request whose hold has since
    // been dropped.
    if (slot < 0 || slot >= EST_HOLD_SLOTS || est_holds.slot[slot].state == 0) return;
    est_hold_slot &h = est_holds.slot[slot];
    // With held results the current simulation file is not deleted here:
    // the slot's copy replaces it below.
    eret_clear(h.state == -1 ? 0 : 1);
    drop_esample_variable();
    if (h.state == -1) {
        est.est_state = 0;
        est.est_fv_stripe_flag = 0;
    } else {
        // Kinds 2 and 5 share held table 10. Kind 2 has to be taken out first, because the loop
        // below moves whatever is left in that table to kind 5.
        est_results_swap(est_held_kind(10, slot), 2);
        for (const kind_table &k : WHOLESALE) nobj_move_kind(est_held_kind(k.table, slot), k.kind);
        est_results_swap(est_held_kind(7, slot), 9);
        est_matrices_swap(est_held_kind(5, slot), 11);
        est_matrices_swap(est_held_kind(6, slot), 10);
        est_results_swap(est_held_kind(8, slot), 15);
        const int v = varname_find_exact(h.sample_varname);
        // The variable may have been dropped, retyped or edited while the results were held. It
        // becomes the marker again only if it is still a byte variable of zeros and ones;
        // otherwise the results come back without a sample.
        if (v > 0 && dsa_sys.cur->typ[v - 1] == ST_BYTE && only_zero_one(v)) {
            // The characteristics are dropped by the held name, so this must come before the
            // variable is renamed.
            char_drop_all(h.sample_varname);
            var_label_set(v, "", nullptr);
            est_var_set_name(v, ESAMPLE_NAME);
        }
        simfile_from_slot(slot);
        est.est_state = h.state;
        est.est_fv_stripe_flag = h.state_flag;
    }
    // The slot is released last because h is read until here.
    h = est_hold_slot{};
    // Unholding by hand also settles a pending automatic restore of the same slot.
    if (est_holds.restore_slot == slot + 1) est_holds.restore_slot = 0;
}

int estimates_dir(parse_ctx *t)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options(t, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx o{};
    const bool store_only = opt_find(&o, sc, "estimates", 9, false) != 0;
    if (int rc = opt_report_leftover(&o, sc)) return rc;
    // r() is cleared after the options are accepted, so a mistyped option leaves the earlier
    // results alone.
    ret_clear();
    workbuf_scope names(mac_capacity()), vars(mac_capacity());
    if (!names.p || !vars.p) return 9710;
    std::string nl, vl;
    // One character is kept back for the terminating null.
    const size_t cap = mac_capacity() - 1;
    for (const est_hold_slot &h : est_holds.slot) {
        if (h.state == 0 || (store_only && !h.from_store)) continue;
        disp_text_at(LEVEL_TEXT, std::string(h.hold_name) + "\n");
        // A name that would overflow the macro is left out of the list, though it is still
        // displayed. The 1 counts the separating space: a list of 8 characters and a name of 5
        // need 14.
        if (nl.size() + std::strlen(h.hold_name) + 1 <= cap) nl += (nl.empty() ? "" : " ") + std::string(h.hold_name);
        if (vl.size() + std::strlen(h.sample_varname) + 1 <= cap)
            vl += (vl.empty() ? "" : " ") + std::string(h.sample_varname);
    }
    ret_set_macro("names", nl.c_str(), RESULT_VISIBLE);
    ret_set_macro("varnames", vl.c_str(), RESULT_VISIBLE);
    return 0;
}

int eret_scalar_cmd(int32_t attr)
{
    const std::string name = tok_next(tok(), TOK_SEP_COMMAND);
    if (int rc = name_ok(name)) return rc;
    double x = 0;
    // The value is computed before the old scalar is dropped, so the expression may use e() of the
    // same name, as in adding 1 to it, and a failing expression leaves the old value in place.
    if (int rc = result_exp_value(&x)) return rc;
    eret_drop(name.c_str());
    drop_estimates_name();
    if (int s = eret_set_scalar(name.c_str(), x, attr)) return err_report(s);
    return 0;
}

// Dispatches on the first word. The e() subcommands are tried in the first two modes; MODE_ERETURN
// stops after them, while MODE_ESTIMATES goes on to the hold subcommands, which are all that
// MODE_UNDERSCORE offers.
int estimates_cmd(int mode)
{
    interp.output_level = LEVEL_TEXT;
    // The slots are reset on the first call so that every one starts out empty.
    if (!est_holds.started) {
        est_holds = est_hold_state{};
        est_holds.started = 1;
    }
    char *start = tok()->position;
    const std::string w = tok_next(tok(), TOK_SEP_COMMAND);
    const char *s = w.c_str();
    if (mode == MODE_ESTIMATES || mode == MODE_ERETURN) {
        if (result_word_is(s, "list", 2)) return result_list_with_workbuf(RESULT_CLASS_E);
        if (result_word_is(s, "clear", 5)) return ereturn_clear();
        if (result_word_is(s, "display", 2)) return eret_display_cmd();
        if (w == "post") return eret_post_cmd();
        if (w == "repost") return eret_repost_cmd();
        // The line is rewound because eret_setters() has to see the first word itself, which may
        // be an attribute.
        parse_ctx_point(tok(), start);
        const int rc = eret_setters();
        if (rc != 199) return rc;
        if (mode == MODE_ERETURN) return err_report(198);
        // The setters may have read more than one word before giving up, so the line is rewound
        // again and the first word, still in w, is skipped.
        parse_ctx_point(tok(), start);
        tok_next(tok(), TOK_SEP_COMMAND);
    }
    if (result_word_is(s, "unhold", 1)) return unhold_cmd();
    if (result_word_is(s, "hold", 1)) return estimates_hold(tok());
    if (w == "drop") return drop_cmd();
    if (w == "dir") return estimates_dir(tok());
    // In this mode clear empties the hold slots; in the other two it was handled above and clears
    // the current results.
    if (mode == MODE_UNDERSCORE && result_word_is(s, "clear", 5)) return clear_all_cmd();
    return err_report(198);
}

int32_t estimates_frame_enter()
{
    // The caller's pending restore is handed back for estimates_frame_leave(), so the two calls
    // must be paired. The program that starts now begins with none pending.
    const int32_t caller = est_holds.restore_slot;
    est_holds.restore_slot = 0;
    return caller;
}

void estimates_frame_leave(int32_t caller_restore_slot, int32_t saved_counter)
{
    // The program's own restore is carried out before the caller's value is put back, because
    // estimates_unhold() compares and clears restore_slot.
    if (est_holds.restore_slot != 0) estimates_unhold(est_holds.restore_slot - 1);
    est_holds.restore_slot = caller_restore_slot;
    if (!est_holds.temp_holds_exist) return;
    bool left = false;
    for (int s = 0; s < EST_HOLD_SLOTS; ++s) {
        const est_hold_slot &h = est_holds.slot[s];
        // A counter of 0 makes this a test for any temporary name; holds with ordinary names
        // outlive the program.
        if (h.state == 0 || !temp_name_is_newer(h.hold_name, 0)) continue;
        // Names newer than the counter saved at entry were made by the program that is ending, so
        // their holds are dropped. Older ones belong to a caller and keep the flag set for that
        // caller's own exit.
        if (temp_name_is_newer(h.hold_name, saved_counter)) est_hold_drop(s);
        else left = true;
    }
    est_holds.temp_holds_exist = left;
}
