// The code words of compiled Kavu functions and statements: the emitters
// that append words, names and literal references to the code buffer, the
// fix-up table of positions that assembly resolves, the branch tags, the
// double and string literal pools, and the instruction lengths that code
// walkers use.
//
// Layout of a statement's code: word 0 the compiler stamp 1510, word 1 the
// version x 100 (at least 900), words 2-3 the jump to the prologue, the
// body from word 4, opcode 30, the prologue, the jump back to word 4, then
// the pools (opcode 82 fillers to an even position, 38 with the doubles;
// 39 with the strings).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t KVC_STAMP = 1510;
constexpr int KVC_FIXUP_MAX = 10000;
constexpr int KVC_TAG_MAX = 500;
constexpr int KVC_DOUBLE_MAX = 2000;
constexpr int KVC_STRING_MAX = 499;
constexpr int32_t KVC_TAG_UNDEFINED = -16000;

enum kvc_fixup_kind : uint8_t {
    KFX_POSITION = 1,
    KFX_DOUBLE = 2,
    KFX_STRING = 3,
    KFX_TAG = 4,
    KFX_LITERAL = 5,
};

// Opcodes the compiler emits by name.
enum kvc_opcode : int32_t {
    OP_JUMP = 1, OP_POP = 2, OP_RETURN = 3, OP_ARGS_EXACT = 4, OP_STORE_LOCAL = 5, OP_STORE_LOCAL_POP = 6,
    OP_PUSH_LOCAL = 7, OP_INC_LOCAL = 8, OP_DEC_LOCAL = 9, OP_JUMP_COND = 10, OP_ARG_CHECK = 11,
    OP_SCALAR = 12, OP_AND = 13, OP_EQ = 14, OP_GE = 15, OP_LE = 16, OP_GT = 17, OP_LT = 18, OP_NE = 19,
    OP_NOT = 20, OP_MUL = 21, OP_RANGE_SUB = 22, OP_POW_MATRIX = 23, OP_STORE_RANGE = 24, OP_CALL_USER = 25,
    OP_IS_ROW = 26, OP_IS_COL = 27, OP_JUMP_FALSE = 28, OP_IS_VECTOR = 29, OP_END = 30, OP_PUSH_DOUBLE = 31,
    OP_ADD = 32, OP_MARK = 33, OP_BIND_GLOBAL = 34, OP_ARGS_RANGE = 35, OP_SUB = 36, OP_NEW_LOCAL = 37,
    OP_DOUBLE_POOL = 38, OP_STRING_POOL = 39, OP_PUSH_STRING = 40, OP_DISPLAY = 41, OP_PUSH_EMPTY = 42,
    OP_OR = 43, OP_STORE_RANGE_POP = 44, OP_CALL_BUILTIN = 55, OP_ARG_FN_CHECK = 56, OP_PUSH_FN = 57,
    OP_ROWJOIN = 58, OP_COR = 59, OP_CAND = 60, OP_CSUB = 61, OP_CMUL = 62, OP_CDIV = 63, OP_CEQ = 64,
    OP_CGE = 65, OP_CLE = 66, OP_CLT = 67, OP_CGT = 68, OP_CNE = 69, OP_CADD = 70, OP_NEG = 71,
    OP_TRANSPOSE = 72, OP_DIV = 73, OP_COLJOIN = 74, OP_IS_REAL = 75, OP_IS_STRING = 76, OP_CPOW_ELEMENT = 77,
    OP_DUP = 78, OP_PUSH_ZERO = 79, OP_PUSH_ONE = 80, OP_PUSH_MISSING = 81, OP_NOP = 82, OP_IS_COMPLEX = 83,
    OP_PUSH_IMAG = 84, OP_IS_NUMERIC = 85, OP_KRON = 86, OP_DOTDOT = 87, OP_COLONCOLON = 88, OP_LINE = 89,
    OP_IS_VOID = 90, OP_SUB2 = 91, OP_STORE_SUB2 = 92, OP_SUB1 = 93, OP_STORE_SUB1 = 94,
    OP_STORE_SUB2_POP = 95, OP_STORE_SUB1_POP = 96, OP_DEREF = 112, OP_ADDRESS = 113, OP_PUSH_NULL = 114,
    OP_STORE_SUB1_AT = 115, OP_STORE_SUB2_AT = 116, OP_STORE_RANGE_AT = 117, OP_STORE_AT = 118,
    OP_CALL_PTR = 119, OP_BIND_TYPED = 120, OP_VERSION = 121, OP_FIND_FN = 138, OP_MEMBER = 140,
    OP_PRE_INC_AT = 150, OP_PRE_DEC_AT = 151, OP_POST_INC_AT = 152, OP_POST_DEC_AT = 153,
    OP_PTR_CAST = 154, OP_CLASSDEF = 155, OP_FIND_MEMBER_FN = 166,
};

struct kvc_fixup {
    int32_t pos;
    uint8_t kind;
};

struct kvc_tag {
    int32_t pos = KVC_TAG_UNDEFINED;
    std::string name;  // empty for the compiler's own tags
};

// The code being built and its tables; reset for every compilation.
struct kvc_code_state {
    std::vector<int32_t> words;
    size_t capacity = 0;
    std::vector<kvc_fixup> fixups;
    std::vector<kvc_tag> tags;
    int break_tag = KVC_TAG_UNDEFINED, continue_tag = KVC_TAG_UNDEFINED;
    std::vector<double> doubles;
    std::vector<std::string> strings;
};
extern kvc_code_state kvc_code;

// The capacity of the code buffer in words for the current settings.
size_t kvc_code_capacity();
void kvc_code_reset(size_t capacity);

int32_t kvc_pos();
void kvc_emit(int32_t word);
void kvc_emit_bytes(const void *bytes, size_t n);
// Inserts words at position at (code emitted after it moves along with its
// fix-ups); for an instruction that must run before code already emitted.
void kvc_insert_words(int32_t at, const std::vector<int32_t> &words);
void kvc_emit_string(const std::string &text);
void kvc_fixup_add(uint8_t kind);
void kvc_fixup_literal(int32_t index, uint8_t kind);
int kvc_tag_new(const char *name);
void kvc_tag_define(int tag);
// The tag of that name, created undefined when new.
int kvc_tag_named(const std::string &name);
int32_t kvc_double_literal(double x);
int32_t kvc_string_literal(const std::string &text);
// Appends the literal pools and resolves their fix-ups.
void kvc_emit_literal_pools();
// Resolves tag fix-ups to positions; false after a failure message.
bool kvc_resolve_tags();
// Number of words of the instruction at code[0].
int32_t kvc_op_length(const int32_t *code);
// The word count of a stored name or string of that text.
inline int32_t kvc_name_words(size_t len) { return static_cast<int32_t>((len + 1 + 3) / 4); }
