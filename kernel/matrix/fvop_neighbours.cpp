// The stripe form of the operator-prefix reader: a scanner that finds where
// the prefix ends and an interpretation of its letters.
#include "kernel/matrix/fvop_neighbours.h"

#include <cctype>
#include <cstring>
#include <string>

#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"

namespace {

// Splits the operator prefix of a stripe name, such as 1b. in 1b.race, into marks, a level or
// base, a contrast coding and time-series text. The work takes two passes. scan_prefix, a state
// machine over these states, finds the last period that can belong to a prefix; apply_prefix then
// reads the text up to that period letter by letter and fills the caller's result through
// interp_ctx. The scan checks the shape alone, so the second pass still has to refuse values and
// combinations. fvop_parse moves the parse position past the prefix when both passes succeed.
enum scan_state {
    S_START, S_CLOSED, S_B, S_C, S_I, S_O, S_V, S_K, S_T, S_DIGITS,
    S_ITEM, S_ITEM_DIGITS, S_ITEM_END, S_BASEWORD, S_DOT, S_STOP
};

bool is_op_letter(char c)
{
    // strchr also matches the terminator of its string, so a zero character is ruled out first.
    // The letter n is absent because it has a meaning after b alone, where the scan tests for it.
    return c && std::strchr("BCDEFILOSbcdefilosAGHJPQRUVaghjpqruv", c) != nullptr;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

scan_state letter_state(char c)
{
    // Letters are grouped by what may follow them: after c, e or o a period or another letter,
    // after i, v or a coding letter a digit or an opening bracket, after a time-series letter a
    // digit, a period or another letter.
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'b': return S_B;
    case 'c': case 'e': return S_C;
    case 'i': return S_I;
    case 'o': return S_O;
    case 'v': return S_V;
    case 'd': case 'f': case 'l': case 's': return S_T;
    default: return S_K;   // a g h j p q r u
    }
}

// The end of a double-quoted or compound-quoted text at p, or null.
const char *quoted_end(const char *p)
{
    if (*p == '"' || (*p == '`' && p[1] == '"'))
        return tok_quoted_end(p);
    return nullptr;
}

// Scans the prefix from s; the position of its last period, or null when
// no period was passed.
const char *scan_prefix(const char *s)
{
    // In 1b.race the period sets last_dot to offset 2; r then looks like a coding letter, but a
    // cannot follow it, so the scan stops and offset 2 stands. In i.x the period comes where a
    // digit or bracket is needed, so the scan stops there and the result is null.
    scan_state st = S_START;
    const char *last_dot = nullptr;
    const char *p = s;
    while (st != S_STOP && *p) {
        const char c = *p;
        switch (st) {
        case S_START:
            if (is_op_letter(c)) st = letter_state(c);
            else if (is_digit(c)) st = S_DIGITS;
            else st = S_STOP;
            break;
        // These states share their tests, except that a digit is accepted after a period alone,
        // where it opens a new group.
        case S_CLOSED:
        case S_C:
        case S_O:
        case S_DOT:
            if (is_op_letter(c)) st = letter_state(c);
            else if (c == '.') { st = S_DOT; last_dot = p; }
            else if (st == S_DOT && is_digit(c)) st = S_DIGITS;
            else st = S_STOP;
            break;
        case S_B:
            if (c == 'n') st = S_CLOSED;
            else if (c == '(') st = S_BASEWORD;
            else if (c == '.') { st = S_DOT; last_dot = p; }
            else if (is_op_letter(c)) st = letter_state(c);
            else st = S_STOP;
            break;
        case S_I:
            if (is_digit(c)) st = S_DIGITS;
            else if (c == '(') st = S_ITEM;
            else st = S_STOP;
            break;
        case S_V:
        case S_K:
            if ((st == S_V && c == 's') || (st == S_K && std::strchr("RWrw", c))) {
                // At the end of the text the next character is the terminator, which leads to
                // S_STOP; the common step at the bottom of the loop is then skipped, so p does not
                // run past the end.
                ++p;
                const char d = *p;
                if (is_digit(d)) st = S_DIGITS;
                else if (d == '(') st = S_ITEM;
                else st = S_STOP;
                break;
            }
            if (is_digit(c)) st = S_DIGITS;
            else if (c == '(') st = S_ITEM;
            else st = S_STOP;
            break;
        case S_T:
            if (is_op_letter(c)) st = letter_state(c);
            else if (is_digit(c)) st = S_DIGITS;
            else if (c == '.') { st = S_DOT; last_dot = p; }
            else st = S_STOP;
            break;
        case S_DIGITS:
            if (is_digit(c)) st = S_DIGITS;
            else if (is_op_letter(c)) st = letter_state(c);
            else if (c == '.') { st = S_DOT; last_dot = p; }
            else st = S_STOP;
            break;
        case S_ITEM:
            // p already stands after the closing quote, so continue skips the common step; a
            // second step would lose the closing bracket.
            if (const char *q = quoted_end(p)) { p = q; st = S_ITEM_END; continue; }
            // The scan lets (#) pass without a number; read_int refuses it in the second pass.
            if (c == '#' || is_digit(c)) st = S_ITEM_DIGITS;
            else if (c != ' ') st = S_STOP;
            break;
        case S_ITEM_DIGITS:
            if (is_digit(c)) break;
            if (c == ')') st = S_CLOSED;
            else if (c == ' ') st = S_ITEM_END;
            else st = S_STOP;
            break;
        case S_ITEM_END:
            if (c == ')') st = S_CLOSED;
            else if (c != ' ') st = S_STOP;
            break;
        case S_BASEWORD:
            if (std::strncmp(p, "none", 4) == 0) { p += 4; st = S_ITEM_END; continue; }
            if (c != ' ') st = S_STOP;
            break;
        case S_STOP:
            break;
        }
        if (st != S_STOP) ++p;
    }
    return last_dot;
}

struct interp_ctx {
    // A reference, so the string must outlive this object; fvop_parse keeps it as a local beside
    // it.
    const std::string &prefix;
    fvop_result *res;
    char *ts_text;
    size_t ts_len = 0;
    int quiet;
    bool has_d_or_s = false;
    bool coding_set = false;
};

int invalid_operator(const interp_ctx &c)
{
    // quiet suppresses the message and not the code.
    if (!c.quiet) {
        err_prefix(c.prefix.c_str());
        err_print("operator invalid\n");
    }
    return 198;
}

int plain_198(const interp_ctx &c) { return c.quiet ? 198 : err_report(198); }

// A whole number at p (at most 9 digits); false when there is none.
bool read_int(const std::string &s, size_t *i, int32_t *out)
{
    size_t k = *i;
    int64_t v = 0;
    size_t n = 0;
    while (k < s.size() && is_digit(s[k])) {
        v = v * 10 + (s[k] - '0');
        // The limit is on the value and not on the number of digits: 2147483647 passes and
        // 2147483648 fails. Testing after each digit also keeps the 64-bit sum from overflowing.
        // On failure *i and *out stay unchanged.
        if (v > 2147483647) return false;
        ++k;
        ++n;
    }
    if (n == 0) return false;
    *i = k;
    *out = static_cast<int32_t>(v);
    return true;
}

// The base-like item at s[*i]: digits (kind 1) or a parenthesised
// item; kind 0 when neither follows. 0 or 198.
int parse_base(interp_ctx &c, size_t *i, fvop_base *out)
{
    // All fields are cleared because merge_base compares each of them, including those that the
    // kind of item found does not use.
    std::memset(out, 0, sizeof *out);
    const std::string &s = c.prefix;
    size_t k = *i;
    if (k < s.size() && is_digit(s[k])) {
        if (!read_int(s, &k, &out->value)) return plain_198(c);
        out->kind = FVOP_BASE_VALUE;
        *i = k;
        return 0;
    }
    if (k >= s.size() || s[k] != '(') return 0;
    ++k;
    while (k < s.size() && s[k] == ' ') ++k;
    if (k < s.size() && (s[k] == '"' || s[k] == '`')) {
        const char *q = quoted_end(s.c_str() + k);
        if (!q) return plain_198(c);
        size_t e = static_cast<size_t>(q - s.c_str());
        size_t open = s[k] == '`' ? 2 : 1;
        size_t close = s[k] == '`' ? 2 : 1;
        // e is the offset just after the closing quote. In a("low") k = 2 and e = 7, so 7 - 2 - 1
        // - 1 = 3 characters are taken from offset 3. Compound quotes take two characters at each
        // end.
        std::string text = s.substr(k + open, e - k - open - close);
        if (text.size() >= sizeof out->text) return plain_198(c);
        std::memcpy(out->text, text.c_str(), text.size() + 1);
        out->kind = FVOP_BASE_LABEL;
        k = e;
    } else if (k < s.size() && s[k] == '#') {
        ++k;
        if (!read_int(s, &k, &out->n)) return plain_198(c);
        out->kind = FVOP_BASE_NTH;
    } else if (k < s.size() && is_digit(s[k])) {
        if (!read_int(s, &k, &out->value)) return plain_198(c);
        out->kind = FVOP_BASE_VALUE;
    } else if (s.compare(k, 4, "none") == 0) {
        k += 4;
        out->kind = FVOP_BASE_NOBASE;
    } else {
        return plain_198(c);
    }
    while (k < s.size() && s[k] == ' ') ++k;
    if (k >= s.size() || s[k] != ')') return plain_198(c);
    *i = k + 1;
    return 0;
}

// The first base given is kept; a later different one is a conflict. A
// base of kind 0 (nothing after b) never conflicts.
int merge_base(interp_ctx &c, const fvop_base &b)
{
    fvop_base &have = c.res->base;
    if (b.kind == FVOP_BASE_NONE) return 0;
    if (have.kind == FVOP_BASE_NONE) {
        have = b;
        return 0;
    }
    // Repeating the same base is accepted. The prefix 1.2. gives value 1 and then value 2, and
    // ends in the conflict below.
    if (have.kind == b.kind && have.value == b.value && have.n == b.n &&
        std::strcmp(have.text, b.text) == 0)
        return 0;
    if (!c.quiet) err_print("multiple conflicting factor levels specified\n");
    return 198;
}

// On entry *i stands after the letter. From a to q a plain letter has an odd code and the letter
// with its modifier the next even one: g is 3 and gw is 4. r is 13 and u is 14, and neither takes
// a modifier. A repeated coding must equal the first.
int contrast_coding(interp_ctx &c, char letter, size_t *i)
{
    const std::string &s = c.prefix;
    const char next = *i < s.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(s[*i]))) : 0;
    int coding = 0;
    bool modifier = next == 'r' || next == 'w';
    switch (letter) {
    case 'a':
        coding = 1;   // FVC_a
        if (next == 'r') coding = 2;
        else if (modifier) return invalid_operator(c);
        break;
    case 'g': case 'h': case 'j': case 'p': case 'q': {
        const int base = letter == 'g' ? 3 : letter == 'h' ? 5 : letter == 'j' ? 7 : letter == 'p' ? 9 : 11;
        coding = base;
        if (next == 'w') coding = base + 1;
        else if (modifier) return invalid_operator(c);
        break;
    }
    case 'r': coding = 13; if (modifier) return invalid_operator(c); break;
    default: coding = 14; if (modifier) return invalid_operator(c); break;   // u
    }
    // These codes mean that a modifier was read, so it is stepped over: in gw2. parse_base then
    // starts at the 2. Code 14 is even too but belongs to u, which has no modifier.
    if (coding == 2 || coding == 4 || coding == 6 || coding == 8 || coding == 10 || coding == 12) ++*i;
    if (c.coding_set && c.res->coding != coding) return invalid_operator(c);
    c.res->coding = coding;
    c.coding_set = true;
    return 0;
}

