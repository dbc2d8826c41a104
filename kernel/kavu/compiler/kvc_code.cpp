// Code words, fix-ups, tags and literal pools: see the header.
#include "kernel/kavu/compiler/kvc_code.h"

#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_lexer.h"

// Builds the code of one compilation in a single shared buffer, which kvc_code_reset must clear
// before anything is emitted. A word that is not final when it is appended, such as a tag number
// or a literal's index, is first entered in the fix-up table. kvc_compile has the tags resolved to
// positions first; the literal pools are then appended and the words referring to them patched.
// Once kvc_ctl.failed is set the emitters append nothing, so callers can emit several words and
// test for failure afterwards.
kvc_code_state kvc_code;

namespace {

// Has to pass before the buffer grows: it refuses after an earlier failure, and fails the compile
// when n more words would exceed the capacity.
bool room(size_t n)
{
    if (kvc_ctl.failed) return false;
    if (kvc_code.words.size() + n > kvc_code.capacity) {
        kvc_fail("program too long");
        return false;
    }
    return true;
}

}  // namespace

size_t kvc_code_capacity()
{
    // With mac_cap zero the line is 645200 bytes, giving 161300 + 8000 = 169300 words.
    const uint64_t line = interp.mac_cap ? interp.mac_cap : 129ull * 5000 + 200;
    return static_cast<size_t>(line / 4) + 8000;
}

void kvc_code_reset(size_t capacity)
{
    kvc_code.words.clear();
    // Only the first allocation is held to 65536 words; the limit on the code's length is the
    // capacity that room() tests.
    kvc_code.words.reserve(capacity < 65536 ? capacity : 65536);
    kvc_code.capacity = capacity;
    kvc_code.fixups.clear();
    kvc_code.tags.clear();
    kvc_code.break_tag = kvc_code.continue_tag = KVC_TAG_UNDEFINED;
    kvc_code.doubles.clear();
    kvc_code.strings.clear();
}

int32_t kvc_pos() { return static_cast<int32_t>(kvc_code.words.size()); }

void kvc_emit(int32_t word)
{
    if (room(1)) kvc_code.words.push_back(word);
}

void kvc_insert_words(int32_t at, const std::vector<int32_t> &words)
{
    const auto k = static_cast<int32_t>(words.size());
    if (at < 0 || at > kvc_pos() || !room(words.size())) return;
    kvc_code.words.insert(kvc_code.words.begin() + at, words.begin(), words.end());
    // Fix-ups and defined tags behind the insertion move with their words;
    // resolved positions that pointed behind it are moved too.
    for (kvc_fixup &f : kvc_code.fixups) {
        if (f.pos < at) continue;
        // The words have already moved, so the fix-up's own position must be shifted before the
        // word is read through it.
        f.pos += k;
        if (f.kind == KFX_POSITION && kvc_code.words[static_cast<size_t>(f.pos)] >= at)
            kvc_code.words[static_cast<size_t>(f.pos)] += k;
    }
    // A tag exactly at the insertion point stays, so jumps to it run the inserted words: with two
    // words put in at 10, a tag at 10 keeps its place and one at 11 becomes 13.
    for (kvc_tag &t : kvc_code.tags)
        if (t.pos != KVC_TAG_UNDEFINED && t.pos > at) t.pos += k;
}

void kvc_emit_bytes(const void *bytes, size_t n)
{
    const size_t words = (n + 3) / 4;
    if (!room(words)) return;
    const size_t at = kvc_code.words.size();
    kvc_code.words.resize(at + words, 0);
    std::memcpy(kvc_code.words.data() + at, bytes, n);
}

void kvc_emit_string(const std::string &text)
{
    const int32_t n = kvc_name_words(text.size());
    // Room for the count and the text is tested together, so a count is not left without its text.
    // "abc" takes one word after the count, "abcd" two because of its NUL.
    if (!room(static_cast<size_t>(n) + 1)) return;
    kvc_emit(n);
    kvc_emit_bytes(text.c_str(), text.size() + 1);
    // the NUL and the padding are the zero bytes of the new words
}

// Records the position of the next word, so it must be called immediately before that word is
// emitted.
void kvc_fixup_add(uint8_t kind)
{
    if (kvc_ctl.failed) return;
    if (kvc_code.fixups.size() >= KVC_FIXUP_MAX) {
        kvc_fail("fixup table full");
        return;
    }
    kvc_code.fixups.push_back({kvc_pos(), kind});
}

void kvc_fixup_literal(int32_t index, uint8_t kind)
{
    const int32_t here = kvc_pos();
    for (kvc_fixup &f : kvc_code.fixups) {
        if (f.kind != kind || f.pos >= static_cast<int32_t>(kvc_code.words.size())) continue;
        if (kvc_code.words[f.pos] != index) continue;
        kvc_code.words[f.pos] = here;
        // The word now holds a position; changing the kind keeps a position such as 7 from being
        // taken for literal index 7 later in the pool loop.
        f.kind = KFX_LITERAL;
    }
}

int kvc_tag_new(const char *name)
{
    if (kvc_ctl.failed) return 0;
    if (name && std::strlen(name) >= 8) {
        kvc_fail((std::string(name) + ":  tag name too long").c_str());
        return 0;
    }
    if (kvc_code.tags.size() >= KVC_TAG_MAX) {
        kvc_fail("too many branch points");
        return 0;
    }
    kvc_tag t;
    if (name) t.name = name;
    kvc_code.tags.push_back(t);
    return static_cast<int>(kvc_code.tags.size()) - 1;
}

