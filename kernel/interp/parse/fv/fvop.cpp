// Factor-variable operator prefixes: the scanner that finds where a prefix
// ends and the interpretation of its letters, level lists and bases.
#include "kernel/interp/parse/fv/fvop.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The test of c comes first because strchr also finds the terminating nul, so without it the end
// of the text would count as an operator letter.
bool is_op_letter(char c) { return c && std::strchr("BCDEFILOSbcdefilosAGHJPQRUVaghjpqruv", c) != nullptr; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_contrast_letter(char c) { return c && std::strchr("aghjpqru", c) != nullptr; }

// Each state records what was passed last and so decides which characters may follow. S_CLOSED
// comes after "bn" or a closing parenthesis and takes a letter or a full stop; S_LIST is inside a
// level list, and the S_ITEM states and S_BASEWORD are inside a single parenthesised level or
// base.
enum scan_state {
    S_START, S_CLOSED, S_B, S_C, S_I, S_O, S_V, S_K, S_T, S_DIGITS, S_LIST, S_BASEWORD, S_ITEM,
    S_ITEMDIGITS, S_ITEMEND, S_DOT,
};

// Where the scan of a prefix ended.
struct scan_result {
    long end = 0;        // first character not part of the scan
    long last_dot = -1;  // the last full stop passed
    bool list = false;   // a parenthesised list was scanned
    long open = -1;      // the "(" of a list left unclosed
};

// Length of a quoted text at s ("..." or `"..."'), 0 when s does not
// start one or it is not closed.
long quoted_length(const char *s)
{
    if (*s != '"' && !(s[0] == '`' && s[1] == '"')) return 0;
    const char *end = tok_quoted_end(s);
    return end ? static_cast<long>(end - s) : 0;
}

// Length of a base word at s ("first", "last", "none", "freq" to
// "frequent"; "none" only in the stripe form), 0 when none.
long base_word_length(const char *s, bool full, int32_t *kind)
{
    auto starts = [&](const char *w) { return std::strncmp(s, w, std::strlen(w)) == 0; };
    if (starts("none")) {
        *kind = FVB_NOBASE;
        return 4;
    }
    if (!full) return 0;
    if (starts("first")) {
        *kind = FVB_FIRST;
        return 5;
    }
    if (starts("last")) {
        *kind = FVB_LAST;
        return 4;
    }
    // Any shortening of the word down to four letters counts: "freque" gives 6, while "fre" gives
    // 0 and leaves *kind alone. The comparison stops at the first difference, so it does not run
    // past the end of s.
    static const char freq[] = "frequent";
    long n = 0;
    while (n < 8 && s[n] == freq[n]) ++n;
    if (n >= 4) {
        *kind = FVB_FREQ;
        return n;
    }
    return 0;
}

// Runs the state machine from s until a character does not fit the current state. The scan may run
// on into the variable name, since a name can begin with operator letters: for "i.foreign" it goes
// past the full stop into "fo" and beyond, but last_dot stays 1, and that index, not end, marks
// where the prefix stops. Nothing is interpreted or reported here; that is left to applier.
scan_result scan_prefix(const char *s, bool full)
{
    scan_result r;
    scan_state st = S_START;
    long k = 0;
    long letter_at = 0;
    int depth = 0;
    bool passed = false;   // the modifier of K or the "s" of V was passed over
    // Consumes an operator letter and moves to its state. The full form has no v operator, so
    // there it returns false and the scan ends before the letter.
    auto enter = [&](char c) -> bool {
        const char l = lower(c);
        letter_at = k;
        passed = false;
        switch (l) {
        case 'b': st = S_B; break;
        case 'c': case 'e': st = S_C; break;
        case 'i': st = S_I; break;
        case 'o': st = S_O; break;
        case 'v':
            if (full) return false;
            st = S_V;
            break;
        case 'd': case 'f': case 'l': case 's': st = S_T; break;
        default: st = S_K; break;
        }
        ++k;
        return true;
    };
    auto dot = [&] {
        r.last_dot = k;
        st = S_DOT;
        ++k;
    };
    for (;;) {
        const char c = s[k];
        if (!c) break;
        bool go = true;
        switch (st) {
        case S_START:
            if (is_op_letter(c)) go = enter(c);
            else if (is_digit(c)) st = S_DIGITS, ++k;
            else go = false;
            break;
        case S_CLOSED:
            if (is_op_letter(c)) go = enter(c);
            else if (c == '.') dot();
            else go = false;
            break;
        case S_B:
            // "bn" is complete in itself, so no level may follow it. Digits straight after b are
            // taken in the full form alone; in the stripe form the level stands before the b, as
            // in "3b.".
            if (c == 'n') st = S_CLOSED, ++k;
            else if (c == '(') st = S_BASEWORD, ++k;
            else if (c == '.') dot();
            else if (is_digit(c) && full) st = S_DIGITS, ++k;
            else if (is_op_letter(c)) go = enter(c);
            else go = false;
            break;
        case S_C:
            if (is_op_letter(c)) go = enter(c);
            else if (c == '.') dot();
            else go = false;
            break;
        case S_I:
            // In the stripe form i must be followed by a level, so a letter or a full stop
            // directly after it ends the scan. The full form allows both, as in "i." or "ib3.".
            if (full && is_op_letter(c)) go = enter(c);
            else if (full && c == '.') dot();
            else if (is_digit(c)) st = S_DIGITS, ++k;
            else if (c == '(') {
                if (full) {
                    // Lists set open and list, which fvop_parse needs to report a list that is
                    // broken or lacks its full stop. The single items of S_ITEM and S_BASEWORD set
                    // neither, so an unclosed item with no full stop before it is treated as no
                    // prefix at all.
                    st = S_LIST, depth = 1, r.open = k, r.list = true;
                } else {
                    st = S_ITEM;
                }
                ++k;
            } else {
                go = false;
            }
            break;
        case S_O:
            if (is_op_letter(c)) go = enter(c);
            else if (c == '.') dot();
            else if (is_digit(c) && full) st = S_DIGITS, ++k;
            else if (c == '(' && full) st = S_LIST, depth = 1, r.open = k, r.list = true, ++k;
            else go = false;
            break;
        case S_V:
            // passed lets a single "s" through, so "vs1" and "v1" both scan but "vss1" does not.
            if (!passed && c == 's') {
                passed = true;
                ++k;
            } else if (is_digit(c)) {
                st = S_DIGITS, ++k;
            } else if (c == '(') {
                st = S_ITEM, ++k;
            } else {
                go = false;
            }
            break;
        case S_K:
            // Takes one r or w in either case without checking that it suits the letter. A wrong
            // pair such as "aw" is thus still scanned as a prefix, and contrast() rejects it with
            // a message.
            if (!passed && std::strchr("RWrw", c)) {
                passed = true;
                ++k;
            } else if (full && is_op_letter(c)) {
                go = enter(c);
            } else if (full && c == '.') {
                dot();
            } else if (is_digit(c)) {
                st = S_DIGITS, ++k;
            } else if (c == '(') {
                if (full) st = S_LIST, depth = 1, r.open = k, r.list = true;
                else st = S_ITEM;
                ++k;
            } else {
                go = false;
            }
            break;
        case S_T:
            if (is_op_letter(c)) go = enter(c);
            else if (is_digit(c)) st = S_DIGITS, ++k;
            else if (c == '.') dot();
            else if (c == '(') {
                if (full) {
                    st = S_LIST, depth = 1, r.open = k, r.list = true, ++k;
                } else {
                    // In the stripe form a time-series letter followed by "(" is not an operator,
                    // so the scan steps back and ends before that letter.
                    k = letter_at;
                    go = false;
                }
            } else {
                go = false;
            }
            break;
        case S_DIGITS:
            if (is_digit(c)) ++k;
            else if (is_op_letter(c)) go = enter(c);
            else if (c == '.') dot();
            else go = false;
            break;
        case S_LIST:
            if (c == ' ' || c == ',' || c == '/' || c == '-' || is_digit(c)) {
                ++k;
            } else if (c == '(') {
                ++depth, ++k;
            } else if (c == ')') {
                ++k;
                // open goes back to -1 once the outer parenthesis closes, so a value left at the
                // end of the scan means an unclosed list.
                if (--depth == 0) st = S_CLOSED, r.open = -1;
            } else {
                go = false;
            }
            break;
        case S_BASEWORD: {
            int32_t kind = 0;
            long n;
            if (c == ' ') {
                ++k;
            } else if (full && (n = quoted_length(s + k)) > 0) {
                k += n, st = S_ITEMEND;
            } else if (full && (c == '#' || is_digit(c))) {
                st = S_ITEMDIGITS, ++k;
            } else if ((n = base_word_length(s + k, full, &kind)) > 0) {
                k += n, st = S_ITEMEND;
            } else {
                go = false;
            }
            break;
        }
        case S_ITEM: {
            long n;
            if (c == ' ') ++k;
            else if ((n = quoted_length(s + k)) > 0) k += n, st = S_ITEMEND;
            else if (c == '#' || is_digit(c)) st = S_ITEMDIGITS, ++k;
            else go = false;
            break;
        }
        case S_ITEMDIGITS:
            if (is_digit(c)) ++k;
            else if (c == ')') st = S_CLOSED, ++k;
            else if (c == ' ') st = S_ITEMEND, ++k;
            else go = false;
            break;
        case S_ITEMEND:
            if (c == ')') st = S_CLOSED, ++k;
            else if (c == ' ') ++k;
            else go = false;
            break;
        case S_DOT:
            if (is_op_letter(c)) go = enter(c);
            else if (is_digit(c)) st = S_DIGITS, ++k;
            else if (c == '.') dot();
            else go = false;
            break;
        }
        if (!go) break;
    }
    r.end = k;
    return r;
}

// The interpretation of one prefix.
struct applier {
    // The text is not cut off at pend. pend limits where run() starts a new operator, but the
    // readers of levels and bases may look past it, which is how parse_levels examines a list the
    // scan could not finish.
    const char *s;        // the prefix from the token's start
    long pend;            // index of its final full stop (or its end)
    // quiet suppresses the messages but not the return codes, so a caller can try a prefix without
    // output and still learn that it failed.
    bool full, contrasts, e_allowed, quiet;
    fvop_spec *spec;
    std::string *ts;
    // Set by time_series_char for D or S in either case and read in final_checks, which refuses
    // these two with a factor operator.
    bool noted_ds = false;

    std::string prefix_text() const { return std::string(s, static_cast<size_t>(pend)); }

    int invalid_operator() const
    {
        if (quiet) return 198;
        err_prefix(prefix_text().c_str());
        err_print("operator invalid\n");
        return 198;
    }
    int invalid_varlist() const
    {
        if (!quiet) err_print("invalid varlist\n");
        return 198;
    }
    // The full form says "invalid varlist", the stripe form the standard
    // text of 198.
    int bad_spec() const
    {
        if (full) return invalid_varlist();
        return quiet ? 198 : err_report(198);
    }
    int plain_198() const { return quiet ? 198 : err_report(198); }

    // A decimal integer level at k: false when out of the int32 range.
    bool read_int(long *k, int32_t *out) const
    {
        int64_t v = 0;
        bool any = false;
        while (is_digit(s[*k])) {
            v = v * 10 + (s[*k] - '0');
            // Checking after each digit keeps v far from int64 overflow however many digits
            // follow. 2147483647 is accepted and 2147483648 refused. With no digit at all the
            // result is also false, so "#" without a number is an error.
            if (v > INT32_MAX) return false;
            ++*k;
            any = true;
        }
        *out = static_cast<int32_t>(v);
        return any;
    }

    // What follows b (or v, or i in the stripe form): digits, or a
    // parenthesised item; kind 0 when nothing follows.
    int parse_base(long *k, fvop_base *out) const
    {
        *out = fvop_base();
        if (is_digit(s[*k])) {
            if (!read_int(k, &out->value)) return bad_spec();
            out->kind = FVB_VALUE;
            return 0;
        }
        if (s[*k] != '(') return 0;
        // Works on a separate index so that *k moves past the item only once its closing
        // parenthesis has been found.
        long j = *k + 1;
        while (s[j] == ' ') ++j;
        long n;
        int32_t kind = 0;
        if ((n = quoted_length(s + j)) > 0) {
            const bool compound = s[j] == '`';
            out->kind = FVB_LABEL;
            // n counts the delimiters, two characters for plain quotes and four for compound ones.
            // For `"abc"' n is 7, so three characters are copied from offset 2.
            out->text.assign(s + j + (compound ? 2 : 1), static_cast<size_t>(n - (compound ? 4 : 2)));
            j += n;
        } else if (s[j] == '#') {
            ++j;
            if (!read_int(&j, &out->n)) return bad_spec();
            out->kind = FVB_NTH;
        } else if (is_digit(s[j])) {
            if (!read_int(&j, &out->value)) return bad_spec();
            out->kind = FVB_VALUE;
        } else if ((n = base_word_length(s + j, full, &kind)) > 0) {
            out->kind = kind;
            j += n;
        } else {
            return bad_spec();
        }
        while (s[j] == ' ') ++j;
        if (s[j] != ')') return bad_spec();
        *k = j + 1;
        return 0;
    }

    // A specification without a base (kind 0) says nothing and is taken
    // as agreeing.
    int merge_base(const fvop_base &b) const
    {
        if (b.kind == FVB_NONE) return 0;
        if (spec->base.kind == FVB_NONE) {
            spec->base = b;
            return 0;
        }
        if (spec->base == b) return 0;
        if (!quiet) err_print("multiple conflicting factor levels specified\n");
        return 198;
    }

    // Merges an ascending list into the ascending spec->levels, joining the marks of equal levels
    // with OR. Levels {1,3} marked {0,0} and new {3,5} marked {1,1} give {1,3,5} marked {0,1,1}.
    // Both inputs must be sorted, since each step compares just the two front elements. A
    // non-empty omit replaces the earlier omit list instead of being merged with it.
    int merge_levels(const std::vector<int32_t> &lv, const std::vector<uint8_t> &fl,
                     const std::vector<int32_t> &omit) const
    {
        std::vector<int32_t> out;
        std::vector<uint8_t> flags;
        out.reserve(spec->levels.size() + lv.size());
        flags.reserve(out.capacity());
        size_t a = 0, b = 0;
        while (a < spec->levels.size() || b < lv.size()) {
            int32_t v;
            uint8_t f;
            if (b >= lv.size() || (a < spec->levels.size() && spec->levels[a] < lv[b])) {
                v = spec->levels[a], f = spec->marks[a], ++a;
            } else if (a >= spec->levels.size() || lv[b] < spec->levels[a]) {
                v = lv[b], f = fl[b], ++b;
            } else {
                v = lv[b], f = static_cast<uint8_t>(spec->marks[a] | fl[b]), ++a, ++b;
            }
            // A level repeated within one input arrives next to its twin and is folded into it
            // here, keeping the marks of both.
            if (!out.empty() && out.back() == v) {
                flags.back() = static_cast<uint8_t>(flags.back() | f);
                continue;
            }
            out.push_back(v);
            flags.push_back(f);
        }
        // The size is tested before the swaps, so on 123 the levels, marks and omit list of spec
        // stay as they were.
        if (out.size() > static_cast<size_t>(FVOP_LEVELS_MAX)) {
            if (!quiet) err_print("too many omit levels\n");
            return 123;
        }
        spec->levels.swap(out);
        spec->marks.swap(flags);
        if (!omit.empty()) spec->omit = omit;
        return 0;
    }

    // The level list after i or o: digits, or a parenthesised numlist.
    int parse_levels(long *k, bool omit) const
    {
        std::vector<int32_t> lv, om;
        if (is_digit(s[*k])) {
            int32_t v;
            if (!read_int(k, &v)) return invalid_varlist();
            lv.push_back(v);
            if (omit) om = lv;
        } else if (s[*k] == '(') {
            long j = *k + 1;
            int depth = 1;
            // Finds the matching parenthesis from the text itself, not from the scan, so it also
            // gets past characters that stopped the scan. A list that is never closed runs to the
            // nul and is an invalid varlist.
            for (; s[j]; ++j) {
                if (s[j] == '(') ++depth;
                else if (s[j] == ')' && --depth == 0) break;
            }
            if (!s[j]) return invalid_varlist();
            std::string inside(s + *k + 1, s + j);
            auto read = [&](int flags, std::vector<int32_t> *out) {
                out->assign(FVOP_LEVELS_MAX, 0);
                // Each reading tokenizes its own copy, because the parse context is given a
                // writable pointer and inside may be read twice.
                std::string copy = inside;
                parse_ctx pc{};
                parse_ctx_point(&pc, copy.data());
                const int n = numlist_parse_int_tokens(&pc, out->data(), 1, FVOP_LEVELS_MAX, flags, 0, 0, "");
                // Text left over after the numbers makes the list invalid. The negative value just
                // signals failure to the code below, which returns 198.
                if (n >= 0 && *tok_next(&pc, SYNTAX_SEP_NUM) != '\0') return -121;
                out->resize(n < 0 ? 0 : static_cast<size_t>(n));
                return n;
            };
            // The sorted reading supplies the order merge_levels depends on. For o the list is
            // read again without sorting, so omit keeps the order as written: "o(3 1)" gives
            // levels {1,3} and omit {3,1}.
            int n = read(NUMLIST_LOWER_INCL | NUMLIST_SORT, &lv);
            if (n >= 0 && omit) n = read(NUMLIST_LOWER_INCL, &om);
            if (n < 0) {
                if (quiet) return 198;
                err_print(std::string(s, static_cast<size_t>(j + 1)) + "\n");
                err_print("numlist in operator invalid\n");
                return 198;
            }
            *k = j + 1;
        } else {
            return 0;
        }
        std::vector<uint8_t> fl(lv.size(), omit ? 1 : 0);
        if (!omit) spec->levels_given = 1;
        return merge_levels(lv, fl, om);
    }

    // A number that opens a group is a factor level, as in "3.x", and implies i. The full form
    // adds it to the level list; the stripe form names a single level and keeps it in spec->base,
    // where final_checks compares it with versus.
    int level_at_group_start(long *k) const
    {
        int32_t v;
        if (!read_int(k, &v)) return bad_spec();
        spec->i = 1;
        spec->levels_given = 1;
        if (!full) {
            fvop_base b;
            b.kind = FVB_VALUE;
            b.value = v;
            return merge_base(b);
        }
        return merge_levels({v}, {0}, {});
    }

    // i in the stripe form and a contrast letter acting as i.
    int factor_levels(long *k) const
    {
        spec->i = 1;
        if (full) return parse_levels(k, false);
        fvop_base b;
        if (int rc = parse_base(k, &b)) return rc;
        if (b.kind == FVB_NONE) return 0;
        return merge_base(b);
    }

    // Reads a contrast letter, its optional modifier and then its levels as if i had been written.
    // An "r" after "a" is therefore the modifier of "ar" and not a second contrast.
    int contrast(long *k)
    {
        if (!contrasts) {
            if (!quiet) err_print("coding operators not allowed\n");
            return 198;
        }
        const char c = s[*k];
        ++*k;
        const char m = s[*k];
        const bool modifier = m && std::strchr("RWrw", m);
        int32_t coding = 0;
        switch (c) {
        case 'a': coding = m == 'r' ? FVC_ar : FVC_a; break;
        case 'g': coding = m == 'w' ? FVC_gw : FVC_g; break;
        case 'h': coding = m == 'w' ? FVC_hw : FVC_h; break;
        case 'j': coding = m == 'w' ? FVC_jw : FVC_j; break;
        case 'p': coding = m == 'w' ? FVC_pw : FVC_p; break;
        case 'q': coding = m == 'w' ? FVC_qw : FVC_q; break;
        case 'r': coding = FVC_r; break;
        default: coding = FVC_user; break;
        }
        if (modifier) {
            // "ar" and the w forms of g, h, j, p and q are the valid pairs. Another r or w after a
            // contrast letter, capitals included, makes the operator invalid.
            const bool ok = (c == 'a' && m == 'r') || (std::strchr("ghjpq", c) && m == 'w');
            if (!ok) return invalid_operator();
            ++*k;
        }
        // Repeating the same coding within a prefix is accepted; two different ones are an error.
        if (spec->coding != FVC_default && spec->coding != coding) return invalid_operator();
        spec->coding = coding;
        return factor_levels(k);
    }

    // Reads the comparison level after "v" or "vs". Without the "s" a digit must follow directly,
    // so "v1" and "vs(1)" are accepted but "v(1)" is not. The level has to be a plain number, not
    // a label or "#n", and a second v must name the same one.
    int versus(long *k)
    {
        if (!contrasts) {
            if (!quiet) err_print("coding operators not allowed\n");
            return 198;
        }
        ++*k;
        if (s[*k] == 's') ++*k;
        else if (!is_digit(s[*k])) return invalid_operator();
        fvop_base b;
        if (int rc = parse_base(k, &b)) return rc;
        if (b.kind != FVB_VALUE) return invalid_operator();
        if (spec->v && spec->versus != b.value) return invalid_operator();
        spec->v = 1;
        spec->versus = b.value;
        return 0;
    }

    int base(long *k)
    {
        spec->b = 1;
        ++*k;
        fvop_base b;
        if (s[*k] == 'n') {
            ++*k;
            // "bn" overrides a base given earlier instead of conflicting with it. b takes over the
            // remaining fields of spec->base so that merge_base below finds the two equal.
            spec->base.kind = FVB_NOBASE;
            b.kind = FVB_NOBASE;
            b.value = spec->base.value;
            b.n = spec->base.n;
            b.text = spec->base.text;
        } else if (int rc = parse_base(k, &b)) {
            return rc;
        }
        // In the full form a bare b is accepted for now; final_checks takes the base from the
        // level list, or fails if that does not hold exactly one level.
        if (full) return b.kind == FVB_NONE ? 0 : merge_base(b);
        if (b.kind == FVB_NOBASE) {
            // In the stripe form "bn" does not count as a base mark, so the restrictions
            // final_checks places on b do not apply to it.
            spec->b = 0;
            return 0;
        }
        return merge_base(b);
    }

    // Appends one character to the time-series text. run() sends everything it does not recognise
    // here, including digits and parentheses after a time-series letter, so "L(1/3)." collects
    // "L(1/3)" one character at a time.
    int time_series_char(long *k)
    {
        const char c = s[*k];
        if (ts->size() >= static_cast<size_t>(FVOP_TS_TEXT_MAX)) {
            if (quiet) return 1000;
            err_prefix(prefix_text().c_str());
            err_print("operator too long\n");
            return 1000;
        }
        *ts += c;
        spec->t = 1;
        if (c == 'D' || c == 'd' || c == 'S' || c == 's') noted_ds = true;
        ++*k;
        return 0;
    }

    // Interprets the characters before pend, group by group, with full stops separating the
    // groups. A digit means a level only at the start of a group: in "L2.i3.x" the 2 joins the
    // time-series text, giving "L2", and the 3 is read by i as a level, while "2.x" gives level 2.
    int run()
    {
        long k = 0;
        bool group_start = true;
        while (k < pend) {
            const char c = s[k];
            if (c == '.') {
                group_start = true;
                ++k;
                continue;
            }
            int rc = 0;
            if (group_start && is_digit(c)) {
                rc = level_at_group_start(&k);
            } else if (is_contrast_letter(c)) {
                rc = contrast(&k);
            } else if (c == 'v') {
                rc = versus(&k);
            } else if (c == 'c') {
                spec->c = 1, ++k;
            } else if (c == 'e') {
                spec->e = 1, ++k;
            } else if (c == 'b') {
                rc = base(&k);
            } else if (c == 'i') {
                ++k;
                rc = factor_levels(&k);
            } else if (c == 'o') {
                spec->o = 1, ++k;
                if (full) rc = parse_levels(&k, true);
            } else {
                rc = time_series_char(&k);
            }
            group_start = false;
            if (rc) return rc;
        }
        return final_checks();
    }

    // Checks what can be judged only after the whole prefix is read, and fills in what the
    // operators imply. The o and b blocks must come before the last tests because they set i and
    // c.
    int final_checks()
    {
        if (spec->e) {
            if (full && !e_allowed) {
                if (!quiet) {
                    err_print("invalid varlist;\n");
                    err_print("operator 'e' not allowed\n");
                }
                return 198;
            }
            if (spec->b || spec->i || spec->o) return plain_198();
        }
        // With levels present o implies a factor variable; without any, as in "o.x", it implies a
        // continuous one. "3o.x" has its level before the o and so no omit list yet, hence the
        // single level is marked and copied to omit here.
        if (full && spec->o) {
            if (!spec->levels.empty()) {
                spec->i = 1;
                if (spec->levels.size() == 1 && spec->omit.empty()) {
                    spec->marks[0] = 1;
                    spec->omit.assign(1, spec->levels[0]);
                }
            } else {
                spec->c = 1;
            }
        }
        if (full && spec->b) {
            if (spec->base.kind == FVB_NONE) {
                // A bare b takes the one known level as its base: "3b.x" has levels {3}, so the
                // base becomes 3 and that level is marked and put in omit. "b.x" has no level to
                // take and is an invalid varlist.
                if (spec->levels.size() != 1) return invalid_varlist();
                spec->base.kind = FVB_VALUE;
                spec->base.value = spec->levels[0];
                spec->levels_given = 1;
                if (spec->omit.empty()) {
                    spec->marks[0] = 1;
                    spec->omit.assign(1, spec->levels[0]);
                }
            }
            spec->i = 1;
        }
        if (!full) {
            if (spec->b && (!spec->i || spec->o || spec->coding != FVC_default)) return invalid_operator();
            if (spec->v) {
                // In the stripe form the level before "vs" was stored as the base value. "a1vs2"
                // passes because 1 < 2 and "ar2vs1" because 2 > 1, while "r2vs2" fails because r
                // needs two different levels.
                const int32_t before = spec->base.value;
                switch (spec->coding) {
                case FVC_a: case FVC_h: case FVC_hw:
                    if (!(before < spec->versus)) return invalid_operator();
                    break;
                case FVC_ar: case FVC_j: case FVC_jw:
                    if (!(before > spec->versus)) return invalid_operator();
                    break;
                case FVC_r:
                    if (before == spec->versus) return invalid_operator();
                    break;
                case FVC_default: break;
                default: return invalid_operator();
                }
            }
        }
        // Time-series text without D or S, such as a lag, may be combined with a factor variable.
        if (spec->i && noted_ds) return invalid_operator();
        if (spec->v && !spec->i) return invalid_operator();
        if (spec->i && spec->c) return bad_spec();
        if (!spec->t) ts->clear();
        return 0;
    }
};

}  // namespace

