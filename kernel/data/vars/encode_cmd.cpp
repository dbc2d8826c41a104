// encode: strings to labelled numbers.
#include "kernel/data/vars/encode_cmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// Longest string value encode distinguishes: strL values are compared on
// at most this many bytes, so a longer one is refused before anything is
// made rather than merged with another that shares its first bytes.
constexpr int64_t ENCODE_VALUE_MAX = 32000;
// Bytes of a strL value read to tell an empty string.
constexpr int64_t EMPTY_TEST_BYTES = 2045;
constexpr int NAME_OPTION_SIZE = 129;

// The string encode works on: a binary strL value ends at its first NUL.
int64_t encoded_length(const char *p, int64_t n, bool binary)
{
    if (!binary) return n;
    // For the five bytes a, b, NUL, c, d the result is 2, so two binary values that differ only
    // after their first NUL get the same code.
    const void *z = std::memchr(p, '\0', (size_t)n);
    return z ? static_cast<const char *>(z) - p : n;
}

// True when the observation's if condition (if any) holds: only 0 rejects.
bool if_holds(syntax_ctx *sc, int64_t obs)
{
    return !sc->has_if || expr_eval_obs(sc, sc->if_expr, obs) != 0;
}

// A strL value of the observations that take part is longer than encode
// can tell apart: the refusal, before any variable or label is made.
int check_strl_lengths(syntax_ctx *sc, int source)
{
    const dsa_store *s = dsa_sys.cur;
    if (s->typ[source - 1] != ST_STRL) return 0;
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if (int rc = interp_poll_break()) return rc;
        int64_t n;
        bool binary;
        const char *p = dsa_str_cell_bytes(s, source, (uint64_t)i, &n, &binary);
        // The length is tested before the if condition, so the expression is evaluated just for
        // overlong values. A value of exactly 32,000 bytes passes.
        if (encoded_length(p, n, binary) <= ENCODE_VALUE_MAX || !if_holds(sc, i)) continue;
        err_print("strL values longer than 32,000 bytes cannot be encoded\n");
        return 459;
    }
    return 0;
}

}  // namespace

// Works in two passes. The first sets missing in rows that take no part and lists the others'
// observation numbers in a scratch variable. The second walks that list in string order, so equal
// strings are neighbours and each distinct one is looked up once. The range and if condition come
// from syntax_global, so the command line must be parsed already, and target must exist as a long.
int encode_run(int source, int target, const char *set_name, bool extend)
{
    syntax_ctx *sc = &syntax_global;
    // The scratch variable is a double because it holds observation numbers, which can exceed the
    // range of a long. A negative result is minus the return code.
    const int scratch = varname_error_pending(ST_DOUBLE, true);
    if (scratch < 0) return -scratch;
    dsa_store *s = dsa_sys.cur;
    // A new name gets an empty set now, so the lookups in the second pass have a set to search.
    if (!vlab_find(set_name) && !vlab_new_empty(set_name)) return 950;
    const double dot = missing_double(0);
    const int64_t N = (int64_t)dsa_nobs(s);
    for (int64_t i = 1; i < sc->first; ++i) dsa_put_number(s, target, (uint64_t)i, ST_LONG, dot);
    for (int64_t i = sc->last + 1; i <= N; ++i) dsa_put_number(s, target, (uint64_t)i, ST_LONG, dot);

    // The observations that take part, in order, as rows of the scratch
    // variable.
    int64_t rows = 0;
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if (int rc = interp_poll_break()) return rc;
        bool part = if_holds(sc, i);
        if (part) {
            int64_t n;
            bool binary;
            const char *p = dsa_str_cell_bytes(s, source, (uint64_t)i, &n, &binary);
            n = std::min(n, EMPTY_TEST_BYTES);
            // A value whose first byte is NUL counts as empty, in line with encoded_length, which
            // would give it length 0.
            part = n > 0 && p[0] != '\0';
        }
        if (!part) {
            dsa_put_number(s, target, (uint64_t)i, ST_LONG, dot);
            continue;
        }
        // The row number cannot pass i, so the list fits in the dataset. If observations 2, 5 and
        // 6 take part, rows 1 to 3 hold 2, 5 and 6.
        dsa_put_double(s, scratch, (uint64_t)++rows, (double)i);
    }

    int width = 8;
    bool unexpected = false;
    if (rows > 0) {
        // Orders the listed observation numbers by their source strings. Both the ascending codes
        // and the comparison with the previous string below depend on this order.
        if (int rc = sort_index_by_var(sc, source, scratch, 1, rows)) return rc;
        std::string previous;
        bool have_previous = false;
        double code = dot;
        for (int64_t j = 1; j <= rows; ++j) {
            if (int rc = interp_poll_break()) return rc;
            const uint64_t obs = (uint64_t)dsa_get_double(s, scratch, (uint64_t)j);
            int64_t n;
            bool binary;
            const char *p = dsa_str_cell_bytes(s, source, obs, &n, &binary);
            n = std::min(encoded_length(p, n, binary), ENCODE_VALUE_MAX);
            // Sorted values a, a, b cause a lookup at the first and third rows; the second row
            // reuses the code left in code.
            if (!have_previous || previous.size() != (size_t)n || previous.compare(0, (size_t)n, p, (size_t)n) != 0) {
                previous.assign(p, (size_t)n);
                have_previous = true;
                width = std::max<int64_t>(width, n);
                // Sets are rebuilt by every edit: look the set up afresh.
                if (vlab_value(vlab_find(set_name), previous.c_str(), &code)) {
                    if (extend) {
                        // The value 0 stands for failure, with the reason in vlab.error; 950 is
                        // the fallback when no reason is set.
                        int value = vlab_next_free_value(set_name, previous.c_str());
                        if (value == 0) {
                            if (vlab.error == 134) return err_report(134);
                            return vlab.error ? vlab.error : 950;
                        }
                        code = value;
                    } else {
                        // The heading is printed once and the loop goes on, so one run names every
                        // unexpected string before 459 is returned below.
                        if (!unexpected) err_print("Unexpected values encountered:\n");
                        err_print(previous + "\n");
                        unexpected = true;
                        code = dot;
                    }
                }
            }
            dsa_put_number(s, target, obs, ST_LONG, code);
        }
    }
    if (unexpected) return 459;
    char *fmt = dsa_slot(s->fmt, (uint32_t)(target - 1));
    // A longest string of 12 bytes gives %12.0g. Width starts at 8, so short strings give %8.0g,
    // and it is capped at ST_STR_MAX.
    std::snprintf(fmt, s->fmt.size, "%%%d.0g", std::min(width, (int)ST_STR_MAX));
    return 0;
}

