// Random-number, trace and program-level settings.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/settings/settings_program.h"
#include "kernel/interp/settings/settings_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <cstring>
#include <string>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/output/text/disp.h"

// Handlers that parse the rest of a setting line from interp.parse and store the result in setv,
// ksettings, interp, the sort generator or the flag table here. Values are checked in locals first
// and stored last, so a refused argument leaves the old setting. The prefix and margins lists grow
// by appending to a copy that is swapped in. The trace limit is kept as an absolute nesting depth,
// which ties set_trace and set_tracedepth together through setv.tracedepth_base.
settings_program_state settings_prog;

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;
constexpr size_t PATTERN_MAX = 5286;
const char SEP_PATH[] = " \"'`;,<>()=[]{}|";

void error_line(const char *text)
{
    interp.output_level = LEVEL_ERROR;
    disp_text(text);
    disp_newline();
}

// Appends a blank (unless the list is empty) and the text.
void list_append(std::string *list, const std::string &text)
{
    if (!list->empty())
        *list += ' ';
    *list += text;
}

// Takes the text straight from the parse position instead of by tokens, so commas and parentheses
// survive. Leading blanks are dropped, trailing ones stay. The position moves to the closing NUL
// and pushed_back is cleared, so the next tok_next finds the end of the line and not a token put
// back earlier.
std::string rest_of_line()
{
    const char *p = interp.parse.position;
    while (*p == ' ')
        ++p;
    std::string rest = p;
    interp.parse.position += std::strlen(interp.parse.position);
    interp.parse.pushed_back = 0;
    return rest;
}

// A name: at most 32 characters, none of the scheme punctuation, beginning
// with a letter or an underscore.
int prefix_name_check(const char *name)
{
    static const char punct[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";
    if (std::strlen(name) > 32)
        return err_name_msg(1, name);
    // An empty name fails here, as its first byte is the NUL. Only the first byte must be an ASCII
    // letter or underscore; later bytes need only avoid the punctuation and blanks.
    unsigned char c0 = (unsigned char)name[0];
    bool bad = !(c0 == '_' || (c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z'));
    for (const char *p = name; *p && !bad; ++p)
        if (std::strchr(punct, *p) || *p == ' ')
            bad = true;
    return bad ? err_nothing_found_name(name) : 0;
}

// The code of disp_newline is passed on so that a listing can stop early when it is nonzero.
int flag_line(int n)
{
    char line[32];
    std::snprintf(line, sizeof line, "flag %3d = %3d", n, settings_prog.flags[n]);
    interp.output_level = LEVEL_TEXT;
    disp_text(line);
    return disp_newline();
}

}  // namespace

int set_rng()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    // The position in this table fixes the stored code: default 1, kiss32 2, mt64 3, mt64s 4. The
    // rngstream start-up switch sets rng_kind to 4 directly, so reordering the words would break
    // the match.
    static const char *const words[] = {"default", "kiss32", "mt64", "mt64s"};
    int v = 0;
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(tok, words[i]) == 0)
            v = i + 1;
    if (!v)
        return err_found_where_expected(tok, true, "{cmd:default}, {cmd:mt64}, {cmd:mt64s}, or {cmd:kiss32}",
                                        false);
    if (int rc = set_rest_empty())
        return rc;
    ksettings.rng_kind = v;
    return 0;
}

int set_sortseed()
{
    // Copied into a string because the next tok_next call refills interp.parse.token.
    std::string tok = tok_next(&interp.parse, SET_SEP_FULL);
    if (tok.empty() || tok.size() >= 256)
        return err_report(198);
    tok_next(&interp.parse, SET_SEP_FULL);
    if (interp.parse.token[0] != '\0')
        return err_report(198);
    std::string seed_text, state;
    // The argument is split into a seed number and an optional generator state. A state, when
    // present, is restored as given; otherwise the generator is seeded from the number. The x32
    // word is set from the number in both cases.
    if (int rc = sortrng_parse_seed(tok.c_str(), &seed_text, &state))
        return rc;
    int32_t seed = 0;
    if (num_text_to_double(seed_text.c_str(), &seed) != 0) {
        error_line("invalid sortseed");
        return 198;
    }
    if (!state.empty()) {
        if (int rc = sortrng_set_state(state.c_str()))
            return rc;
    } else {
        // The sign is kept here as a bit pattern: seed -5 passes 4294967291, while x32 below
        // becomes 5.
        sortrng_kiss64_seed(static_cast<uint32_t>(seed));
    }
    // |seed| in two's complement; 0 gives the start-up word.
    uint32_t mag = seed < 0 ? 0u - static_cast<uint32_t>(seed) : static_cast<uint32_t>(seed);
    // The magnitude is taken in unsigned arithmetic because negating -2147483648 as int32_t would
    // overflow.
    sortrng.x32 = seed == 0 ? 1001 : static_cast<int32_t>(mag);
    return 0;
}