// Scans the prefix at the current position, interprets it into spec and ts_text, and moves pc past
// its last full stop. With no prefix it returns 0 with the operator flags clear and pc at the
// first non-blank. On an error pc keeps its position, but spec and ts_text may be partly filled.
int fvop_parse(parse_ctx *pc, std::string *ts_text, fvop_spec *spec, int full, int contrasts_allowed,
               int e_allowed, int quiet)
{
    ts_text->clear();
    // The operator flags and versus start afresh, but the levels, marks, omit list, base and
    // coding do not. Whatever the caller left in those is merged with this prefix and can conflict
    // with it.
    spec->b = spec->c = spec->e = spec->i = spec->o = spec->t = spec->v = 0;
    spec->versus = -1;
    // A pushed-back token is read again from its own start, since position may already lie beyond
    // it.
    char *start = pc->pushed_back && pc->token_start ? pc->token_start : pc->position;
    while (*start == ' ') ++start;
    try {
        const scan_result r = scan_prefix(start, full != 0);
        // Neither a full stop nor a list means a plain name or number, which is left for the
        // caller to read.
        if (r.last_dot < 0 && !r.list) {
            pc->position = start;
            pc->pushed_back = 0;
            pc->token_start = nullptr;
            return 0;
        }
        long pend = r.last_dot;
        // An unclosed list after the last full stop extends the range to its "(", so that run()
        // reaches the operator before it and reports the bad list. A closed list with no full stop
        // leaves pend at -1; run() then interprets nothing and the test after it reports the
        // error.
        if (r.open >= 0 && (pend < 0 || r.open > pend)) pend = r.open;
        applier a{start, pend, full != 0, contrasts_allowed != 0, e_allowed != 0, quiet != 0, spec, ts_text};
        if (int rc = a.run()) return rc;
        // Also catches a list that the numlist reader accepted although the scan stopped inside
        // it: no full stop was recorded after it, so there is no valid end of prefix to move to.
        if (r.last_dot < 0 || r.last_dot < pend) {
            if (!quiet) err_print("invalid varlist\n");
            return 198;
        }
        pc->position = start + r.last_dot + 1;
        pc->pushed_back = 0;
        pc->token_start = nullptr;
        return 0;
    } catch (const std::bad_alloc &) {
        return quiet ? 909 : err_report(909);
    }
}

