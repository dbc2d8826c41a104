// _makecns: the estimation constraint matrix e(Cns), built after results
// were posted. First one automatic row per omitted coefficient, then the
// rows of the constraints named by number (defined with `constraint`) or
// the rows of a global matrix the caller names. r(clist) reports the
// constraints used, r(k_autoCns) the automatic rows; on request the rows
// are listed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/constraint_cmd.h"
#include "kernel/estimation/wald/cns_build.h"
#include "kernel/estimation/wald/cns_cmds.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/estimation/commands.h"
#include "kernel/matrix/store/mat_labels.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"
#include "kernel/output/text/disp.h"

namespace {

// Frees the payload only when the lookup finds one, so failure paths can call this without knowing
// whether a row was posted yet.
void drop_cns()
{
    if (void *p = nobj_find_payload("Cns", MAT_CLASS_EST)) nobj_free(p);
}

bool cns_exists() { return nobj_find_payload("Cns", MAT_CLASS_EST) != nullptr; }

const ms_stripe *est_stripe() { return ms_find_stripe("colnames", MAT_EST_STRIPE_KIND); }

// The request of every step: target "Cns", the results' class, an empty
// hypothesis, appending. 301 without results.
int makecns_setup(cns_request *req)
{
    *req = cns_request{};
    // The column stripe and "_b" must both exist, or the caller gets 301. The matrix class is
    // global state, so it is set just before the lookup that depends on it.
    const ms_stripe *ms = est_stripe();
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle b;
    if (!ms || !mat_lookup("_b", &b)) return err_report(301);
    req->name = "Cns";
    req->eclass = _check_eclass();
    req->hyp_kind = 7;
    req->colnames = ms;
    req->n_stripe = static_cast<uint32_t>(ms->nel);
    // Rows have k + 1 columns: one for each coefficient and a last one for the right side.
    req->k = ms->nel;
    req->accumulate = 1;
    req->process = 0;
    req->blank_line = 0;
    return 0;
}

// The automatic rows: one per omitted coefficient. *rows their count.
int makecns_post(const ms_stripe *ms, int k, int *rows)
{
    *rows = 0;
    std::vector<double> work;
    try {
        // Each coefficient gives at most one row, so k rows are enough. The zero fill already
        // supplies the right sides and all other coefficients; the loop only writes the ones.
        work.assign(static_cast<size_t>(k) * static_cast<size_t>(k + 1), 0.0);
    } catch (...) {
        return 950;
    }
    // The bound on k keeps the writes inside the buffer even if it is smaller than the stripe.
    for (int i = 0; i < ms->nel && i < k; ++i) {
        if (!ms->heap[i].h_el->omit) continue;
        // *rows is the index of the next free row, so the rows are packed without gaps. With k = 3
        // and coefficients 0 and 2 omitted, the ones go to work[0] and work[1 * 4 + 2] = work[6].
        work[static_cast<size_t>(*rows) * static_cast<size_t>(k + 1) + static_cast<size_t>(i)] = 1;
        ++*rows;
    }
    // Without omitted coefficients no matrix is stored, so after a successful call "Cns" may still
    // be absent. Later steps therefore ask cns_exists() instead of assuming it. The bounds given
    // to mat_store are inclusive.
    if (*rows > 0) {
        matst.matrix_class = MAT_CLASS_EST;
        if (!mat_store("Cns", MAT_FULL, work.data(), k + 1, 0, *rows - 1, 0, k)) return 950;
    }
    // From here on the code also runs when no row was found, so k_autoCns is then posted as 0.
    eret_drop("k_autoCns");
    if (void *p = nobj_find_payload("_estimates_name", 26)) nobj_free(p);
    if (eret_set_scalar("k_autoCns", *rows, RESULT_HIDDEN)) return 950;
    return 0;
}

// A list text that names a matrix: at most 32 characters, none of the
// characters that cannot be in a name, a letter or "_" first.
bool is_matrix_name(const std::string &text)
{
    static const char bad[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";
    if (text.empty()) return false;
    int chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so an accented
        // letter of two bytes is one of the 32 characters.
        if ((c & 0xC0) != 0x80) ++chars;
        if (c < 0x80 && std::strchr(bad, c)) return false;
    }
    if (chars > 32) return false;
    const unsigned char c0 = static_cast<unsigned char>(text[0]);
    // A first byte of 0xC0 or above starts a multibyte character and is accepted as a letter
    // without looking at which one it is.
    return c0 == '_' || (c0 >= 'a' && c0 <= 'z') || (c0 >= 'A' && c0 <= 'Z') || c0 >= 0xC0;
}

// Output shown only at the error level while a constraint is applied.
struct quiet_scope {
    // The member initializer runs before the constructor body, so the old level is saved before it
    // is overwritten. The destructor restores it on every way out of the scope.
    uint8_t saved = interp.quiet_level;
    quiet_scope() { interp.quiet_level = 5; }
    ~quiet_scope() { interp.quiet_level = saved; }
};

void note(const std::string &kmcl)
{
    interp.output_level = 1;
    disp_kmcl((kmcl + "\n").c_str());
}

}  // namespace

