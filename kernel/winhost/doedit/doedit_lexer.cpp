// The command-language colouriser and folder of the do-file editor.
#include "kernel/winhost/doedit/doedit_lexer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "kernel/winhost/doedit/doedit_words.h"

namespace {

// Turns command-language text into one style byte per text byte, and those styles into a fold
// level per line. Colouriser walks a range as a state machine: it keeps a span of pending text,
// and colour_to styles the span once its token's end is known. Words go through classify, which
// asks the caller's lists and the functions in these slots, process-wide state filled by
// doedit_lex_set_classifier. fold_do must run after colouring, since it reads the operator,
// keyword and comment styles; it hands its levels to the caller's callbacks. The module table
// offers both steps by name or number.
doedit_word_test classifier_slots[8] = {};

// The byte classes, indexed by byte; bytes of 128 or more start and continue
// words (they are parts of multi-byte characters).
struct ByteClasses {
    bool word_start[256] = {};
    bool word_char[256] = {};
    bool op[256] = {};
    bool trigger[256] = {};
    ByteClasses()
    {
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            word_start[c] = letter || c == '_' || c >= 128;
            word_char[c] = word_start[c] || (c >= '0' && c <= '9') || c == '.';
        }
        for (const char *p = "!%&()*+,-./:;<=>?[]^{|}~"; *p; ++p)
            op[(unsigned char)*p] = true;
        for (const char *p = " \"$'`{}"; *p; ++p)
            trigger[(unsigned char)*p] = true;
    }
};
const ByteClasses &classes()
{
    static const ByteClasses one;
    return one;
}

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool is_space_fold(int c) { return c == ' ' || (c >= 9 && c <= 13); }

// The states the colouriser knows; a restart in any other style starts as
// default text.
inline int known_state(int s)
{
    switch (s) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
    case 10: case 12: case 13: case 14: case 16: case 17: case 18:
        return s;
    default:
        return 0;
    }
}

// Range bytes before style_start already have their style; those from style_start to the current
// position are pending. styles[0] belongs to the byte at start, not to the first byte of the
// document.
struct Colouriser {
    const char *t;
    int64_t n, start, end;
    const DoLexLists &lists;
    bool keep_case;
    unsigned char *styles;
    const ByteClasses &cls = classes();
    int64_t style_start;

    // Outside the document the answer is a blank, which starts no token, so look-ahead needs no
    // bounds check of its own.
    int ch(int64_t p) const { return p >= 0 && p < n ? (unsigned char)t[p] : ' '; }
    bool at_line_start(int64_t p) const
    {
        if (p == 0)
            return true;
        const char prev = t[p - 1];
        return prev == '\n' || (prev == '\r' && (p >= n || t[p] != '\n'));
    }
    bool at_line_end(int64_t p) const
    {
        const int c = ch(p);
        return c == '\n' || (c == '\r' && ch(p + 1) != '\n') || p >= n - 1;
    }
    // Gives style s to the pending text before upto.
    void colour_to(int64_t upto, int s)
    {
        // Steps over byte pairs and line breaks can carry the position past the range; clipping
        // here keeps the writes inside the styles buffer.
        if (upto > end)
            upto = end;
        if (upto <= style_start)
            return;
        std::memset(styles + (style_start - start), s, (size_t)(upto - style_start));
        style_start = upto;
    }
    // A word directly before '(' is tried as a function, first in the list and then in slots 0 to
    // 3, and not as a keyword. Any other word is tried as a keyword alone, so a blank before the
    // parenthesis changes the outcome. With keep_case off just A to Z are lowered, so the lists
    // must hold those letters in lower case to match.
    int classify(int64_t word_end, int next) const
    {
        const size_t len = (size_t)std::min<int64_t>(word_end - style_start, 999);
        const char *w0 = t + style_start;
        char buf[1000];
        // The word is looked up in place unless its case is to be lowered
        // or a classifier needs it NUL-terminated.
        const bool copy = !keep_case || next == '(';
        if (copy) {
            std::memcpy(buf, w0, len);
            buf[len] = 0;
            if (!keep_case)
                for (size_t i = 0; i < len; ++i)
                    if (buf[i] >= 'A' && buf[i] <= 'Z')
                        buf[i] = (char)(buf[i] + 32);
            w0 = buf;
        }
        const std::string_view w(w0, len);
        if (next == '(') {
            if (lists.functions && lists.functions->Contains(w))
                return DOLEX_FUNCTION;
            for (int s = 0; s < 4; ++s)
                if (classifier_slots[s] && classifier_slots[s](buf))
                    return DOLEX_CLASS0 + s;
            return DOLEX_IDENTIFIER;
        }
        return lists.keywords && lists.keywords->Contains(w) ? DOLEX_KEYWORD : DOLEX_IDENTIFIER;
    }

