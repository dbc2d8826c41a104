// constraint and hypothesis_kind: see the header.
#include "kernel/data/constraint_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
// Both the size of the value buffers and the highest number shown when list is given no numbers.
constexpr int LIST_ALL = 2000;

parse_ctx *tok() { return &interp.parse; }

const char *blank_sep() { return " "; }

// A constraint is stored under its number in decimal, so 7 and 07 reach the same object once the
// word has been converted.
std::string key_of(int n) { return std::to_string(n); }

void drop_number(int n) { nobj_free(nobj_find_payload(key_of(n).c_str(), NOBJ_CONSTRAINT)); }

const char *text_of(int n) { return static_cast<const char *>(nobj_find_payload(key_of(n).c_str(), NOBJ_CONSTRAINT)); }

// The number word of define and get: an integer, else 198.
int number_word(const std::string &w, long *out)
{
    if (w.empty() || int_text_check(w.c_str()) != 0) return err_report(198);
    *out = std::strtol(w.c_str(), nullptr, 10);
    return 0;
}

int define(const std::string &word)
{
    long n = 0;
    if (int rc = number_word(word, &n)) return rc;
    // The range is tested on the long, before the casts to int. strtol stops at the limits of long
    // on overflow, so an enormous number is refused here as well.
    if (n < 1 || n > CONSTRAINT_MAX) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "constraint number must be between 1 and %d\n", CONSTRAINT_MAX);
        err_print(msg);
        return 198;
    }
    const char *rest = tok()->position ? tok()->position : "";
    while (*rest == ' ') ++rest;
    const size_t len = std::strlen(rest);
    tok()->position += std::strlen(tok()->position);
    // A number with no text behind it deletes that constraint, and this succeeds.
    if (len == 0) {
        drop_number((int)n);
        return 0;
    }
    // Checked before the old constraint is dropped, so a refused text leaves the earlier
    // definition in place.
    if (rest[0] == '"' || len >= mac_capacity()) return err_report(198);
    const std::string text = rest;
    drop_number((int)n);
    // The extra byte holds the terminating zero; text_of hands the block out as a C string.
    void *p = nobj_alloc(key_of((int)n).c_str(), NOBJ_CONSTRAINT, -1, text.size() + 1);
    if (!p) return 950;
    std::memcpy(p, text.c_str(), text.size() + 1);
    return 0;
}

// The numbers of dir, list and drop: every number for nothing or _all.
int numbers(bool *all, int *count, int32_t *values)
{
    const std::string w = tok_next(tok(), blank_sep());
    *all = w.empty() || w == "_all";
    if (*all) return 0;
    // The first word was read to recognize _all, so it is put back in front of the rest before the
    // whole is parsed as a number list. With _all, count and values are left untouched and the
    // caller decides what to do.
    std::string text = w + (tok()->position ? tok()->position : "");
    tok()->position += std::strlen(tok()->position);
    return numlist_small_ints(tok(), text.c_str(), count, values);
}

int list()
{
    bool all = false;
    int count = 0;
    std::vector<int32_t> values(LIST_ALL);
    if (int rc = numbers(&all, &count, values.data())) return rc;
    if (all) {
        count = LIST_ALL;
        for (int i = 0; i < LIST_ALL; ++i) values[(size_t)i] = i + 1;
    }
    workbuf_scope buf(mac_capacity());
    if (!buf.p) return 9710;
    char num[32];
    for (int i = 0; i < count; ++i) {
        const char *t = text_of(values[(size_t)i]);
        // Numbers without a constraint are skipped silently, also when they were asked for by
        // name.
        if (!t) continue;
        std::snprintf(num, sizeof num, "%6d:  ", values[(size_t)i]);
        disp_text_at(LEVEL_TEXT, num);
        disp_text_at(LEVEL_RESULT, t);
        if (disp_text_at(LEVEL_TEXT, "\n")) return 1;
    }
    return 0;
}