int apply_prefix(interp_ctx &c)
{
    fvop_result *r = c.res;
    const std::string &s = c.prefix;
    bool group_start = true;
    bool versus_given = false;
    size_t i = 0;
    while (i < s.size()) {
        const char ch = s[i];
        if (ch == '.') {
            group_start = true;
            ++i;
            continue;
        }
        // Digits that open a group are a level, as in 2.x. Digits after a letter are taken by that
        // letter's case, so the 2 of L2.x goes to the time-series text.
        if (group_start && is_digit(ch)) {
            fvop_base b{};
            if (!read_int(s, &i, &b.value)) return plain_198(c);
            b.kind = FVOP_BASE_VALUE;
            r->mark_i = 1;
            if (int rc = merge_base(c, b)) return rc;
            group_start = false;
            continue;
        }
        group_start = false;
        const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        ++i;
        switch (lc) {
        case 'a': case 'g': case 'h': case 'j': case 'p': case 'q': case 'r': case 'u': {
            if (int rc = contrast_coding(c, lc, &i)) return rc;
            r->mark_i = 1;
            fvop_base b;
            if (int rc = parse_base(c, &i, &b)) return rc;
            if (int rc = merge_base(c, b)) return rc;
            break;
        }
        case 'v': {
            if (i < s.size() && s[i] == 's') ++i;
            fvop_base b;
            if (int rc = parse_base(c, &i, &b)) return rc;
            // A plain or bracketed number must follow, as in vs2 or v(2); a label, a #2 item or
            // nothing at all is refused.
            if (b.kind != FVOP_BASE_VALUE) return invalid_operator(c);
            if (versus_given && r->versus != b.value) return invalid_operator(c);
            r->versus = b.value;
            r->mark_v = 1;
            versus_given = true;
            break;
        }
        case 'c': r->mark_c = 1; break;
        case 'e': r->mark_e = 1; break;
        case 'o': r->mark_o = 1; break;
        case 'b': {
            r->mark_b = 1;
            if (i < s.size() && s[i] == 'n') {
                ++i;
                // Changes the kind alone: after 1bn. base.value is still 1 and mark_i is set,
                // while mark_b is clear. b(none) ends in the same state.
                r->base.kind = FVOP_BASE_NOBASE;
                r->mark_b = 0;
                break;
            }
            fvop_base b;
            if (int rc = parse_base(c, &i, &b)) return rc;
            if (b.kind == FVOP_BASE_NOBASE) {
                r->mark_b = 0;
                r->base.kind = FVOP_BASE_NOBASE;
            } else if (int rc = merge_base(c, b)) {
                return rc;
            }
            break;
        }
        case 'i': {
            r->mark_i = 1;
            fvop_base b;
            if (int rc = parse_base(c, &i, &b)) return rc;
            if (int rc = merge_base(c, b)) return rc;
            break;
        }
        default:
            // Time-series letters and their counts, and any other letter.
            if (c.ts_len + 1 > static_cast<size_t>(FVOP_TS_TEXT_SIZE - 2)) {
                if (!c.quiet) {
                    err_prefix(c.prefix.c_str());
                    err_print("operator too long\n");
                }
                return 1000;
            }
            // The letter keeps its case and periods are not stored, so L2.D.x leaves L2D. The
            // length tests hold the text to FVOP_TS_TEXT_SIZE - 2 characters, which leaves room
            // for the terminator.
            c.ts_text[c.ts_len++] = ch;
            c.ts_text[c.ts_len] = '\0';
            r->mark_t = 1;
            if (lc == 'd' || lc == 's') c.has_d_or_s = true;
            while (i < s.size() && is_digit(s[i])) {
                if (c.ts_len + 1 > static_cast<size_t>(FVOP_TS_TEXT_SIZE - 2)) {
                    if (!c.quiet) {
                        err_prefix(c.prefix.c_str());
                        err_print("operator too long\n");
                    }
                    return 1000;
                }
                c.ts_text[c.ts_len++] = s[i++];
                c.ts_text[c.ts_len] = '\0';
            }
            break;
        }
    }

    // Final checks of the stripe form.
    if (r->mark_e && (r->mark_b || r->mark_i || r->mark_o)) return plain_198(c);
    // 1b. passes because its level has set mark_i; b. without a level and 1bo. both fail.
    if (r->mark_b && (!r->mark_i || r->mark_o || r->coding != 0)) return invalid_operator(c);
    if (versus_given) {
        if (!r->mark_i) return invalid_operator(c);
        const int32_t level = r->base.value;
        // base.value holds the level to compare. r2vs1. passes since 2 differs from 1, and r1vs1.
        // fails. a and h need a level below the versus level, ar and j one above it. Codings
        // without a case here cannot be given a versus level.
        switch (r->coding) {
        case 0: break;
        case 1: case 5: case 6: if (!(level < r->versus)) return invalid_operator(c); break;
        case 2: case 7: case 8: if (!(level > r->versus)) return invalid_operator(c); break;
        case 13: if (level == r->versus) return invalid_operator(c); break;
        default: return invalid_operator(c);
        }
    }
    // Among time-series letters, L and F may stand beside a level, but D and S may not.
    if (r->mark_i && c.has_d_or_s) return invalid_operator(c);
    if (r->mark_i && r->mark_c) return plain_198(c);
    if (!r->mark_t) c.ts_text[0] = '\0';
    return 0;
}

}  // namespace