    void run(int init_style)
    {
        // The range should begin at a line start: visible starts at 0, so a range that begins in
        // mid-line at a '*' would take it for the line's first visible character and open a star
        // comment.
        int state = known_state(init_style & 31);
        int visible = 0;
        bool after_cont = false;
        style_start = start;
        int64_t pos = start;
        while (pos < end) {
            const int c = (unsigned char)t[pos], cn = pos + 1 < n ? (unsigned char)t[pos + 1] : ' ';
            // The first byte of a line: the visible count restarts, and a
            // string's text before the line break keeps the string style.
            if (at_line_start(pos)) {
                visible = is_blank(c) ? 0 : 1;
                if (state == DOLEX_STRING)
                    colour_to(pos, DOLEX_STRING);
            } else if (!is_blank(c)) {
                ++visible;
            }
            // A backslash before a line break continues the line: passed over
            // with the break, the state unchanged.
            if (c == '\\' && (cn == '\r' || cn == '\n')) {
                pos += 1;
                if (ch(pos) == '\r' && ch(pos + 1) == '\n')
                    pos += 1;
                pos += 1;
                after_cont = true;
                continue;
            }
            switch (state) {
            case 1: case 2: case 3: case 4: case 5:
                if (c == '/' && cn == '*') {
                    if (state < 5) {
                        colour_to(pos, state);
                        state += 1;
                    }
                    pos += 1;   // the star
                } else if (c == '*' && cn == '/') {
                    // The closing pair belongs to the comment at this depth;
                    // the byte after it is examined in the outer state.
                    pos += 2;
                    colour_to(pos, state);
                    state -= 1;
                    after_cont = false;
                    continue;
                }
                break;
            case DOLEX_LINE_COMMENT:
            case DOLEX_STAR_COMMENT:
            case DOLEX_OPEN_AT_EOL:
                // The test waits for the next line's first byte, so the line break itself takes
                // the comment style. State 0 then lets that first byte begin a token of its own
                // below.
                if (at_line_start(pos)) {
                    colour_to(pos, state);
                    state = 0;
                }
                break;
            case DOLEX_NUMBER:
                // Letters and dots continue a number, so 1.5e3 is one token; 1e-3 splits at the
                // minus into number, operator and number.
                if (!cls.word_char[c]) {
                    colour_to(pos, state);
                    state = 0;
                }
                break;
            case DOLEX_STRING:
                // Strings have no escapes; a string open at the line end is
                // coloured as left open.
                if (c == '"') {
                    pos += 1;
                    colour_to(pos, state);
                    state = 0;
                    after_cont = false;
                    continue;
                }
                if (at_line_end(pos))
                    state = DOLEX_OPEN_AT_EOL;
                break;
            case DOLEX_OPERATOR:
                colour_to(pos, state);
                state = 0;
                break;
            case DOLEX_IDENTIFIER:
                // A dot ends a word although the table counts it as a word character for the sake
                // of numbers: a.b gives word, operator, word.
                if (c == '.' || (c < 128 && !cls.word_char[c])) {
                    colour_to(pos, classify(pos, c));
                    state = 0;
                }
                break;
            case DOLEX_GLOBAL_MACRO:
            case DOLEX_LOCAL_MACRO:
            case DOLEX_COMPOUND_STRING: {
                const bool break_char = c == '\r' || c == '\n';
                if (cls.trigger[c] && !break_char) {
                    const int64_t len = pos - style_start;
                    // Limits the rescanning: a construct this long is given up and becomes default
                    // text. macro_balance reads no more than 1000 bytes, so it could not see a
                    // later close anyway.
                    if (len >= 1023) {
                        state = 0;
                    } else {
                        // The span from the opener through the current byte is scanned again when
                        // a trigger byte arrives. 0 takes the byte into the token, 1 ends the
                        // token before it, -1 drops the span to default text, and 2 keeps the
                        // token open.
                        const int r = macro_balance(t + style_start, len + 1, state);
                        if (r == 0) {
                            pos += 1;
                            colour_to(pos, state);
                            state = 0;
                            after_cont = false;
                            continue;
                        }
                        if (r == 1) {
                            colour_to(pos, state);
                            state = 0;
                        } else if (r == -1) {
                            state = 0;
                        }
                    }
                }
                if (state != 0 && at_line_end(pos)) {
                    // An unbraced $name is complete at the line end, so it keeps the macro style
                    // and just the break is marked open. A local macro, braced global or compound
                    // string left open gets the open style from its first byte.
                    const bool unbraced = state == DOLEX_GLOBAL_MACRO && ch(style_start + 1) != '{';
                    if (unbraced && !break_char) {
                        // The document ends inside the macro's name.
                        colour_to(pos + 1, state);
                        state = 0;
                        after_cont = false;
                        pos += 1;
                        continue;
                    }
                    if (unbraced)
                        colour_to(pos, state);
                    state = DOLEX_OPEN_AT_EOL;
                }
                break;
            }
            default:
                break;
            }
            // This is no else branch: a state that ended above without consuming the byte arrives
            // here, so the byte that closed one token can open the next. In a+b the plus ends the
            // word and starts the operator.
            if (state == 0) {
                int next = -1;
                // The order matters: .5 must be seen as a number before the dot is taken for an
                // operator, and comment openers must be tested before '/' and '*' count as
                // operators.
                if (is_digit(c) || (c == '.' && is_digit(cn)))
                    next = DOLEX_NUMBER;
                else if (cls.word_start[c] || c == '@')
                    next = DOLEX_IDENTIFIER;
                else if (c == '/' && cn == '*')
                    next = DOLEX_COMMENT1;
                else if (c == '/' && cn == '/')
                    next = DOLEX_LINE_COMMENT;
                else if (c == '*' && visible == 1 && !after_cont && cn != '/')
                    next = DOLEX_STAR_COMMENT;
                else if (c == '`')
                    next = cn == '"' ? DOLEX_COMPOUND_STRING : DOLEX_LOCAL_MACRO;
                else if (c == '"')
                    next = DOLEX_STRING;
                else if (c == '\'')
                    next = 0;
                else if (c == '$')
                    next = DOLEX_GLOBAL_MACRO;
                else if (cls.op[c])
                    next = DOLEX_OPERATOR;
                if (next >= 0) {
                    colour_to(pos, 0);
                    state = next;
                    if (next == DOLEX_COMMENT1)
                        pos += 1;   // the star
                }
            }
            after_cont = false;
            pos += 1;
        }
        // A word that ends with the range (the document ends without a
        // line end) is classified as well.
        if (state == DOLEX_IDENTIFIER && style_start < end)
            state = classify(end, ch(end));
        colour_to(end, state);
    }
};

}  // namespace

