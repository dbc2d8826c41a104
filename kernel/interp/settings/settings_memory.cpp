// Memory and dataset-size settings.
#include "kernel/interp/settings/settings_memory.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/compile/expr_scan.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/missing_values.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_memory.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/data/store/varname.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/path_helpers.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;
// 2^40 - 1, which is 1099511627775.
constexpr int64_t OBS_LIMIT = (1LL << 40) - 1;

// Which of the four memory settings a handler serves.
enum mem_setting { MEM_NICENESS, MEM_MIN, MEM_MAX, MEM_SEGMENT };

// Returns the address of the flag, so the caller can test it first and set it later through the
// same pointer.
uint8_t *frozen_flag(mem_setting which)
{
    switch (which) {
    case MEM_NICENESS: return &perm_settings.niceness_once;
    case MEM_MIN: return &perm_settings.min_memory_once;
    case MEM_MAX: return &perm_settings.max_memory_once;
    default: return &perm_settings.segmentsize_once;
    }
}

// A byte amount from the next token (default unit one byte); "." means no
// limit where allow_dot is set. 0 or 198.
int read_bytes(uint64_t *out, bool allow_dot)
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    // Zero is the stored form of "no limit". Only max_memory passes allow_dot; for the others "."
    // goes on to the byte parser.
    if (allow_dot && std::strcmp(tok, ".") == 0) {
        *out = 0;
        return 0;
    }
    if (!*tok || parse_bytes_kmg(out, tok, 1))
        return err_report(198);
    return 0;
}

// The shared sequence of the four memory settings: frozen test, value,
// options, store operation, freezing, registry record.
int set_memory_setting(mem_setting which, const char *word)
{
    // A frozen setting is refused before its value is read, so even a repeat of the current value
    // gets the message.
    uint8_t *frozen = frozen_flag(which);
    if (*frozen)
        return setting_frozen_msg(word);
    uint64_t value = 0;
    if (which == MEM_NICENESS) {
        int32_t n = 0;
        if (int rc = set_int_arg(&n, nullptr, SET_INT_ZERO))
            return rc;
        value = (uint64_t)n;
    } else if (int rc = read_bytes(&value, which == MEM_MAX)) {
        return rc;
    }
    uint8_t permanent = 0, once = 0;
    if (int rc = set_opt_perm_once(&permanent, &once))
        return rc;
    int rc = 0;
    // Without a current store, the three settings that belong to one skip the call and count as
    // accepted; freezing and recording still follow. The segment size takes no store and is always
    // passed on.
    dsa_store *s = dsa_sys.cur;
    switch (which) {
    case MEM_NICENESS: rc = s ? dsa_set_niceness(s, value) : 0; break;
    case MEM_MIN: rc = s ? dsa_set_memory_min(s, value) : 0; break;
    case MEM_MAX: rc = s ? dsa_set_memory_max(s, value) : 0; break;
    case MEM_SEGMENT: rc = dsa_set_segment_size(value); break;
    }
    // Leaving here keeps a value the store refused from being frozen or recorded.
    if (rc)
        return rc;
    // Frozen before the record is written, so the setting stays frozen for later calls even when
    // the record fails.
    if (once)
        *frozen = 1;
    if (permanent) {
        // A 64-bit amount has at most 20 digits, so it fits with its terminator.
        char text[32];
        if (which == MEM_NICENESS)
            std::snprintf(text, sizeof text, "%d", (int)value);
        else
            std::snprintf(text, sizeof text, "%llu", (unsigned long long)value);
        if (int rc = set_record("set_w", word, text))
            return rc;
        set_pref_recorded_msg(word);
    }
    return 0;
}