// base and coding in res are not reset here, so the caller provides their starting values. On
// failure ctx->position is unchanged, but res and ts_text may hold part of what was read.
int fvop_parse(parse_ctx *ctx, char *ts_text, fvop_result *res, int full_mode, int contrasts_ok,
               int e_ok, int quiet)
{
    (void)e_ok;
    ts_text[0] = '\0';
    res->mark_b = res->mark_c = res->mark_e = res->mark_i = res->mark_o = res->mark_t = res->mark_v = 0;
    res->versus = -1;
    if (full_mode) return quiet ? 198 : err_report(198);
    ctx->pushed_back = 0;
    char *start = ctx->position;
    while (*start == ' ') ++start;
    const char *last_dot = scan_prefix(start);
    if (!last_dot) {
        // Without a period there is no prefix: the call succeeds with all marks at zero, and the
        // name starts at the first character that is not a blank.
        ctx->position = start;
        return 0;
    }
    std::string prefix(start, static_cast<size_t>(last_dot - start) + 1);
    if (!contrasts_ok) {
        for (char ch : prefix)
            if (std::strchr("aghjpqruAGHJPQRU", ch)) {
                if (!quiet) err_print("coding operators not allowed\n");
                return 198;
            }
    }
    interp_ctx c{prefix, res, ts_text, 0, quiet};
    if (int rc = apply_prefix(c)) return rc;
    // The prefix includes its last period, so the position now stands on the name, while
    // token_start keeps the start of the prefix.
    ctx->position = start + prefix.size();
    ctx->token_start = start;
    return 0;
}

// kind counts from 1 and selects one of the seven texts; outside 1 to 7 the heading is printed
// alone. The return code does not depend on noisy: 103 for kind 4 and 198 for the others.
int fvlist_operator_error(int kind, int noisy)
{
    static const char *const texts[] = {
        "factor variable operators are not allowed",
        "time-series operators are not allowed",
        "unmatched open bracket",
        "too many level variables specified",
        "both '<' and '>' detected within the same specification",
        "interactions between latent variable is not allowed",
        "nothing found where a level variable name was expected",
    };
    if (noisy) {
        err_print("invalid latent variable specification;\n");
        if (kind >= 1 && kind <= 7) err_print(std::string(texts[kind - 1]) + "\n");
    }
    return kind == 4 ? 103 : 198;
}