// Returns 0 for text without S or D, so lags and leads pass. When both letters occur, the message
// names S.
int fv_check_ts_ops(const char *ts_text, int interaction)
{
    if (!ts_text || !*ts_text) return 0;
    char op = 0;
    if (std::strpbrk(ts_text, "Ss")) op = 'S';
    else if (std::strpbrk(ts_text, "Dd")) op = 'D';
    else return 0;
    if (interaction) err_print("invalid interaction specification;\n");
    err_print_kmcl(std::string("{p 0 0 2}the '") + op + "' operator is not allowed with factor variables{p_end}\n");
    return 198;
}

// Merges existing levels, with their means and frequencies, and given levels, both ascending. With
// keep_given_only, existing {1,2,4} with frequencies {10,5,3} and given {2,3} yield {2,3} with
// frequencies {5,0}; level 3 is flagged because nothing was observed for it. The output arrays
// other than out_levels may be null.
int fv_levels_merge(int32_t *out_levels, double *out_freq, double *out_means, uint8_t *out_flags, int *out_count,
                    int *out_flagged, int cap, const int32_t *ex_levels, const double *ex_means,
                    const double *ex_freq, const uint8_t *ex_flags, int ex_n, int keep_given_only,
                    const int32_t *given_levels, const uint8_t *given_flags, int given_n, int use_given_flags)
{
    int n = 0, flagged = 0;
    int a = 0, b = 0;
    while (a < ex_n || b < given_n) {
        int32_t level;
        double mean = 0, freq = 0;
        uint8_t flag = 0;
        bool keep = true;
        if (b >= given_n || (a < ex_n && ex_levels[a] < given_levels[b])) {
            level = ex_levels[a], mean = ex_means ? ex_means[a] : 0, freq = ex_freq ? ex_freq[a] : 0;
            flag = ex_flags ? ex_flags[a] : 0;
            keep = !keep_given_only;
            ++a;
        } else if (a >= ex_n || given_levels[b] < ex_levels[a]) {
            level = given_levels[b];
            flag = use_given_flags && given_flags ? given_flags[b] : 0;
            ++b;
        } else {
            level = ex_levels[a], mean = ex_means ? ex_means[a] : 0, freq = ex_freq ? ex_freq[a] : 0;
            flag = static_cast<uint8_t>((ex_flags ? ex_flags[a] : 0) |
                                        (use_given_flags && given_flags ? given_flags[b] : 0));
            ++a, ++b;
        }
        if (!keep) continue;
        // Keeps the output strictly ascending. A repeated level is dropped together with its
        // frequency and flag, not combined with the first.
        if (n > 0 && level <= out_levels[n - 1]) continue;
        // Given levels with no existing entry have frequency 0 and so are flagged. If ex_freq is
        // null this holds for every level kept.
        if (freq == 0) flag = 1;
        // Beyond cap the function fails with the arrays partly written and both counts left unset,
        // so they may be read only after a return of 0.
        if (n >= cap) return 123;
        out_levels[n] = level;
        if (out_freq) out_freq[n] = freq;
        if (out_means) out_means[n] = mean;
        if (out_flags) out_flags[n] = flag;
        if (flag) ++flagged;
        ++n;
    }
    *out_count = n;
    *out_flagged = flagged;
    return 0;
}