// 1 when the cell of variable v (1-based) in record r holds an extended
// missing value (.a to .z); strings never do.
bool cell_is_extended_missing(const dsa_store *s, int v, uint64_t r)
{
    // Each limit is the value of "." in that type, so the strict comparison leaves "." itself out:
    // a byte of 101 gives false, 102 gives true. v counts from 1, but typ is indexed from 0.
    switch (s->typ[v - 1]) {
    case ST_DOUBLE: return dsa_get_double(s, v, r) > 0x1p1023;
    case ST_FLOAT: return dsa_get_float(s, v, r) > 0x1p127f;
    case ST_LONG: return dsa_get_long(s, v, r) > 2147483621;
    case ST_INT: return dsa_get_int(s, v, r) > 32741;
    case ST_BYTE: return dsa_get_byte(s, v, r) > 101;
    default: return false;
    }
}

// The sort order is cut before the first variable, in dataset order, whose
// value in the last old observation is an extended missing value and which
// is a sort key: the new observations hold ".", which sorts below it.
void sort_order_after_growth(dsa_store *s, uint64_t old_n)
{
    // srt is a list of 1-based variable numbers ended by 0. With no old observations there is no
    // last value to compare, and with an empty list nothing to cut.
    if (old_n == 0 || !s->srt || s->srt[0] == 0)
        return;
    for (uint32_t v = 1; v <= s->K; ++v) {
        if (!cell_is_extended_missing(s, (int)v, old_n))
            continue;
        for (uint32_t k = 0; s->srt[k]; ++k)
            if (s->srt[k] == (int32_t)v) {
                // Writing the end mark over the key drops it and all keys after it. If srt is 2,
                // 5, 0 and only variable 5 holds .a in the last old observation, the order becomes
                // 2 alone.
                s->srt[k] = 0;
                dsa_mirror_load(s);
                return;
            }
    }
}

// "'<token>' invalid" and why, in the error style; 198.
int obs_token_invalid(const char *tok)
{
    std::string msg = "'";
    msg += tok;
    msg += "' invalid\n";
    interp.output_level = LEVEL_ERROR;
    disp_text(msg.c_str());
    disp_set_style();
    disp_kmcl("{p 4 4 2}\n");
    disp_kmcl("It is not an integer or its\n");
    disp_kmcl("value is too large.\n");
    disp_kmcl("{p_end}\n");
    return 198;
}

// The value of an expression text for observation 1, evaluated without
// messages (the caller reports a failure its own way): true with a number
// in *x (possibly missing), false when the text is no numeric expression.
bool quiet_number(const std::string &text, double *x)
{
    // The parse context points into this copy, so buf must live until compilation is over; the
    // command line itself is not touched.
    std::string buf = text;
    std::vector<char> scanned(buf.size() + 2, '\0');
    parse_ctx pc{};
    parse_ctx_point(&pc, buf.data());
    const uint8_t saved_quiet = interp.quiet_level;
    // There is no return between here and the restore below, so the caller's quiet level comes
    // back on failure too.
    interp.quiet_level = 5;
    bool ok = expr_scan(&pc, scanned.data(), 0, 0) == 0 && scanned[0] != '\0';
    const char *rest = pc.position ? pc.position : "";
    while (*rest == ' ' || *rest == '\t') ++rest;
    // Only blanks may follow the scanned expression; leftover text makes the whole reading fail.
    ok = ok && *rest == '\0';
    // The nothrow form yields null when memory runs out, which then counts as "no number" in the
    // else branch.
    std::unique_ptr<compiled_expr> e(ok ? new (std::nothrow) compiled_expr() : nullptr);
    if (e) {
        expr_reset(e.get());
        ok = expr_compile_text(&pc, scanned.data(), e.get(), EXPR_EXPECT_NUMERIC) == 0 &&
             e->result_kind == EXPR_RESULT_NUMERIC && expr_eval_obs_rc(nullptr, e.get(), 1, x) == 0;
        // Runs after a failed compile or evaluation as well, to release what the expression holds;
        // unique_ptr frees only the object itself.
        expr_free_values(e.get());
    } else {
        ok = false;
    }
    interp.quiet_level = saved_quiet;
    return ok;
}

}  // namespace