int drop()
{
    bool all = false;
    int count = 0;
    std::vector<int32_t> values(LIST_ALL);
    if (int rc = numbers(&all, &count, values.data())) return rc;
    if (all) {
        nobj_free_kind(NOBJ_CONSTRAINT);
        return 0;
    }
    for (int i = 0; i < count; ++i) drop_number(values[(size_t)i]);
    return 0;
}

int free_number()
{
    ret_clear();
    // Searches downward, so the result is the highest unused number: with CONSTRAINT_MAX taken and
    // the number below it free, r(free) is CONSTRAINT_MAX - 1.
    for (int n = CONSTRAINT_MAX; n >= 1; --n) {
        if (text_of(n)) continue;
        ret_set_macro("free", key_of(n).c_str(), RESULT_VISIBLE);
        return 0;
    }
    err_print("no free constraints\n");
    return 1000;
}

int get()
{
    ret_clear();
    const std::string w = tok_next(tok(), blank_sep());
    long n = 0;
    if (int rc = number_word(w, &n)) return rc;
    if (n < 1 || n > CONSTRAINT_MAX || tok_next(tok(), blank_sep())[0]) return err_report(198);
    // An undefined number is not an error: the command returns 0 with defined set to 0 and no
    // contents.
    if (const char *t = text_of((int)n)) {
        ret_set_macro("contents", t, RESULT_VISIBLE);
        ret_set_scalar("defined", 1, RESULT_VISIBLE);
    } else {
        ret_set_scalar("defined", 0, RESULT_VISIBLE);
    }
    return 0;
}

}  // namespace

int hypothesis_kind(char *text)
{
    char *p = text;
    while (*p == ' ') ++p;
    if (!*p) return HYP_EMPTY;
    // Changes the caller's text: the second sign of a double equals becomes a blank, so "a==b"
    // turns into "a= b" with its length unchanged.
    for (char *q = p; q[0] && q[1]; ++q)
        if (q[0] == '=' && q[1] == '=') q[1] = ' ';
    if (*p == ',') return HYP_EMPTY;
    if (*p != '[') return std::strchr(p, '=') ? HYP_EQUATION : HYP_TERMS;
    // Finds out whether an equals sign stands inside the brackets: [a] names one equation, [a=b]
    // two. A bracket that is never closed is invalid.
    const char *q = p;
    while (*q && *q != '=' && *q != ']') ++q;
    const bool eq_inside = *q == '=';
    if (eq_inside)
        while (*q && *q != ']') ++q;
    if (*q != ']') return HYP_INVALID;
    // An equals sign after the bracket decides first, so "[a]x = 3" is an equation. Otherwise
    // "[a]: x" gives HYP_EQ_TERMS, "[a=b]: x" HYP_EQ2_TERMS, a bare "[a]" HYP_EQ, and "[a]x" falls
    // through to HYP_TERMS.
    if (std::strchr(q, '=')) return HYP_EQUATION;
    ++q;
    while (*q == ' ') ++q;
    if (*q == ':') return eq_inside ? HYP_EQ2_TERMS : HYP_EQ_TERMS;
    if (*q == '\0' || *q == ',') return eq_inside ? HYP_EQ2 : HYP_EQ;
    return HYP_TERMS;
}

int cmd_constraint(int)
{
    const std::string w = tok_next(tok(), blank_sep());
    const char *s = w.c_str();
    // define needs at least de, so d and di go on to dir, which lists.
    if (w.size() >= 2 && w[0] == 'd' && cmd_abbrev_match(s, "define", 2)) return define(tok_next(tok(), blank_sep()));
    if (cmd_abbrev_match(s, "dir", 1)) return list();
    if (w == "drop") return drop();
    if (cmd_abbrev_match(s, "list", 1)) return list();
    if (w == "free") return free_number();
    if (w == "get") return get();
    // A leading integer is a short form of define: "constraint 3 x = y" does the same as
    // "constraint define 3 x = y".
    if (!w.empty() && int_text_check(s) == 0) return define(w);
    return err_report(198);
}