void kvc_tag_define(int tag)
{
    // After a failure kvc_tag_new returns 0 without creating a tag, so the number may not index
    // the table.
    if (kvc_ctl.failed) return;
    kvc_tag &t = kvc_code.tags[static_cast<size_t>(tag)];
    if (t.pos != KVC_TAG_UNDEFINED) {
        if (!t.name.empty())
            kvc_fail((t.name + ":  tag multiply defined").c_str());
        else
            kvc_fail("system failure:  redefined tag");
        return;
    }
    t.pos = kvc_pos();
}

// Whichever comes first, the goto or the label, creates the tag, which lets jumps go forward as
// well as back.
int kvc_tag_named(const std::string &name)
{
    for (size_t i = 0; i < kvc_code.tags.size(); ++i)
        if (!kvc_code.tags[i].name.empty() && kvc_code.tags[i].name == name) return static_cast<int>(i);
    return kvc_tag_new(name.c_str());
}

int32_t kvc_double_literal(double x)
{
    // Comparing bytes keeps 0.0 and -0.0 as separate literals.
    for (size_t i = 0; i < kvc_code.doubles.size(); ++i)
        if (std::memcmp(&kvc_code.doubles[i], &x, sizeof x) == 0) return static_cast<int32_t>(i);
    if (kvc_code.doubles.size() >= KVC_DOUBLE_MAX) {
        kvc_fail("no room to add more double literals");
        return 0;
    }
    kvc_code.doubles.push_back(x);
    return static_cast<int32_t>(kvc_code.doubles.size()) - 1;
}

int32_t kvc_string_literal(const std::string &text)
{
    for (size_t i = 0; i < kvc_code.strings.size(); ++i)
        if (kvc_code.strings[i] == text) return static_cast<int32_t>(i);
    if (kvc_code.strings.size() >= KVC_STRING_MAX) {
        kvc_fail("too many string literals");
        return 0;
    }
    kvc_code.strings.push_back(text);
    return static_cast<int32_t>(kvc_code.strings.size()) - 1;
}

void kvc_emit_literal_pools()
{
    if (!kvc_code.doubles.empty()) {
        while (kvc_pos() % 2) kvc_emit(OP_NOP);
        kvc_emit(OP_DOUBLE_POOL);
        kvc_emit(static_cast<int32_t>(kvc_code.doubles.size()));
        for (size_t i = 0; i < kvc_code.doubles.size(); ++i) {
            // Patched before the value is appended, so that references point at its first word.
            kvc_fixup_literal(static_cast<int32_t>(i), KFX_DOUBLE);
            kvc_emit_bytes(&kvc_code.doubles[i], 8);
        }
    }
    if (!kvc_code.strings.empty()) {
        kvc_emit(OP_STRING_POOL);
        kvc_emit(static_cast<int32_t>(kvc_code.strings.size()));
        for (size_t i = 0; i < kvc_code.strings.size(); ++i) {
            kvc_fixup_literal(static_cast<int32_t>(i), KFX_STRING);
            kvc_emit_string(kvc_code.strings[i]);
        }
    }
}

bool kvc_resolve_tags()
{
    for (kvc_fixup &f : kvc_code.fixups) {
        if (f.kind != KFX_TAG) continue;
        const kvc_tag &t = kvc_code.tags[static_cast<size_t>(kvc_code.words[f.pos])];
        if (t.pos == KVC_TAG_UNDEFINED) {
            if (!t.name.empty())
                kvc_fail((t.name + " undefined tag").c_str());
            else
                kvc_fail("system error:  UDpaddr");
            return false;
        }
        kvc_code.words[f.pos] = t.pos;
        // As a plain position the word can be shifted by a later kvc_insert_words.
        f.kind = KFX_POSITION;
    }
    return !kvc_ctl.failed;
}

int32_t kvc_op_length(const int32_t *w)
{
    const int32_t op = w[0];
    switch (op) {
    case OP_JUMP: case OP_ARGS_EXACT: case OP_STORE_LOCAL: case OP_STORE_LOCAL_POP: case OP_PUSH_LOCAL:
    case OP_INC_LOCAL: case OP_DEC_LOCAL: case OP_JUMP_COND: case OP_STORE_RANGE: case OP_JUMP_FALSE:
    case OP_PUSH_DOUBLE: case OP_MARK: case OP_PUSH_STRING: case OP_STORE_RANGE_POP: case OP_PUSH_FN:
    case OP_PUSH_IMAG: case OP_LINE: case OP_STORE_SUB2: case OP_STORE_SUB1: case OP_STORE_SUB2_POP:
    case OP_STORE_SUB1_POP: case OP_CALL_PTR: case OP_VERSION: case OP_MEMBER:
        return 2;
    case OP_CALL_USER: case OP_ARGS_RANGE: case OP_CALL_BUILTIN: case OP_MEMBER_LOCAL: case OP_CLASS_CHECK:
        return 3;
    // Word 2 is the name's word count: for a one-letter name it is 1, and the instruction takes 4
    // words.
    case OP_BIND_GLOBAL: case OP_BIND_TYPED: return w[2] + 3;
    case OP_NEW_LOCAL: return w[1] + 2;
    case OP_FIND_FN: return w[4] + 5;
    case OP_MEMBER_LOCAL2: return 4;
    case OP_CLASS_STATIC: return 8;
    case OP_CALL_MEMBER: return 9;
    case OP_CALL_ANCESTOR: return 5;
    case OP_FIND_MEMBER_FN: return w[4] + 6;
    case OP_CALL_VIRTUAL_NAME: return w[1] + 3;
    default: break;
    }
    if (kvc_is_optional_default(op)) return w[2] + 3;
    if (kvc_is_typed_local(op)) return w[1] + 2;
    // An opcode not matched above counts as one word; a new one with operands needs its own case,
    // or code walkers would read its operands as opcodes.
    return 1;
}