int set_niceness() { return set_memory_setting(MEM_NICENESS, "niceness"); }
int set_min_memory() { return set_memory_setting(MEM_MIN, "min_memory"); }
int set_max_memory() { return set_memory_setting(MEM_MAX, "max_memory"); }
int set_segmentsize() { return set_memory_setting(MEM_SEGMENT, "segmentsize"); }

int set_virtual()
{
    // The flag is read only to check the line, so a wrong word is still an error although the
    // value is dropped.
    uint8_t flag = 0;
    if (int rc = set_on_off(&interp.parse, &flag, 1))
        return rc;
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    disp_kmcl("{bf:set virtual} ignored\n");
    disp_kmcl("{p 4 4 2}\n");
    disp_kmcl("Virtual no longer has meaning in this version of Korva.\n");
    return disp_kmcl("{p_end}\n");
}

int set_obs()
{
    // Both are taken before tok_next moves the position. With a pushed-back token the position may
    // already lie past the first word, so line could lack it, and the expression reading below is
    // skipped.
    const bool pushed = interp.parse.pushed_back != 0;
    const std::string line = interp.parse.position ? interp.parse.position : "";
    std::string tok = tok_next(&interp.parse, SET_SEP_NUM);
    if (tok.empty())
        return err_report(198);
    int64_t n = 0;
    // An integer written out is taken as it is (one too large for a count
    // is invalid); anything else is read as an expression.
    const bool integer = int_text_parse_signed(&n, tok.c_str()) == 0;
    // 2000000000000 parses as an integer but exceeds OBS_LIMIT, so on its own it is refused as
    // invalid instead of being tried as an expression.
    const bool literal = integer && n >= -OBS_LIMIT && n <= OBS_LIMIT;
    const char *rest = interp.parse.position ? interp.parse.position : "";
    while (*rest == ' ' || *rest == '\t') ++rest;
    double x = 0;
    // An integer with text after it is tried as an expression too, so 100*5 gives 500. If that
    // fails, the else branch reports either the token or the leftover text.
    if (!pushed && (!integer || *rest) && quiet_number(line, &x)) {
        // An expression (1e10, 2^40, 100*5): its value, which must be a
        // whole number; one beyond what a count can hold is out of range.
        if (double_is_missing(x) || !std::isfinite(x) || std::floor(x) != x)
            return obs_token_invalid(text_trim(line, TEXT_BLANKS_TABS).c_str());
        // Converting a double outside the 64-bit range is undefined, so from 2^62 on the value is
        // replaced by the largest integer, which the range check then refuses: 1e30 becomes
        // INT64_MAX.
        n = x >= 0x1p62 ? INT64_MAX : x <= -0x1p62 ? -INT64_MAX : (int64_t)x;
        // Moves to the end of the line, because the expression was read from a copy and the parser
        // still stands after its first token.
        interp.parse.position += std::strlen(interp.parse.position);
    } else {
        if (!literal)
            return obs_token_invalid(tok.c_str());
        if (int rc = set_rest_empty())
            return rc;
    }
    dsa_store *s = dsa_sys.cur;
    const int64_t old_n = s ? (int64_t)dsa_nobs(s) : 0;
    uint64_t cap = dsa_max_n1();
    // The limit is one above the highest count; the zero test keeps the unsigned subtraction from
    // wrapping.
    int64_t high = cap == 0 ? 0 : (int64_t)(cap - 1);
    if (high > OBS_LIMIT - 1)
        high = OBS_LIMIT - 1;
    // The present count is the low bound, so this command cannot drop observations.
    if (int rc = obs_range_check(nullptr, n, old_n, high))
        return rc;
    // Asking for the present count adds nothing, yet the message and the change counters below
    // still run.
    if (s && n > old_n) {
        if (int rc = dsa_add_obs(s, n - old_n, 1))
            return rc;
        // Zero means there is no such variable. Otherwise its cells are set to 0 in the new
        // records, old_n + 1 to n.
        if (int e = varname_find_last_e())
            for (int64_t r = old_n + 1; r <= n; ++r)
                dsa_put_byte(s, e, (uint64_t)r, 0);
        sort_order_after_growth(s, (uint64_t)old_n);
    }
    char was[96], now[96];
    int_text_signed_rjust(was, 0, old_n);
    int_text_signed_rjust(now, 0, n);
    std::string msg = "{p}number of observations (_N)  was ";
    msg += was;
    msg += ",\nnow ";
    msg += now;
    msg += "\n{p_end}\n";
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    // The display code is held until the counters have been raised, so a failed message does not
    // hide the change.
    int rc = disp_kmcl(msg.c_str());
    data_change_count(OBS_CHANGE_COUNTER);
    if (interp.version >= 1100)
        data_change_count(VARS_CHANGE_COUNTER);
    return rc;
}