// The slots serve both lexer modules, and a null function empties one. A slot number outside 0 to
// 7 is ignored; the answer is 0 either way.
int doedit_lex_set_classifier(int slot, doedit_word_test fn)
{
    if (slot >= 0 && slot < 8)
        classifier_slots[slot] = fn;
    return 0;
}

doedit_word_test doedit_lex_classifier(int slot) { return slot >= 0 && slot < 8 ? classifier_slots[slot] : nullptr; }

// Values outside 0 to 255 answer false, so a signed char holding part of a multi-byte character
// must be cast to unsigned first.
bool dolex_is_word_start(int c) { return c >= 0 && c < 256 && classes().word_start[c]; }
bool dolex_is_word_char(int c) { return c >= 0 && c < 256 && classes().word_char[c]; }
bool dolex_is_operator(int c) { return c >= 0 && c < 256 && classes().op[c]; }

void colourise_do(const char *text, int64_t doc_length, int64_t start, int64_t length, int init_style,
                  const DoLexLists &lists, bool keep_case, unsigned char *styles)
{
    if (!text || length <= 0 || start < 0)
        return;
    // A start beyond the text leaves a negative length here; run then finds its end before its
    // start and writes nothing.
    if (start + length > doc_length)
        length = doc_length - start;
    Colouriser c{text, doc_length, start, start + length, lists, keep_case, styles};
    c.run(init_style);
}

