// The Kavu lexer: see the header.
#include "kernel/kavu/compiler/kvc_lexer.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/output/text/disp.h"

// Turns source text held one line at a time into token codes for the compiler. Each read skips
// blanks, cuts a raw token from the line and classifies it, leaving its code, text, number or
// string value in kvc_lex. Comments, lookahead and line continuation are built on that read, and a
// new line comes through the reader callback in kvc_ctl. The first failure is recorded in kvc_ctl,
// after which reads yield KT_EOL, so callers can unwind without checking every step. kvc_lex_reset
// loads a line before reading starts.
kvc_lex_state kvc_lex;

namespace {
// Comments being skipped: their braces do not count.
int in_comment = 0;
}  // namespace
// Held apart from kvc_lex, so a failure raised while peeking survives when kvc_peek_token puts the
// lexer state back.
kvc_lex_control kvc_ctl;

namespace {

constexpr uint8_t LEVEL_ERROR = 3;

// Codes in the table lie above 127, clear of the characters that stand for themselves, except "&&"
// (38) and "||" (124). Those equal the codes of a lone "&" and "|", so only the token's text tells
// the two forms apart.
struct word_row {
    const char *text;
    int code;
};

// Searched in this order; the first row whose text equals the token wins.
const word_row WORDS[] = {
    {"colvector", 222}, {"double", 208}, {"quad", 249}, {"else", 204}, {"external", 220}, {"float", 210},
    {"for", 200}, {"function", 205}, {"global", 214}, {"if", 203}, {"int", 211}, {"short", 250},
    {"long", 209}, {"boolean", 251}, {"matrix", 218}, {"array", 252}, {"transmorphic", 202},
    {"polymorphic", 241}, {"real", 223}, {"return", 206}, {"rowvector", 221}, {"scalar", 219},
    {"string", 212}, {"vector", 201}, {"void", 213}, {"_void", 207}, {"while", 215}, {"break", 224},
    {"continue", 225}, {"do", 226}, {"goto", 227}, {"complex", 228}, {"numeric", 229}, {"pointer", 239},
    {"end", 230}, {"static", 231}, {"byte", 232}, {"local", 233}, {"struct", 234}, {"aggregate", 235},
    {"switch", 236}, {"case", 237}, {"default", 260}, {"class", 238}, {"NULL", 240}, {"VOID", 242},
    {"REALVOID", 243}, {"COMPLEXVOID", 244}, {"STRINGVOID", 245}, {"POINTERVOID", 246}, {"version", 247},
    {"pragma", 248}, {"throw", 253}, {"catch", 254}, {"public", 255}, {"private", 256}, {"protected", 257},
    {"friend", 258}, {"const", 259}, {"new", 261}, {"strL", 283}, {"super", 262}, {"this", 263},
    {"try", 264}, {"delete", 265}, {"enum", 266}, {"inline", 267}, {"namespace", 268}, {"operator", 269},
    {"signed", 270}, {"unsigned", 271}, {"template", 273}, {"typedef", 274}, {"eltypedef", 232},
    {"orgtypedef", 282}, {"typename", 279}, {"union", 275}, {"volatile", 276}, {"explicit", 277},
    {"export", 278}, {"using", 280}, {"virtual", 281}, {"&&", 38}, {"||", 124}, {":=", 140}, {"==", 133},
    {":==", 141}, {":!", 146}, {":~", 146}, {"!=", 134}, {":!=", 147}, {":~=", 147}, {"~=", 134},
    {":>", 142}, {":>=", 143}, {">=", 136}, {":<", 144}, {":<=", 145}, {"<=", 135}, {"++", 137},
    {"--", 138}, {":/", 148}, {":*", 149}, {":+", 150}, {":-", 151}, {"/*", 216}, {"*/", 217},
    {":|", 152}, {":&", 153}, {":^", 154}, {"..", 156}, {"::", 157}, {"[|", 158}, {"|]", 159},
    {"->", 161},
};

// The operator texts the scanner may build.
const char *const OPERATORS[] = {
    "=",  "==", ">",  ">=", "<",  "<=", "!",  "!=", "~",  "~=", "/",  "/*", "*",   "*/",  "+",  "++",
    "-",  "--", ".",  "..", "\\", "::", "&",  "&&", "[",  "[|", "|",  "||", "|]",  "->",  ":",  ":=",
    ":==", ":>", ":>=", ":<", ":<=", ":!", ":!=", ":~", ":~=", ":/", ":*", ":+", ":-", ":|", ":&", ":^",
};

// The word table by text: the code of each text's first row.
const std::unordered_map<std::string, int> &word_map()
{
    static const std::unordered_map<std::string, int> map = [] {
        std::unordered_map<std::string, int> m;
        // emplace keeps an existing entry, so a repeated text would keep its first row's code, as
        // a search from the top would.
        for (const word_row &w : WORDS) m.emplace(w.text, w.code);
        return m;
    }();
    return map;
}

bool is_operator_text(const std::string &t)
{
    static const std::unordered_map<std::string, int> ops = [] {
        std::unordered_map<std::string, int> m;
        for (const char *op : OPERATORS) m.emplace(op, 1);
        return m;
    }();
    return t.size() <= 3 && ops.count(t) != 0;
}

// The delimiter characters, as a table by byte.
struct delimiter_table {
    // The dot is left out on purpose: it may belong to a number such as 1.5, so scan_raw and
    // kvc_next_token decide what it means from its neighbours.
    bool is[256] = {};
    delimiter_table()
    {
        for (const char *p = " \t\"'`@\\~:;,<>/?!|#$%^&*()-+=[]{}"; *p; ++p) is[static_cast<unsigned char>(*p)] = true;
    }
};
const delimiter_table DELIMITERS;

// The cast keeps bytes above 127 from becoming negative indexes where char is signed.
bool is_delimiter(char c) { return DELIMITERS.is[static_cast<unsigned char>(c)]; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Keywords can pass this test too, so classify must look in the word table first.
bool is_name_text(const std::string &t)
{
    if (t.empty()) return false;
    for (char c : t)
        if (is_delimiter(c) || c == '.') return false;
    return name_check(t.c_str(), false) == 0;
}

// A number literal. The hexadecimal form gives its bits exactly, the
// largest doubles of the machine included (a matrix may hold them, as the
// machine constants do); a decimal past the largest double is ".".
bool number_of(const std::string &t, double *out)
{
    if (t.empty()) return false;
    if (num_text_check(t.c_str(), nullptr) == 1) {
        num_from_text(out, t.c_str());
        return true;
    }
    // num_text_to_double_opt returns nonzero when it cannot convert the text, hence the negation.
    return !num_text_to_double_opt(t.c_str(), out, true);
}

// The raw token starting at next (blanks already skipped).
void scan_raw(std::string *t)
{
    const std::string &L = kvc_lex.line;
    size_t &p = kvc_lex.next;
    t->clear();
    if (p >= L.size()) return;
    const char c = L[p];
    if (c == '"' || (c == '`' && p + 1 < L.size() && L[p + 1] == '"')) {
        const size_t start = p;
        if (c == '"') {
            const size_t end = L.find('"', p + 1);
            if (end == std::string::npos) {
                kvc_fail("mismatched quotes");
                p = L.size();
                return;
            }
            // The contents go to kvc_lex.str without their quotes, while the token text becomes a
            // single quote mark. classify relies on that mark to recognise a string.
            kvc_lex.str = L.substr(p + 1, end - p - 1);
            p = end + 1;
        } else {
            // Compound quotes nest, so an inner pair raises the depth and only the matching close
            // ends the string. For `"ab"' at offset 0, q stops at 4, the contents are the 2
            // characters from offset 2, and next becomes 6.
            int depth = 1;
            size_t q = p + 2;
            while (q < L.size()) {
                if (L[q] == '`' && q + 1 < L.size() && L[q + 1] == '"') {
                    ++depth;
                    q += 2;
                } else if (L[q] == '"' && q + 1 < L.size() && L[q + 1] == '\'') {
                    if (--depth == 0) break;
                    q += 2;
                } else {
                    ++q;
                }
            }
            if (depth) {
                kvc_fail("mismatched quotes");
                p = L.size();
                return;
            }
            kvc_lex.str = L.substr(p + 2, q - p - 2);
            p = q + 2;
        }
        *t = "\"";
        (void)start;
        return;
    }
    // An operator grows one character at a time while the longer text is still in OPERATORS. Every
    // prefix of a longer operator must therefore be listed as well: ":==" is reached through ":"
    // and ":=". With "+++", the result is "++" and then "+".
    if (is_delimiter(c) || (c == '.' && p + 1 < L.size() && L[p + 1] == '.')) {
        *t = c;
        ++p;
        while (p < L.size() && t->size() < KVC_TOKEN_MAX && is_operator_text(*t + L[p])) *t += L[p++];
        return;
    }
    // A word or number ends before "..", so that 1..3 is a range.
    while (p < L.size() && !is_delimiter(L[p]) && t->size() < KVC_TOKEN_MAX &&
           !(L[p] == '.' && p + 1 < L.size() && L[p + 1] == '.'))
        *t += L[p++];
}

void skip_blanks()
{
    while (kvc_lex.next < kvc_lex.line.size() && is_blank(kvc_lex.line[kvc_lex.next])) ++kvc_lex.next;
}

// Tokens that can end an operand, as in x[1].a or f(x).a, and so may have a member selected from
// them.
bool prev_takes_member(int code)
{
    return code == ']' || code == ')' || code == KT_NAME || code == KW_THIS || code == KW_SUPER;
}

// The order of the tests matters: keywords and operators first, then names, single characters,
// numbers, imaginary numbers, and finally exponents cut at their sign. Text that fits none of
// these is KT_WORD.
int classify()
{
    std::string &t = kvc_lex.text;
    if (t.empty()) return KT_EOL;
    if (t[0] == '"') return KT_STRING;
    const auto found = word_map().find(t);
    // Inside a member function the KW_THIS word is not taken as a keyword and goes on to the tests
    // below.
    if (found != word_map().end() && !(found->second == KW_THIS && kvc_ctl.member_fn)) return found->second;
    if (is_name_text(t)) return KT_NAME;
    // A character's code is its own only below 128: a lone byte above is
    // no character, and its value would read as an operator's or a
    // keyword's code (0x85 as ==, 0xCB as if).
    const auto first = static_cast<unsigned char>(t[0]);
    // A lone dot or digit is held back here so that number_of can judge it.
    if (t.size() == 1 && first < 0x80 && t[0] != '.' && !(t[0] >= '0' && t[0] <= '9')) return first;
    double x;
    if (number_of(t, &x)) {
        kvc_lex.number = x;
        return KT_NUMBER;
    }
    // For "2i" the trailing i is dropped, 2 is stored and the code is KT_IMAG.
    if (t.size() > 1 && t.back() == 'i' && t != ".i" && number_of(t.substr(0, t.size() - 1), &x)) {
        kvc_lex.number = x;
        return KT_IMAG;
    }
    // An exponent split at its sign: "1e" "+" "5".
    const char last = t.back();
    if (std::strchr("DEXdex", last)) {
        // The sign is a delimiter, so "1e+5" arrives as "1e". The next pieces are scanned and
        // joined on trial; if the result is no number, next returns to this position and they are
        // read again as separate tokens.
        const size_t save = kvc_lex.next;
        std::string joined = t, part;
        scan_raw(&part);
        if (part == "+" || part == "-") {
            joined += part;
            scan_raw(&part);
        }
        joined += part;
        if (joined.size() < KVC_TOKEN_MAX) {
            if (number_of(joined, &x)) {
                t = joined;
                kvc_lex.number = x;
                return KT_NUMBER;
            }
            if (joined.size() > 1 && joined.back() == 'i' && number_of(joined.substr(0, joined.size() - 1), &x)) {
                t = joined;
                kvc_lex.number = x;
                return KT_IMAG;
            }
        }
        kvc_lex.next = save;
    }
    return KT_WORD;
}

}  // namespace

// Only the first failure is shown. Later calls return at once, so follow-on errors stay silent.
void kvc_fail(const char *message)
{
    if (kvc_ctl.failed) return;
    disp_text_at(LEVEL_ERROR, std::string(message) + "\n");
    kvc_ctl.failed = 3000;
}

// Like kvc_fail, but also sets input_failed, so a caller can tell input that ran out from an error
// in the text itself.
void kvc_input_fail(int code)
{
    if (kvc_ctl.failed) return;
    disp_text_at(LEVEL_ERROR, "\n");
    if (code == 612)
        err_report(612);
    else
        disp_text_at(LEVEL_ERROR, "unexpected end of line\n");
    kvc_ctl.failed = code;
    kvc_ctl.input_failed = code;
}

// Returns 0 for text outside the table, which includes single-character operators such as "+".
int kvc_word_code(const char *text)
{
    const auto found = word_map().find(text);
    return found == word_map().end() ? 0 : found->second;
}

// Leaves the brace count, lines_read and everything in kvc_ctl as they were; a caller starting
// afresh must deal with those itself.
void kvc_lex_reset(const std::string &line)
{
    kvc_lex.line = line;
    kvc_lex.next = 0;
    kvc_lex.tok_start = 0;
    kvc_lex.text.clear();
    kvc_lex.code = kvc_lex.prev1 = kvc_lex.prev2 = KT_EOL;
}

int kvc_next_token()
{
    kvc_lex.prev2 = kvc_lex.prev1;
    // prev1 now holds the token just before the one being read, which the member test below needs.
    kvc_lex.prev1 = kvc_lex.code;
    if (kvc_ctl.failed) {
        kvc_lex.text.clear();
        return kvc_lex.code = KT_EOL;
    }
    const std::string &L = kvc_lex.line;
    size_t &p = kvc_lex.next;
    // Tested before blanks are skipped, so the dot must touch the operand: "a.b" selects a member,
    // while "a .5" is a name and then a number. A double dot is left for the range operator.
    if (prev_takes_member(kvc_lex.prev1) && p < L.size() && L[p] == '.' && !(p + 1 < L.size() && L[p + 1] == '.')) {
        kvc_lex.tok_start = p++;
        kvc_lex.text = ".";
        return kvc_lex.code = KT_MEMBER;
    }
    skip_blanks();
    kvc_lex.tok_start = p;
    scan_raw(&kvc_lex.text);
    if (kvc_ctl.failed) {
        kvc_lex.text.clear();
        return kvc_lex.code = KT_EOL;
    }
    std::string &t = kvc_lex.text;
    if (t.size() > 1 && t[0] != '"' && t[0] != '.') {
        const size_t dot = t.find('.');
        if (dot != std::string::npos && dot > 0 && is_name_text(t.substr(0, dot))) {
            // The scan took "s.x" as one word. Since "s" is a name, next moves back to the dot and
            // the text is cut to "s"; the following call then returns KT_MEMBER, and the one after
            // it "x".
            p = kvc_lex.tok_start + dot;
            t.resize(dot);
        }
    }
    kvc_lex.code = classify();
    if (!in_comment) {
        if (kvc_lex.code == '{') ++kvc_lex.braces;
        if (kvc_lex.code == '}') --kvc_lex.braces;
    }
    return kvc_lex.code;
}

// The usual way forward: as kvc_next_token, but comments are passed over.
int kvc_advance()
{
    int c = kvc_next_token();
    if (c == KT_COMMENT_OPEN) c = kvc_skip_comment();
    return c;
}

namespace {

bool read_continuation()
{
    // Where continuation is not allowed, the end of the line is itself the error; otherwise a
    // reader that is absent or gives no line fails with 612.
    if (!kvc_ctl.continuation) {
        kvc_input_fail(3000);
        return false;
    }
    std::string line;
    if (!kvc_ctl.reader || !kvc_ctl.reader("> ", &line)) {
        kvc_input_fail(612);
        return false;
    }
    ++kvc_lex.lines_read;
    // The old line is replaced, so offsets such as tok_start no longer refer to it until the next
    // token is read.
    kvc_lex.line = line;
    kvc_lex.next = 0;
    return true;
}

// Consumes a comment through its matching "*/" (the "/*" already read),
// counting the comments nested in it: a loop, since a file may nest them
// deeper than any stack holds.
void comment_body()
{
    ++in_comment;
    // The destructor lowers in_comment on every way out, failures included; otherwise later braces
    // would go uncounted.
    struct leave {
        ~leave() { --in_comment; }
    } on_return;
    int64_t depth = 1;
    while (depth > 0) {
        const int c = kvc_next_token();
        if (kvc_ctl.failed) return;
        if (c == KT_EOL) {
            if (!read_continuation()) return;
        } else if (c == KT_COMMENT_OPEN) {
            ++depth;
        } else if (c == KT_COMMENT_CLOSE) {
            --depth;
        }
    }
}

}  // namespace

int kvc_skip_comment()
{
    for (;;) {
        comment_body();
        if (kvc_ctl.failed) return KT_EOL;
        const int c = kvc_next_token();
        if (c != KT_COMMENT_OPEN) return c;
    }
}

int kvc_peek_token()
{
    if (interp_poll_break()) {
        kvc_fail("--Break--");
        return KT_EOL;
    }
    // The whole state is copied because reading also changes the history, the brace count and the
    // number. Without this a peeked "{" would be counted twice. The peek stays on the current line
    // and may return KT_COMMENT_OPEN.
    const kvc_lex_state saved = kvc_lex;
    const int c = kvc_next_token();
    kvc_lex = saved;
    return c;
}

// Reads lines until one supplies a token, so blank lines and lines holding only comments are
// passed over. Does nothing if the current token is not KT_EOL.
void kvc_need_line()
{
    while (!kvc_ctl.failed && kvc_lex.code == KT_EOL) {
        if (interp_poll_break()) {
            kvc_fail("--Break--");
            return;
        }
        if (!read_continuation()) return;
        kvc_lex.code = KT_EOL;
        int c = kvc_next_token();
        if (c == KT_COMMENT_OPEN) c = kvc_skip_comment();
        // Within a block, an "end" found while more input is needed counts as the input stopping
        // early.
        if (kvc_ctl.in_block && c == KW_END) {
            kvc_input_fail(3000);
            return;
        }
    }
}

std::string kvc_token_words(int code)
{
    switch (code) {
    case KT_EOL: return "nothing";
    case KT_WORD:
    case KT_ANY: return "almost anything else";
    case KT_NUMBER: return "number";
    case KT_NAME: return "name";
    case KT_STRING: return "quoted string";
    default: break;
    }
    // Where several texts share a code, the first row names it: 134 is shown as '!=' even if "~="
    // was typed. A code not in the table is taken to be a character's own.
    for (const word_row &w : WORDS)
        if (w.code == code) return std::string("'") + w.text + "'";
    return std::string("'") + static_cast<char>(code) + "'";
}

// Checks the current token without moving past it, so the caller advances. A ';' also satisfies
// KT_EOL.
bool kvc_expect(int code)
{
    if (kvc_ctl.failed) return false;
    const int c = kvc_lex.code;
    if (c == code || (code == KT_EOL && c == ';')) return true;
    std::string found = c == KT_EOL ? "nothing" : "'" + kvc_lex.text + "'";
    // A string token's text is only a quote mark, so the message takes its contents from str.
    if (c == KT_STRING) found = "'\"" + kvc_lex.str + "\"'";
    kvc_fail((found + " found where " + kvc_token_words(code) + " expected").c_str());
    return false;
}