int set_old_limits()
{
    // The setting word itself is the first word of the pairs.
    std::string word = interp.parse.token;
    for (;;) {
        // Each name may be cut short, down to four characters for old_maxvar and maxobs and two
        // for width and lrecl: "maxo" and "wi" pass, "max" does not.
        const size_t len = word.size();
        bool known = (len >= 4 && (std::strncmp("old_maxvar", word.c_str(), len) == 0 && len <= 10)) ||
                     (len >= 4 && len <= 6 && std::strncmp("maxobs", word.c_str(), len) == 0) ||
                     (len >= 2 && len <= 5 && std::strncmp("width", word.c_str(), len) == 0) ||
                     (len >= 2 && len <= 5 && std::strncmp("lrecl", word.c_str(), len) == 0);
        if (!known)
            return err_msg_arg(word.c_str(), 25, 101);
        // The number must be present and readable, but it is then dropped. "old_maxvar 5000 maxobs
        // 1000" takes two rounds and changes no setting here.
        int32_t n = 0;
        if (int rc = set_int_arg(&n, nullptr, SET_INT_NO16))
            return rc;
        word = tok_next(&interp.parse, SET_SEP_FULL);
        if (word.empty())
            break;
    }
    // Under a version below 500 the pairs are accepted without a note.
    if (interp.version >= 500) {
        interp.output_level = LEVEL_TEXT;
        disp_text("(maxvar, maxobs, and width no longer need be set with this version of Korva)");
        disp_newline();
    }
    return 0;
}

int set_matsize()
{
    int32_t n = 0;
    if (int rc = set_number(&n))
        return rc;
    uint8_t permanent = 0;
    if (int rc = set_opt_perm(&permanent))
        return rc;
    if (int rc = int_range_check("matsize", n, 10, edition::matsize_max))
        return rc;
    // Comes after the range test and before the record, so a size that fails the probe is not
    // written for later starts.
    if (matsize_probe(n))
        return err_report(909);
    if (permanent) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", n);
        if (int rc = set_record("mem_se_w", "matsize", text))
            return rc;
        set_pref_recorded_msg("matsize");
    }
    return 0;
}

int set_type()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    storage_type t = storage_type_code(tok);
    // Code 0 means the word is no storage type. The other types get past this point and are
    // refused further down, depending on the version.
    if (t == 0)
        return err_found_where_expected(tok, true, "'float' or 'double'", false);
    uint8_t permanent = 0;
    if (int rc = set_opt_perm(&permanent))
        return rc;
    // Below version 800 any known storage type is accepted. The options have been read by now, so
    // a bad option is reported before a type that is not allowed.
    if (interp.version >= 800 && t != ST_FLOAT && t != ST_DOUBLE) {
        std::string msg = "-set type- may not be set to ";
        msg += storage_type_name(t);
        msg += "; float and double are allowed\n";
        interp.output_level = LEVEL_ERROR;
        disp_text(msg.c_str());
        return 198;
    }
    perm_settings.type = (int16_t)t;
    if (permanent) {
        if (int rc = set_record_int("type", (int)t))
            return rc;
        set_pref_recorded_msg("type");
    }
    return 0;
}
