// The Kavu lexer: turns source lines into tokens for the compiler. The first
// line of a statement is given by the driver; continuation lines are asked
// for through the line reader when a statement is incomplete. The whole
// state is one global record so that the compiler can save and restore it
// for lookahead.
//
// Failures do not jump: the first failure prints its message and records
// its code (kvc_fail); afterwards every token reads as the end of the line,
// so the compiler's loops run out at once and the entry routine returns the
// recorded code.
#pragma once
#include <cstdint>
#include <string>

// Token codes other than single characters.
enum : int {
    KT_EOL = 10,
    KT_WORD = 129,       // any other word
    KT_NUMBER = 130,
    KT_NAME = 131,
    KT_STRING = 132,
    KT_EQ = 133,         // ==
    KT_NE = 134,         // != ~=
    KT_LE = 135,
    KT_GE = 136,
    KT_INC = 137,        // ++
    KT_DEC = 138,        // --
    KT_ANY = 139,        // "almost anything else" in messages
    KT_COLONEQ = 140,    // :=
    KT_CEQ = 141,        // :==
    KT_CGT = 142,
    KT_CGE = 143,
    KT_CLT = 144,
    KT_CLE = 145,
    KT_CNOT = 146,       // :! :~
    KT_CNE = 147,        // :!= :~=
    KT_CDIV = 148,
    KT_CMUL = 149,
    KT_CADD = 150,
    KT_CSUB = 151,
    KT_COR = 152,
    KT_CAND = 153,
    KT_CPOW = 154,
    KT_IMAG = 155,
    KT_DOTDOT = 156,
    KT_COLONCOLON = 157,
    KT_LRANGE = 158,     // [|
    KT_RRANGE = 159,     // |]
    KT_MEMBER = 160,
    KT_ARROW = 161,
    KT_COMMENT_OPEN = 216,
    KT_COMMENT_CLOSE = 217,
    // keywords
    KW_FOR = 200, KW_VECTOR = 201, KW_TRANSMORPHIC = 202, KW_IF = 203, KW_ELSE = 204, KW_FUNCTION = 205,
    KW_RETURN = 206, KW__VOID = 207, KW_DOUBLE = 208, KW_LONG = 209, KW_FLOAT = 210, KW_INT = 211,
    KW_STRING = 212, KW_VOID = 213, KW_GLOBAL = 214, KW_WHILE = 215, KW_MATRIX = 218, KW_SCALAR = 219,
    KW_EXTERNAL = 220, KW_ROWVECTOR = 221, KW_COLVECTOR = 222, KW_REAL = 223, KW_BREAK = 224,
    KW_CONTINUE = 225, KW_DO = 226, KW_GOTO = 227, KW_COMPLEX = 228, KW_NUMERIC = 229, KW_END = 230,
    KW_STATIC = 231, KW_BYTE = 232, KW_LOCAL = 233, KW_STRUCT = 234, KW_AGGREGATE = 235, KW_SWITCH = 236,
    KW_CASE = 237, KW_CLASS = 238, KW_POINTER = 239, KW_NULL = 240, KW_POLYMORPHIC = 241, KW_VOIDV = 242,
    KW_REALVOID = 243, KW_COMPLEXVOID = 244, KW_STRINGVOID = 245, KW_POINTERVOID = 246, KW_VERSION = 247,
    KW_PRAGMA = 248, KW_QUAD = 249, KW_SHORT = 250, KW_BOOLEAN = 251, KW_ARRAY = 252, KW_THROW = 253,
    KW_CATCH = 254, KW_PUBLIC = 255, KW_PRIVATE = 256, KW_PROTECTED = 257, KW_FRIEND = 258, KW_CONST = 259,
    KW_DEFAULT = 260, KW_NEW = 261, KW_SUPER = 262, KW_THIS = 263, KW_TRY = 264, KW_DELETE = 265,
    KW_ENUM = 266, KW_INLINE = 267, KW_NAMESPACE = 268, KW_OPERATOR = 269, KW_SIGNED = 270,
    KW_UNSIGNED = 271, KW_TEMPLATE = 273, KW_TYPEDEF = 274, KW_UNION = 275, KW_VOLATILE = 276,
    KW_EXPLICIT = 277, KW_EXPORT = 278, KW_TYPENAME = 279, KW_USING = 280, KW_VIRTUAL = 281,
    KW_ORGTYPEDEF = 282, KW_STRL = 283,
};

constexpr int KVC_TOKEN_MAX = 130;

// Reads the next input line with the given prompt; false when none can be
// read. Set by the statement driver.
using kvc_line_reader = bool (*)(const char *prompt, std::string *line);

struct kvc_lex_state {
    std::string line;          // the line being scanned
    size_t next = 0;           // next unread character
    size_t tok_start = 0;      // start of the current token, for messages
    int code = KT_EOL;
    int prev1 = KT_EOL, prev2 = KT_EOL;
    std::string text;          // current token text (at most 130 bytes)
    double number = 0;         // value of the last number token
    std::string str;           // text of the last string token
    int32_t lines_read = 0;    // source line counter
    int32_t braces = 0;        // { less } scanned outside comments since the compilation began
};
extern kvc_lex_state kvc_lex;

// Switches and the failure register shared with the compiler and driver.
struct kvc_lex_control {
    bool continuation = false;  // continuation lines may be read
    bool in_block = false;      // inside a Kavu-mode block: a continuation line beginning with end fails
    bool member_fn = false;     // compiling a class member function: this is a name
    kvc_line_reader reader = nullptr;
    int failed = 0;             // first failure code of the compilation (0 none)
    int input_failed = 0;       // the failure ended input (the driver's path): 3000 or 612
    bool block_ended = false;   // the rest of a line read ahead was the block's end
};
extern kvc_lex_control kvc_ctl;

// Starts scanning a new line (the token codes read end of line).
void kvc_lex_reset(const std::string &line);
int kvc_next_token();
// The next token, with a comment skipped.
int kvc_advance();
// True when the current token has the code (a ';' is accepted for end of
// line); otherwise prints the found-where-expected message and fails.
bool kvc_expect(int code);
int kvc_peek_token();
// Reads continuation lines while the current token is the end of the line.
void kvc_need_line();
int kvc_skip_comment();
// Prints the message in the error style and records code 3000 as the
// compilation's failure (only the first failure prints).
void kvc_fail(const char *message);
// The same for failures that end the input: code 3000 or 612.
void kvc_input_fail(int code);
// The words that name a token code in messages.
std::string kvc_token_words(int code);
// The keyword or operator code of a text, 0 when none.
int kvc_word_code(const char *text);