int set_trace()
{
    uint8_t flag = 0;
    if (int rc = set_on_off(&interp.parse, &flag, 1))
        return rc;
    // Moves the limit to the current do-file depth while keeping its distance from the base. With
    // base 0, limit 3 and do_depth 2, the limit becomes 5 and the base 2, still 3 levels. The
    // limit must be changed before the base, since the sum uses the old base. Both on and off do
    // this.
    setv.tracedepth += interp.do_depth - setv.tracedepth_base;
    setv.tracedepth_base = interp.do_depth;
    interp.trace = flag;
    return 0;
}

int set_tracedepth()
{
    int32_t n = 0;
    // Zero reaches the range message below; negatives are refused by the
    // reader.
    if (int rc = set_int_arg(&n, nullptr, SET_INT_LAST | SET_INT_ZERO | SET_INT_NO16))
        return rc;
    if (n < 1 || n > 32000) {
        error_line("-set tracedepth- must be between 1 and 32000");
        return 198;
    }
    // The user counts levels from the base, so 4 with base 2 is stored as 6.
    setv.tracedepth = n + setv.tracedepth_base;
    return 0;
}

int set_tracehilite()
{
    const char *tok = tok_next(&interp.parse, SEP_PATH);
    if (*tok == '"')
        ++tok;
    if (std::strlen(tok) > PATTERN_MAX)
        return err_report(198);
    // Copied before the options are parsed, as that reads further tokens.
    std::string pattern = tok;
    if (int rc = set_options_only())
        return rc;
    parse_ctx opt_tok{};
    uint8_t word = (uint8_t)opt_switch(&opt_tok, &syntax_global, "word", 4, 0);
    // Must follow opt_switch: whatever option that call did not take is what gets reported here.
    // The pattern and its word flag are stored together only after this passes.
    if (int rc = opt_report_leftover(&opt_tok, &syntax_global))
        return rc;
    setv.tracehilite = pattern;
    setv.tracehilite_word = word;
    return 0;
}

int set_prefix()
{
    std::string name = rest_of_line();
    if (name.empty())
        return err_found_where_expected(nullptr, false, "prefix name", false);
    // Tested ahead of prefix_name_check, so names of 33 to 128 bytes get that function's message
    // and longer ones this fixed line.
    if (name.size() > 128) {
        if (interp.err_kmcl_header) {
            interp.output_level = LEVEL_ERROR;
            disp_kmcl_header();
        }
        error_line("invalid prefix name");
        return 198;
    }
    if (int rc = prefix_name_check(name.c_str()))
        return rc;
    // The list is extended in a copy, so running out of memory returns 909 with the old list
    // whole. Names accumulate: adding b to a gives "a b", and duplicates are kept.
    try {
        std::string list = setv.prefix;
        list_append(&list, name);
        setv.prefix.swap(list);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    // A pending break is returned as the code although the name has already been added.
    return interp.break_flag;
}

// Replaces the whole list instead of appending, and does not apply the name rules. A nonzero code
// with empty text means no string was given and clears the list; a nonzero code with text is an
// error.
int set_prefix_old()
{
    char text[PARSE_TOKEN_SIZE];
    int rc = tok_next_string(&interp.parse, text);
    if (rc && text[0] != '\0')
        return err_report(rc);
    if (int rc2 = set_rest_empty())
        return rc2;
    setv.prefix = rc ? std::string() : std::string(text);
    return 0;
}

int margins_varlist_append(std::string *list)
{
    std::string rest = rest_of_line();
    if (rest.empty())
        return err_found_where_expected(nullptr, false, "variable name", false);
    // The terms, one per blank-separated word, each read by the stripe
    // grammar and written back in its canonical form; a word that is no
    // term is text left after the terms.
    std::string terms;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == ' ')
            ++i;
        size_t j = i;
        while (j < rest.size() && rest[j] != ' ')
            ++j;
        // Reached when only trailing blanks were left: "x  y " gives x, then y, then stops here.
        if (j == i)
            break;
        std::string word = rest.substr(i, j - i);
        i = j;
        std::string term;
        const char *refused = nullptr;
        // When the term reader supplies its own message in refused, that line is printed;
        // otherwise the general report for the code is used.
        if (int rc = settings_margins_term(word.c_str(), &term, &refused)) {
            if (refused) {
                error_line(refused);
                return rc;
            }
            return err_report(rc);
        }
        if (!terms.empty())
            terms += ' ';
        terms += term;
    }
    try {
        std::string updated = *list;
        list_append(&updated, terms);
        list->swap(updated);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    return 0;
}

