// The commands compress (each variable to the smallest storage type that
// holds its values; strL values coalesced) and _recast (one variable to a
// named type). Both change types through var_recast (var_recast.h).
#include "kernel/data/commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/vars/var_recast.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// A type change the user asked for is a change of the data: the dataset no
// longer matches what was last loaded or saved.
int recast_counted(int v, storage_type t, uint64_t N)
{
    // Compared before the recast, because afterwards the stored type is the new one. A failed
    // recast returns before the dataset is marked as changed.
    const bool same = dsa_sys.cur->typ[v - 1] == t;
    if (int rc = var_recast(v, t, static_cast<int64_t>(N))) return rc;
    if (!same) data_changed_var(v);
    return 0;
}

// Takes a 1-based variable number and returns a pointer into the name table, not a copy;
// cmd_compress copies the names it must keep across recasts.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// The smallest integer type that holds every value of a numeric variable,
// or the variable's own type when none saves room. rc gets the Break code.
storage_type smallest_numeric(int v, storage_type type, uint64_t N, int *rc)
{
    // The candidate starts at the narrowest type and only widens. For a double holding 5, 200 and
    // 40000 it goes from byte to int at 200 and to long at 40000.
    storage_type cand = ST_BYTE;
    for (uint64_t r = 1; r <= N; ++r) {
        if ((*rc = interp_poll_break())) return type;
        double x = expr_cell_number(v, static_cast<int64_t>(r));
        // Missing values put no demand on the type, so a variable with nothing but missing values
        // ends as byte.
        if (double_is_missing(x)) continue;
        // A fraction or a number outside the range of long rules out the integer types, and the
        // variable keeps its type. The upper limits here and below stop short of the full binary
        // range because the codes above them stand for missing values.
        if (!(std::fabs(x) < 2147483648.0) || x != std::trunc(x) || x > 2147483620.0) return type;
        if (cand == ST_BYTE) {
            if (x >= -127 && x <= 100) continue;
            cand = ST_INT;
            if (type == ST_INT) return type;
        }
        // A separate test rather than an else, so that the value which has just ruled out byte is
        // checked against int in the same turn: 40000 moves the candidate from byte straight to
        // long.
        if (cand == ST_INT) {
            if (x >= -32767 && x <= 32740) continue;
            cand = ST_LONG;
            // A long takes as many bytes as a float, so only a double gains from it.
            if (type == ST_FLOAT || type == ST_LONG) return type;
        }
    }
    return cand;
}

// The longest value of a str# variable, or its width when one fills it.
int64_t longest_fixed(int v, storage_type type, uint64_t N, int *rc)
{
    const dsa_store *s = dsa_sys.cur;
    // Starts at 1 because str1 is the narrowest string type; a variable of empty strings gives 1.
    int64_t best = 1;
    for (uint64_t r = 1; r <= N; ++r) {
        if ((*rc = interp_poll_break())) return type;
        const char *p = dsa_cell_at(s, v, r);
        // The type code of a str# variable is its width. The length is bounded by it because a
        // value that fills the cell need not end in a zero byte.
        int64_t n = static_cast<int64_t>(strnlen(p, type));
        if (n >= type) return type;
        best = std::max(best, n);
    }
    return best;
}

// Bytes of one value object as coalescing counts them.
uint64_t object_bytes(const GSO *g) { return g ? gso_size(g) : 0; }

// The sort order of coalesce: cells without an object first, then by object type, then by bytes,
// and a value that is the beginning of another before the longer one. It must stay a strict
// ordering, as std::stable_sort requires and strl_equal builds on it.
bool strl_less(const Dsablob *a, const Dsablob *b)
{
    const GSO *ga = a ? a->rec->gso : nullptr;
    const GSO *gb = b ? b->rec->gso : nullptr;
    if (!ga || !gb) return ga == nullptr && gb != nullptr;
    if (ga->type != gb->type) return ga->type < gb->type;
    int64_t la = ga->storlen, lb = gb->storlen;
    int c = std::memcmp(gso_data(const_cast<GSO *>(ga)), gso_data(const_cast<GSO *>(gb)),
                        static_cast<size_t>(std::min(la, lb)));
    return c != 0 ? c < 0 : la < lb;
}

// Equal means the same type, length and bytes; a text and a binary value never match, even with
// identical bytes.
bool strl_equal(const Dsablob *a, const Dsablob *b) { return !strl_less(a, b) && !strl_less(b, a); }

// The length of a text counts its closing zero byte, so 1 or less is an empty text. A binary value
// does not count as empty here. The node itself must not be null.
bool empty_value(const Dsablob *n)
{
    const GSO *g = n->rec->gso;
    return g == nullptr || (g->type == GSO_TEXT && g->storlen <= 1);
}

