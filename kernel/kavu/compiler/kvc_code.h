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

#include "kernel/kavu/compiler/kvc_opcodes.h"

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