// Answers 0 when the openers are all closed, 2 while something is open, 1 when an unbraced global
// name ended before the last byte, and -1 for a closer without an opener. The three kinds are
// counted separately, and how they interleave is not checked. In "${a}" the brace count goes to 1
// at "${" and back to 0 at "}", giving 0; without the "}" the answer is 2.
int macro_balance(const char *s, int64_t len, int state)
{
    if (len > 1000)
        len = 1000;
    if (len <= 0)
        return 2;
    // Only the last byte is judged: "$ab" gives 2, while "$ab" followed by a blank gives 1.
    if (state == DOLEX_GLOBAL_MACRO && s[0] == '$' && (len < 2 || s[1] != '{')) {
        const unsigned char last = (unsigned char)s[len - 1];
        const bool alnum = (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z') || is_digit(last);
        return alnum || last == '_' ? 2 : 1;
    }
    int compound = 0, local = 0, brace = 0;
    for (int64_t i = 0; i < len; ++i) {
        const char c = s[i];
        const char next = i + 1 < len ? s[i + 1] : 0;
        if (c == '\\') {
            // A backslash hides the next byte from the counts, so an escaped brace or quote
            // neither opens nor closes anything.
            ++i;
        } else if (c == '`') {
            if (next == '"') {
                ++compound;
                ++i;
            } else {
                ++local;
            }
        } else if (c == '"') {
            if (next == '\'') {
                if (compound == 0)
                    return -1;
                --compound;
                ++i;
            }
        } else if (c == '\'') {
            if (local == 0)
                return -1;
            --local;
        } else if (c == '$') {
            if (next == '{') {
                ++brace;
                ++i;
            }
        } else if (c == '{') {
            ++brace;
        } else if (c == '}') {
            if (brace == 0)
                return -1;
            --brace;
        }
    }
    return compound || local || brace ? 2 : 0;
}

// The word must be followed by a delimiter or the end of the document, so "di" matches in "di x"
// but not in "display".
bool match_word_delimited(const char *text, int64_t doc_length, int64_t pos, const char *word)
{
    const int64_t len = (int64_t)std::strlen(word);
    if (pos < 0 || pos + len > doc_length || std::memcmp(text + pos, word, (size_t)len) != 0)
        return false;
    if (pos + len == doc_length)
        return true;
    const char c = text[pos + len];
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A stored level packs two numbers: the low 16 bits hold the line's own level and its flags, the
// high 16 bits the level at which the next line starts. From base B, "program foo" stores B low
// and B+1 high, which makes it a header; its "end" line stores B+1 low and B high, so it still
// belongs to the fold.
void fold_do(const char *text, int64_t n, int64_t start, int64_t length, int init_style, int64_t first_line,
             const DoFoldAccess &acc)
{
    if (!text || length <= 0 || start < 0)
        return;
    const int64_t end = std::min(start + length, n);
    const ByteClasses &cls = classes();
    auto ch = [&](int64_t p) -> int { return p >= 0 && p < n ? (unsigned char)text[p] : ' '; };
    auto style = [&](int64_t p) -> int {
        if (p >= start && p < end && acc.styles)
            return acc.styles[p - start] & 31;
        if (p < 0 || p >= n || !acc.style_at)
            return 0;
        return acc.style_at(acc.ctx, p) & 31;
    };
    auto clamp = [](int lv) { return std::clamp(lv, DOFOLD_BASE, DOFOLD_MAX); };
    auto is_comment = [](int s) { return s >= 1 && s <= 7; };
    auto starts = [&](int64_t p, const char *w) {
        const int64_t len = (int64_t)std::strlen(w);
        return p + len <= n && std::memcmp(text + p, w, (size_t)len) == 0;
    };

    int64_t line = first_line;
    int level_current = DOFOLD_BASE;
    if (line > 0 && acc.level_of)
        level_current = (acc.level_of(acc.ctx, line - 1) >> 16) & 0xFFFF;
    // A stored level outside the level bits (or none yet) restarts at the base.
    level_current = clamp(level_current);
    int level_min = level_current, level_next = level_current;
    int visible = 0;
    int style_prev = init_style & 31;
    int style_here = style(start);
    // Without comment folding only operators, keywords and line ends move
    // the levels: the bytes between them are passed over in a tight loop
    // that just counts the visible ones (the range's last byte always goes
    // through the full step, which stores its line).
    const bool skim = !acc.fold_comment && acc.styles;
    for (int64_t i = start; i < end; ++i) {
        if (skim) {
            while (i < end - 1) {
                const int s = acc.styles[i - start] & 31;
                const int b = (unsigned char)text[i];
                if (s == DOLEX_OPERATOR || s == DOLEX_KEYWORD || b == '\n' || b == '\r')
                    break;
                visible += !is_space_fold(b);
                ++i;
            }
            // The skim may have moved i, so the style read for the old position no longer applies.
            style_here = acc.styles[i - start] & 31;
        }
        const int c = (unsigned char)text[i];
        const bool at_eol = c == '\n' || (c == '\r' && ch(i + 1) != '\n');
        bool rest = true;
        if (acc.fold_comment) {
            const int cn = ch(i + 1), cnn = ch(i + 2);
            const int style_next = style(i + 1);
            if (is_comment(style_here) && !is_comment(style_prev))
                ++level_next;
            else if (is_comment(style_here) && !is_comment(style_next) && !at_eol)
                --level_next;
            if (style_here == DOLEX_LINE_COMMENT && c == '/' && cn == '/') {
                if (cnn == '{') {
                    ++level_next;
                    rest = false;
                } else if (cnn == '}') {
                    --level_next;
                }
            }
        }
        if (rest && style_here == DOLEX_OPERATOR) {
            if (c == '{') {
                // level_min remembers the lowest level at which a brace opened. For "} else {"
                // entered at L+1, the closing brace gives L, and the opening one records L before
                // returning to L+1. With fold_at_else the line is stored at L and becomes a
                // header; otherwise it stays at L+1 as part of the body.
                level_min = std::min(level_min, level_next);
                ++level_next;
            } else if (c == '}') {
                --level_next;
            }
        }
        // visible is 0 just on the first letter of a keyword that leads its line, so the keyword's
        // remaining letters do not move the level again.
        if (rest && style_here == DOLEX_KEYWORD && visible == 0) {
            if (starts(i, "prog")) {
                // The word after the keyword decides: a definition opens a
                // fold; "program dir", "drop" and "list" do not.
                int64_t j = i;
                while (j < end && ch(j) != ' ' && ch(j) != '\t' && ch(j) != '\r' && ch(j) != '\n')
                    ++j;
                bool opens = false;
                if (j < end && (ch(j) == ' ' || ch(j) == '\t')) {
                    while (j < end && (ch(j) == ' ' || ch(j) == '\t'))
                        ++j;
                    const int w = ch(j);
                    opens = j < end && w != ',' && !is_blank(w) && !is_digit(w) && !cls.op[w];
                    // Short forms are listed one by one because the match needs a delimiter:
                    // "program di" opens no fold, while "program display" does.
                    for (const char *no : {"dir", "di", "drop", "list", "l"})
                        if (opens && match_word_delimited(text, n, j, no))
                            opens = false;
                }
                if (opens)
                    ++level_next;
            } else if (starts(i, "input")) {
                ++level_next;
            } else if (starts(i, "kavu")) {
                // A Kavu block opens when nothing but blanks, colons and
                // comments follows on the line.
                bool content = false;
                // The scan goes to the line end even past the range, as text there still decides
                // the case: "kavu:" opens a block, "kavu: x" does not.
                for (int64_t k = i + 4; k < n; ++k) {
                    const int d = ch(k);
                    if (d == ' ' || d == '\t')
                        continue;
                    if (d == '\r' || d == '\n')
                        break;
                    if (is_comment(style(k))) {
                        // Three slashes count as content, unlike other comments, so "kavu ///"
                        // opens no block.
                        if (d == '/' && ch(k + 1) == '/' && ch(k + 2) == '/') {
                            content = true;
                            break;
                        }
                        continue;
                    }
                    if (d == ':')
                        continue;
                    content = true;
                    break;
                }
                if (!content)
                    ++level_next;
            } else if (starts(i, "end")) {
                --level_next;
            }
        }
        // The levels stay within the level bits: an unbalanced "}" never
        // takes them below the base, deep nesting never into the flags.
        level_next = clamp(level_next);
        level_min = clamp(level_min);
        if (!is_space_fold(c))
            ++visible;
        // The range's last byte stores its line even without a line end, so a range that stops in
        // mid-line records a level from just the part read so far.
        if (at_eol || i == end - 1) {
            const int level_use = acc.fold_at_else ? level_min : level_current;
            int lev = level_use | (level_next << 16);
            if (visible == 0 && acc.fold_compact)
                lev |= DOFOLD_WHITE;
            if (level_use < level_next)
                lev |= DOFOLD_HEADER;
            // A level equal to the stored one is not written again, unless the store does that
            // filtering itself or there is no level_of to compare with.
            if (acc.store_skips_unchanged || !acc.level_of || lev != acc.level_of(acc.ctx, line)) {
                if (acc.set_level)
                    acc.set_level(acc.ctx, line, lev);
            }
            ++line;
            level_current = level_min = level_next;
            visible = 0;
        }
        style_prev = style_here;
        style_here = i + 1 < end ? (acc.styles ? acc.styles[i + 1 - start] & 31 : style(i + 1)) : style(i + 1);
    }
}

void colourise_do_cased(const char *text, int64_t doc_length, int64_t start, int64_t length, int init_style,
                        const DoLexLists &lists, unsigned char *styles)
{
    colourise_do(text, doc_length, start, length, init_style, lists, true, styles);
}

void colourise_do_nocase(const char *text, int64_t doc_length, int64_t start, int64_t length, int init_style,
                         const DoLexLists &lists, unsigned char *styles)
{
    colourise_do(text, doc_length, start, length, init_style, lists, false, styles);
}

namespace {

const char *const word_list_descriptions[] = {"Primary keywords and identifiers", "functions", "Unused", "Unused",
                                              "unused", nullptr};
const DoLexerModule lexer_modules[] = {
    {31, "do", colourise_do_cased, fold_do, word_list_descriptions, 5},
    {32, "donocase", colourise_do_nocase, fold_do, word_list_descriptions, 5},
};

}  // namespace

// Names compare exactly, case included; a null or unknown name gives null. The result points into
// the static table and must not be freed.
const DoLexerModule *doedit_lexer_module(const char *name)
{
    for (const DoLexerModule &m : lexer_modules)
        if (name && std::strcmp(name, m.name) == 0)
            return &m;
    return nullptr;
}

const DoLexerModule *doedit_lexer_module_by_id(int language)
{
    for (const DoLexerModule &m : lexer_modules)
        if (m.language == language)
            return &m;
    return nullptr;
}