// Makes observations with equal values share one value object, and gives
// empty values the empty reference. The bytes given up are added to saved.
int coalesce(int v, uint64_t N, uint64_t *saved)
{
    dsa_store *s = dsa_sys.cur;
    // Observation numbers in the order of their values (an index sorted
    // by the variable; the values themselves stay in place).
    std::vector<uint64_t> order;
    try {
        order.resize(N);
    } catch (...) {
        return err_report(909);
    }
    std::iota(order.begin(), order.end(), 1);
    // Sorting brings equal values next to each other, so comparing with the previous one is
    // enough. Being stable, it puts the lowest observation of equal values first, and its object
    // is the one the others come to share.
    std::stable_sort(order.begin(), order.end(), [&](uint64_t a, uint64_t b) {
        return strl_less(dsa_get_strl_cell(s, v, a), dsa_get_strl_cell(s, v, b));
    });
    uint64_t prev = 0;
    for (uint64_t r : order) {
        if (int rc = interp_poll_break()) return rc;
        Dsablob *node = dsa_get_strl_cell(s, v, r);
        if (!node) continue;
        // Read before the cell is changed, since that gives up its link. Bytes count as saved only
        // with the last link: of an object held by three cells, only the third to let go adds to
        // saved.
        const bool last_link = node->rec->linkcnt == 1;
        if (empty_value(node)) {
            if (last_link) *saved += 48 + object_bytes(node->rec->gso);
            if (int rc = strl_put(s, v, r, nullptr)) return strl_memory_error(rc);
            continue;
        }
        Dsablob *p = prev ? dsa_get_strl_cell(s, v, prev) : nullptr;
        // Cells that already share an object are passed over, so nothing is counted for them. If
        // observations 2, 5 and 7 hold equal values in separate objects, 5 takes the object of 2,
        // and 7 then takes it through 5.
        if (p && p->rec != node->rec && strl_equal(p, node)) {
            if (last_link) *saved += 48 + object_bytes(node->rec->gso);
            if (int rc = strl_share(s, v, r, v, prev)) return strl_memory_error(rc);
        }
        prev = r;
    }
    return 0;
}

// The str# width a strL variable can take, 0 when it must stay strL.
int64_t strl_fixed_width(int v, uint64_t N, int *rc)
{
    const dsa_store *s = dsa_sys.cur;
    int64_t best = 1;
    for (uint64_t r = 1; r <= N; ++r) {
        if ((*rc = interp_poll_break())) return 0;
        const Dsablob *n = dsa_get_strl_cell(s, v, r);
        const GSO *g = n ? n->rec->gso : nullptr;
        if (!g) continue;
        int64_t len;
        // The closing zero byte of a text needs no room in a str# cell, so a stored length of 8
        // asks for str7.
        if (g->type == GSO_TEXT) {
            len = g->storlen > 0 ? g->storlen - 1 : 0;
        } else {
            len = g->storlen;
            // A str# value ends at its first zero byte, so binary data containing one would be cut
            // short; the whole variable then stays strL.
            if (std::memchr(gso_data(const_cast<GSO *>(g)), '\0', static_cast<size_t>(len))) return 0;
        }
        if (len > ST_STR_MAX) return 0;
        best = std::max(best, len);
    }
    return best;
}