int set_margins_varlist(int list)
{
    // A value other than the first three selects marginsrevars, so a new margins_list member needs
    // its own case here.
    std::string *target = list == MARGINS_AT   ? &setv.marginsatvars
                          : list == MARGINS_DX ? &setv.marginsdxvars
                          : list == MARGINS_M  ? &setv.marginsmvars
                                               : &setv.marginsrevars;
    if (int rc = margins_varlist_append(target))
        return rc;
    return interp.break_flag;
}

int set_marginsatvars() { return set_margins_varlist(MARGINS_AT); }
int set_marginsdxvars() { return set_margins_varlist(MARGINS_DX); }
int set_marginsmvars() { return set_margins_varlist(MARGINS_M); }
int set_marginsrevars() { return set_margins_varlist(MARGINS_RE); }

int set_flag_table()
{
    std::string first = tok_next(&interp.parse, SET_SEP_FULL);
    // Consumes one token; it must therefore be called once per line, after the last expected
    // argument.
    auto nothing_after = [] {
        tok_next(&interp.parse, SET_SEP_FULL);
        return interp.parse.token[0] == '\0';
    };
    if (first == "?" || first == "list") {
        if (!nothing_after())
            return err_report(198);
        // Flags that are zero are left out, so a cleared table lists nothing.
        for (int n = 0; n < 100; ++n)
            if (settings_prog.flags[n])
                if (int rc = flag_line(n))
                    return rc;
        return interp.break_flag;
    }
    if (first == "zap") {
        std::memset(settings_prog.flags, 0, sizeof settings_prog.flags);
        return 0;
    }
    int32_t n = 0;
    if (first.empty() || num_text_to_double(first.c_str(), &n) != 0 || n < 0 || n > 99)
        return err_report(198);
    std::string second = tok_next(&interp.parse, SET_SEP_FULL);
    if (second.empty())
        return err_report(198);
    if (second == "?" || second == "list") {
        if (!nothing_after())
            return err_report(198);
        // Asking for one flag clears the earlier stored results before leaving the value in
        // "flag", then prints it even when it is zero.
        ret_clear();
        ret_set_scalar("flag", settings_prog.flags[n], RESULT_VISIBLE);
        return flag_line(n);
    }
    // -1 marks an unusable value, so bad numbers and trailing text share one refusal below. For
    // flag 7, "on" stores 1 and 255 is stored as it is, while 256 returns 198. The upper bound
    // keeps the cast to uint8_t exact.
    int32_t v = -1;
    if (second == "on")
        v = 1;
    else if (second == "off")
        v = 0;
    else if (num_text_to_double(second.c_str(), &v) != 0 || v < 0 || v > 255)
        v = -1;
    if (v < 0 || !nothing_after())
        return err_report(198);
    settings_prog.flags[n] = (uint8_t)v;
    return 0;
}

int set_tol()
{
    std::string which = tok_next(&interp.parse, SET_SEP_FULL);
    // Only the first character of the word selects the tolerance, so "rel" acts like "r".
    char c = which.empty() ? '\0' : which[0];
    if (c != '0' && c != '1' && c != '2' && c != 'r')
        return err_report(198);
    std::string x = tok_next(&interp.parse, SET_SEP_NUM);
    double v = 0;
    // The check's result picks the reader: 0 goes to strtod, 1 to num_from_text, and other results
    // are refused.
    int kind = num_text_check(x.c_str(), nullptr);
    if (kind == 0)
        v = std::strtod(x.c_str(), nullptr);
    else if (kind == 1)
        num_from_text(&v, x.c_str());
    else
        return err_report(198);
    if (int rc = set_rest_empty())
        return rc;
    switch (c) {
    case '0': setv.tol_0 = v; break;
    case '1': setv.tol_1 = v; break;
    case '2': setv.tol_2 = v; break;
    // The r tolerance is kept as an integer, so 2.9 is stored as 2.
    default: setv.tol_r = (int32_t)v; break;
    }
    return 0;
}