int cmd_encode(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    if (sc->var_count > 1) return err_report(103);
    const int source = sc->varlist[0];
    if (storage_type_is_numeric(dsa_sys.mirror.typ[source - 1])) return err_report(107);

    parse_ctx tok{};
    char newname[NAME_OPTION_SIZE] = {}, label[NAME_OPTION_SIZE] = {};
    opt_string_arg(&tok, sc, "generate", 1, newname, sizeof newname, 1);
    opt_string_arg(&tok, sc, "label", 1, label, sizeof label, 1);
    const bool extend = opt_switch(&tok, sc, "extend", 3, 1) != 0;
    // Without label() the set takes the new variable's name, so noextend is refused here unless a
    // set is named.
    if (label[0] == '\0' && !extend) {
        err_print("noextend option not allowed without label() option\n");
        return 198;
    }
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (newname[0] == '\0') return err_report(198);
    if (int rc = check_strl_lengths(sc, source)) return rc;
    if (label[0] && name_rule_label(label) != NAME_OK) return err_nothing_found_name(label);

    if (int rc = varname_check_new(newname, ST_LONG)) return rc;
    dsa_store *s = dsa_sys.cur;
    const int target = (int)s->K;
    const std::string set_name = label[0] ? label : newname;
    // Must be read before encode_run, which creates the set when it is absent. On failure it tells
    // a set made by this command, which is freed, from one the user already had, which stays.
    const bool existed = vlab_find(set_name.c_str()) != nullptr;

    int rc = encode_run(source, target, set_name.c_str(), extend);
    if (rc != 0) {
        if (!existed) {
            if (vlab_set *made = vlab_find(set_name.c_str())) nobj_free(made);
        }
        return rc;
    }
    // The variable is committed only once every code is in place; an error return above leaves the
    // committed count as it was.
    interp.committed_vars = target;
    std::snprintf(dsa_slot(s->lbl, (uint32_t)(target - 1)), s->lbl.size, "%s", set_name.c_str());
    char varlab[VARLAB_BUF_SIZE];
    if (var_label_get(source, varlab)[0] != '\0') var_label_set(target, varlab, nullptr);
    data_changed_var(target);
    return 0;
}