// "1,234,567" with the thousands separator of the dp setting.
std::string with_separators(uint64_t n)
{
    std::string digits = std::to_string(n), out;
    const char sep = numfmt.dp_comma ? '.' : ',';
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits left are a multiple of three: in 1234567 before the
        // 2 (six left) and the 5 (three left). The test on i keeps one from leading 123456.
        if (i && (digits.size() - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

int compress_numeric(int v, uint64_t N, uint64_t *total)
{
    storage_type old = dsa_sys.cur->typ[v - 1];
    int rc = 0;
    storage_type t = smallest_numeric(v, old, N, &rc);
    // The code is tested first because a Break also returns the old type. Any other type returned
    // is narrower, so the difference of widths added to total is positive: a double that becomes
    // int over 1000 observations saves (8 - 2) * 1000 = 6000 bytes.
    if (rc || t == old) return rc;
    if ((rc = recast_counted(v, t, N))) return rc;
    compress_note_change(var_name(v), old, t, 1);
    *total += static_cast<uint64_t>(storage_type_width(old) - storage_type_width(t)) * N;
    return 0;
}

int compress_fixed(int v, uint64_t N, uint64_t *total)
{
    storage_type old = dsa_sys.cur->typ[v - 1];
    // A str1 variable cannot shrink, so its values are not read.
    if (old == 1) return 0;
    int rc = 0;
    int64_t w = longest_fixed(v, old, N, &rc);
    // Width and type code are the same number for str#. A str20 whose longest value has 7 bytes
    // becomes str7 and saves 13 bytes per observation.
    if (rc || w >= old) return rc;
    storage_type t = static_cast<storage_type>(w);
    if ((rc = recast_counted(v, t, N))) return rc;
    compress_note_change(var_name(v), old, t, 1);
    *total += static_cast<uint64_t>(old - w) * N;
    return 0;
}

int compress_strl(int v, uint64_t N, int do_coalesce, uint64_t *total)
{
    uint64_t coalesced = 0;
    // Coalescing comes before the size is taken, so that the choice below weighs str# against the
    // strL storage that remains, and its savings are added separately.
    if (do_coalesce) {
        if (int rc = coalesce(v, N, &coalesced)) return rc;
    }
    int rc = 0;
    int64_t w = strl_fixed_width(v, N, &rc);
    if (rc) return rc;
    uint64_t now = strl_var_bytes(v);
    // The str# form must be strictly smaller. With 1000 observations and a width of 20 it needs
    // 20000 bytes; if the strL values take 50000, the variable is converted and 30000 are added to
    // what coalescing saved.
    if (w > 0 && N * static_cast<uint64_t>(w) < now) {
        storage_type t = static_cast<storage_type>(w);
        if ((rc = recast_counted(v, t, N))) return rc;
        compress_note_change(var_name(v), ST_STRL, t, 1);
        *total += coalesced + (now - N * static_cast<uint64_t>(w));
        return 0;
    }
    // The variable stays strL; it is reported only if coalescing gave up any bytes.
    if (coalesced) {
        interp.output_level = 1;
        disp_text((std::string("  ") + var_name(v) + " is ").c_str());
        interp.output_level = 0;
        disp_text("strL");
        interp.output_level = 1;
        disp_text(" now coalesced\n");
        *total += coalesced;
    }
    return 0;
}

}  // namespace

int cmd_compress(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    int do_coalesce = opt_switch(pc, ctx, "coalesce", 8, 1);
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (dsa_sys.mirror.K == 0) return err_report(3);
    const uint64_t N = dsa_sys.mirror.N;
    // Without observations no values can decide a type, so the command ends quietly and
    // successfully.
    if (N == 0) return 0;

    // The varlist by name: recasting moves variables, but each keeps its
    // name and place.
    std::vector<std::string> names;
    // Types are recorded before the first recast and the passes choose by them, so a variable
    // belongs to one pass only: a double turned into int is not taken up again. Bytes belong to
    // none.
    std::vector<storage_type> types;
    try {
        // With nothing typed the parser's list holds every variable.
        for (int i = 0; i < ctx->var_count; ++i) names.emplace_back(var_name(ctx->varlist[i]));
        for (const std::string &n : names) types.push_back(dsa_sys.cur->typ[varname_find_exact(n.c_str()) - 1]);
    } catch (...) {
        return err_report(909);
    }
    uint64_t total = 0;
    // The passes take the shorter numeric types, then doubles, then str#, then strL, so changes
    // are made and noted in that order and not in the order of the varlist.
    for (int pass = 1; pass <= 4; ++pass) {
        for (size_t i = 0; i < names.size(); ++i) {
            storage_type t = types[i];
            bool in_pass = pass == 1   ? (t == ST_FLOAT || t == ST_LONG || t == ST_INT)
                           : pass == 2 ? t == ST_DOUBLE
                           : pass == 3 ? storage_type_is_str(t)
                                       : t == ST_STRL;
            if (!in_pass) continue;
            int v = varname_find_exact(names[i].c_str());
            if (v <= 0) continue;
            int rc = pass <= 2   ? compress_numeric(v, N, &total)
                     : pass == 3 ? compress_fixed(v, N, &total)
                                 : compress_strl(v, N, do_coalesce, &total);
            // A Break or error stops here without the closing line; variables already recast keep
            // their new types.
            if (rc) return rc;
        }
    }
    interp.output_level = 1;
    std::string line = "  (" + with_separators(total) + (total == 1 ? " byte" : " bytes") + " saved)\n";
    disp_text(line.c_str());
    return 0;
}

// Expects a type name, then one variable name, and nothing after them. All are checked before the
// recast, so a syntax error leaves the data untouched.
int cmd_recast(int)
{
    parse_ctx *pc = &interp.parse;
    std::string word = tok_next(pc, TOK_SEP_COMMAND);
    storage_type type = word.empty() || word[0] == '"' ? 0 : storage_type_code(word.c_str());
    if (type == 0) return err_report(198);
    std::string name = tok_next(pc, TOK_SEP_COMMAND);
    if (name.empty() || name[0] == '"') return err_report(198);
    int v = varname_lookup(name.c_str(), 1, false, dsa_sys.mirror.nam, static_cast<int>(dsa_sys.mirror.K));
    // A negative result is an error code with its sign turned, and is returned as a positive one.
    if (v < 0) return -v;
    if (v < 1 || v > static_cast<int>(dsa_sys.mirror.K)) return err_variable_not_found(name.c_str());
    if (tok_next(pc, TOK_SEP_COMMAND)[0] != '\0') return err_report(198);
    return recast_counted(v, type, dsa_sys.mirror.N);
}