// Works in three steps on the shared matrix e(Cns): get the automatic rows, append the rows of the
// list, then list the matrix and post r(). A constraint or matrix that fails to apply costs only
// itself and a note, except that code 1 ends the command.
int cmd_makecns(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    // Taken before the options are parsed, because both read the same parse context.
    std::string list = ms_text_before_comma(pc);
    while (!list.empty() && list[0] == ' ') list.erase(0, 1);
    while (!list.empty() && list.back() == ' ') list.pop_back();
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    const bool cnsnotes = opt_switch(pc, ctx, "cnsnotes", 7, 1) == 1;
    bool displaycns = opt_switch(pc, ctx, "displaycns", 2, 0) == 1;
    const bool full = opt_switch(pc, ctx, "fullcnsreport", 8, 0) == 1;
    const bool to_r = opt_switch(pc, ctx, "r", 1, 0) == 1;
    const bool listing_asked = displaycns || full || to_r;
    // nullok is looked up only when a listing was asked for. Given alone it is not consumed here
    // and is left to opt_report_leftover.
    const bool nullok = listing_asked && opt_switch(pc, ctx, "nullok", 4, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (full || to_r) displaycns = true;
    const bool has_list = !list.empty();
    auto null_answer = [&]() {
        ret_clear();
        if (to_r) ret_set_scalar("k_autoCns", 0, RESULT_VISIBLE);
        return 0;
    };
    if (nullok && !est_stripe()) return null_answer();
    matst.matrix_class = MAT_CLASS_EST;
    // A list means a rebuild: the old matrix goes, and the branch below makes the automatic rows
    // again. Without a list an existing matrix is kept and only its count of automatic rows is
    // read back.
    if (has_list) drop_cns();
    int autocount = 0;
    int rc = 0;
    if (cns_exists()) {
        if (eret_lookup("k_autoCns") == RESULT_NUMERIC) {
            const double v = result_found_value();
            // Only a whole, nonmissing value is taken; 2.5, for example, leaves the count at 0.
            if (v < MS_MISSING && v == static_cast<double>(static_cast<int64_t>(v))) autocount = static_cast<int>(v);
        }
    } else {
        if (nullok && !has_list) return null_answer();
        cns_request req;
        rc = makecns_setup(&req);
        const ms_stripe *ms = est_stripe();
        // When all four counts are zero the stripe is not scanned, no row is posted and autocount
        // stays 0.
        if (rc == 0 && (ms->nomit > 0 || ms->nfterms > 0 || ms->nLterms > 0 || ms->niterms > 0))
            rc = makecns_post(ms, req.k, &autocount);
    }
    // The matrix is dropped at once, but rc is returned only after the buffer is allocated, so
    // 9710 takes precedence over it.
    if (rc) drop_cns();
    const uint64_t cap = mac_line_capacity();
    workbuf_scope buffer(cap);
    if (!buffer.p) {
        err_print("unexpectedly out of memory\n");
        return 9710;
    }
    if (rc) return rc;
    std::vector<int32_t> numbers;
    std::string matname;
    // The first word alone decides. "1 2 3" starts with a digit and is read as numbers, "C" is a
    // matrix, and "C 1" is refused with 7.
    if (has_list && is_matrix_name(list.substr(0, list.find(' ')))) {
        matname = list.substr(0, list.find(' '));
        std::string rest = list.substr(matname.size());
        while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (!rest.empty()) {
            err_print("'" + matname + "' found where constraint number expected\n");
            err_print("constraint numbers and matrices may not be combined\n");
            drop_cns();
            return 7;
        }
        int code;
        {
            // The inner block ends the quiet scope before a note is written; otherwise the note
            // would be issued at the raised quiet level.
            quiet_scope q;
            code = mat_put_rr_as(matname.c_str(), "Cns");
        }
        matst.matrix_class = MAT_CLASS_EST;
        if (code == 1) {
            drop_cns();
            return 1;
        }
        if (code) {
            // A matrix that failed to apply is not reported as used.
            if (cnsnotes) {
                char b[256];
                std::snprintf(b, sizeof b, "{txt}(note: constraint matrix '%s' caused error {search r(%d)})",
                              matname.c_str(), code);
                note(b);
            }
            matname.clear();
        }
    } else if (has_list) {
        int count = 0;
        std::vector<int32_t> values(2000);
        if (int rc2 = numlist_small_ints(pc, list.c_str(), &count, values.data())) {
            drop_cns();
            return rc2;
        }
        for (int i = 0; i < count; ++i) {
            const int32_t number = values[static_cast<size_t>(i)];
            const char *stored = static_cast<const char *>(nobj_find_payload(std::to_string(number).c_str(), NOBJ_CONSTRAINT));
            if (!stored) {
                numbers.push_back(number);
                continue;
            }
            // The request is set up afresh for each constraint, so nothing left in it by one
            // carries over to the next. Its accumulate flag makes the rows append.
            cns_request req;
            if (int rc2 = makecns_setup(&req)) {
                drop_cns();
                return rc2;
            }
            std::snprintf(buffer.p, cap, "%s", stored);
            int code;
            {
                quiet_scope q;
                code = cns_apply_text(&req, buffer.p);
            }
            matst.matrix_class = MAT_CLASS_EST;
            if (code == 0) {
                numbers.push_back(number);
                continue;
            }
            if (code == 1) {
                drop_cns();
                return 1;
            }
            if (cnsnotes) {
                char b[256];
                std::snprintf(b, sizeof b, "{txt}(note: constraint number %d caused error {search r(%d)})", number, code);
                note(b);
            }
        }
    }
    if (displaycns) {
        cns_request req;
        if (int rc2 = makecns_setup(&req)) return rc2;
        if (cns_exists()) {
            req.process = 1;
            char empty[2] = "";
            parse_ctx saved;
            parse_ctx_save(&interp.parse, &saved);
            // cns_make runs with the interpreter's parse context pointed at a local text. The
            // saved context is put back before rc2 is tested, so the error return restores it too.
            parse_ctx_point(&interp.parse, empty);
            const int rc2 = cns_make(&req, to_r ? buffer.p : nullptr, full ? 1 : 0);
            parse_ctx_restore(&interp.parse, &saved);
            if (rc2) return rc2;
        } else if (to_r) {
            ret_clear();
            ret_set_scalar("k", 0, RESULT_VISIBLE);
        }
    }
    // With the r option, the results set by the listing step must survive, so r() is cleared here
    // only without it.
    if (!to_r) ret_clear();
    int final_rc = 0;
    if (!numbers.empty()) {
        std::string clist;
        for (int32_t n : numbers) {
            const std::string w = (clist.empty() ? "" : " ") + std::to_string(n);
            // The 1 is for the terminating zero. With cap 10, "12 345" (6) plus " 678" (4) gives
            // 11, so the loop stops with 1000; the numbers gathered so far are still posted.
            if (clist.size() + w.size() + 1 >= cap) {
                final_rc = 1000;
                break;
            }
            clist += w;
        }
        if (!clist.empty()) ret_set_macro("clist", clist.c_str(), RESULT_VISIBLE);
    } else if (!matname.empty()) {
        ret_set_macro("clist", matname.c_str(), RESULT_VISIBLE);
    }
    ret_set_scalar("k_autoCns", autocount, RESULT_VISIBLE);
    return final_rc;
}
