// The container of compiled Kavu functions: see the header.
#include "kernel/kavu/compiler/klib_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kernel/kavu/compiler/kvc_class.h"
#include "kernel/kavu/compiler/kvc_opcodes.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/files/file_open.h"
#include "platform/fs.h"

namespace {

// Stores compiled functions in a library file, each as two records: one in this machine's byte
// order and one byte-reversed. A header of fixed size for its capacity holds the two offset tables
// and the name tables; klib_open loads it into a klib_dir, klib_add_member appends both records at
// the end of the file and then rewrites the header in place. Reversal and checking both step
// through the code by instruction shape, so shape_of has to agree with the real layout for either
// to work. Code read from a file is accepted by klib_code_walk_ok after its lengths, references,
// frame slots and stack depth have been proved consistent. The return conventions differ: the
// reversal functions and klib_read_member return true on failure, the checks return true on
// success.
constexpr uint8_t LEVEL_ERROR = 3;
// Compared and written as single bytes, so the mark reads the same in a file of either byte order.
const unsigned char MAGIC[4] = {0x81, 0x92, 0xA7, 0xB9};

void error(const std::string &s) { disp_text_at(LEVEL_ERROR, s); }

uint32_t swap32(uint32_t x) { return __builtin_bswap32(x); }
uint16_t swap16(uint16_t x) { return __builtin_bswap16(x); }

// The round trip through unsigned keeps negative words intact, as the swap is a pure move of
// bytes.
void swap_word(int32_t *w) { *w = static_cast<int32_t>(swap32(static_cast<uint32_t>(*w))); }

// Reverses all eight bytes as one unit, so the two words also change places: 01 02 03 04 05 06 07
// 08 becomes 08 07 06 05 04 03 02 01. Two calls of swap_word would leave the halves in the wrong
// order. The copies through memcpy are needed because a pooled double may start at an odd word,
// which is not aligned for eight bytes.
void swap_double(int32_t *w)
{
    uint64_t x;
    std::memcpy(&x, w, 8);
    x = __builtin_bswap64(x);
    std::memcpy(w, &x, 8);
}

// Break ends a read as a failing one does.
bool read_exact(int fd, void *buf, size_t n)
{
    auto *p = static_cast<char *>(buf);
    while (n > 0) {
        // A read may deliver fewer bytes than asked, so the loop goes on from where the last one
        // stopped.
        const long k = plat_read_stoppable(fd, p, n, win_break_now);
        // End of file before n bytes counts as failure too, so a shortened file is never taken for
        // a full one. The buffer may then be partly filled.
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// Returns true when all n bytes went out. A short write is continued, and a result of zero or less
// gives up, leaving the bytes already written in the file.
bool write_exact(int fd, const void *buf, size_t n)
{
    const auto *p = static_cast<const char *>(buf);
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// The shape of an instruction for the reversal and the walk: cache words,
// operands before a name, whether a name (count and text words) follows,
// operands after it. OP_DOUBLE_POOL and OP_STRING_POOL head the literal pools.
struct op_shape {
    // Cache words come straight after the opcode and hold lookup results, not program text. They
    // are cleared before a function is written and are skipped by the reversal.
    int cache = 0, pre = 0;
    bool text = false;
    int post = 0;
    // False for an opcode that is not listed. Its length is then unknown, so a walk cannot step
    // past it and has to stop.
    bool valid = true;
};

// Gives the layout from which the length of an instruction follows: 1 + cache + pre, then 1 + m
// when a name of m words is present, then post. A listed opcode without a case here has no
// operands and is one word long.
op_shape shape_of(int32_t op)
{
    op_shape s;
    switch (op) {
    case OP_JUMP: case OP_ARGS_EXACT: case OP_STORE_LOCAL: case OP_STORE_LOCAL_POP: case OP_PUSH_LOCAL:
    case OP_INC_LOCAL: case OP_DEC_LOCAL: case OP_JUMP_COND: case OP_STORE_RANGE: case OP_JUMP_FALSE:
    case OP_PUSH_DOUBLE: case OP_MARK:
    case OP_PUSH_STRING: case OP_STORE_RANGE_POP: case OP_PUSH_FN: case OP_PUSH_IMAG: case OP_LINE:
    case OP_STORE_SUB2: case OP_STORE_SUB1: case OP_STORE_SUB2_POP: case OP_STORE_SUB1_POP: case OP_CALL_PTR:
    case OP_VERSION:
    case OP_MEMBER:
        s.pre = 1;
        return s;
    case OP_CALL_USER: case OP_ARGS_RANGE: case OP_CALL_BUILTIN: case OP_MEMBER_LOCAL: case OP_CLASS_CHECK:
        s.pre = 2; return s;
    case OP_MEMBER_LOCAL2: s.pre = 3; return s;
    case OP_CALL_ANCESTOR: s.pre = 4; return s;
    case OP_BIND_GLOBAL: case OP_BIND_TYPED: s.pre = 1; s.text = true; return s;
    // With a name of two words this takes 1 + 3 + 1 + 2 = 7 words: opcode, cache, count, text.
    case OP_FIND_FN: s.cache = 3; s.text = true; return s;
    case OP_CLASS_STATIC: s.cache = 3; s.pre = 4; return s;
    case OP_CALL_MEMBER: s.cache = 3; s.pre = 5; return s;
    // The operand after the name has no fixed distance from the opcode; post_operand works it out
    // from the count.
    case OP_FIND_MEMBER_FN: s.cache = 3; s.text = true; s.post = 1; return s;
    case OP_CALL_VIRTUAL_NAME: s.text = true; s.post = 1; return s;
    default: break;
    }
    // These opcodes come in families that a predicate recognises, so they are tested here and not
    // listed as cases. The test for unlisted opcodes has to come last.
    if (kvc_is_optional_default(op)) {
        s.pre = 1;
        s.text = true;
    } else if (op == OP_NEW_LOCAL || kvc_is_typed_local(op)) {
        s.text = true;
    } else if (!kvc_opcode_listed(op)) {
        s.valid = false;
    }
    return s;
}

// True when the m words at p hold a NUL-terminated text.
bool text_ok(const int32_t *code, int64_t words, int64_t p, int64_t m)
{
    // The range is checked before memchr touches the words, as m comes from the file. Arithmetic
    // in 64 bits keeps p + m from overflowing for a 32-bit count.
    if (m < 1 || p < 0 || p + m > words) return false;
    return std::memchr(code + p, 0, static_cast<size_t>(m) * 4) != nullptr;
}

// One instruction walk over function code from word 2, in the machine's
// order: the visitor sees each instruction's start and shape (the pool heads
// get their pools walked). False when the code leaves its words.
struct walk_out {
    // Word positions in the form the operands use: the opcode of an instruction, the first word of
    // a double, and the count word of a string, not its text. Pool heads are not entered in
    // starts, so a jump to a pool is refused later.
    std::set<int64_t> starts, doubles, strings;
    int32_t last_op = 0;
};

// Fills out as it goes, so after a false result its sets are incomplete. bad_op may be null; it is
// set just for an unknown opcode, not for code that runs past its end.
bool walk_function(const int32_t *code, int64_t words, walk_out *out, int32_t *bad_op)
{
    int64_t p = 2;
    while (p < words) {
        const int32_t op = code[p];
        if (op == OP_DOUBLE_POOL) {
            if (p + 2 > words) return false;
            const int64_t m = code[p + 1];
            // A pool of m doubles takes 2 + 2m words. With m = 2 at word 20 the doubles are at 22
            // and 24, and the walk goes on at 26.
            if (m < 0 || p + 2 + 2 * m > words) return false;
            for (int64_t i = 0; i < m; ++i) out->doubles.insert(p + 2 + 2 * i);
            p += 2 + 2 * m;
            continue;
        }
        if (op == OP_STRING_POOL) {
            if (p + 2 > words) return false;
            const int64_t k = code[p + 1];
            if (k < 0) return false;
            int64_t q = p + 2;
            // Strings have different lengths, so each one is reached by way of the count of the
            // one before it.
            for (int64_t i = 0; i < k; ++i) {
                if (q >= words) return false;
                const int64_t m = code[q];
                if (!text_ok(code, words, q + 1, m)) return false;
                out->strings.insert(q);
                q += 1 + m;
            }
            p = q;
            continue;
        }
        const op_shape s = shape_of(op);
        if (!s.valid) {
            if (bad_op) *bad_op = op;
            return false;
        }
        out->starts.insert(p);
        // Steps over the opcode, the cache and the leading operands. For an instruction with a
        // name, q is now at its count word, which must itself lie inside the code before it is
        // read.
        int64_t q = p + 1 + s.cache + s.pre;
        if (q > words) return false;
        if (s.text) {
            if (q >= words) return false;
            const int64_t m = code[q];
            if (!text_ok(code, words, q + 1, m)) return false;
            q += 1 + m;
        }
        q += s.post;
        // Checked again because the operands after the name may lie beyond the end even when the
        // name fits.
        if (q > words) return false;
        out->last_op = op;
        p = q;
    }
    // The checks above keep p from passing words, so this is false just for code shorter than two
    // words.
    return p == words;
}

// Reverses a whole function's code, read in the machine's order.
bool reverse_function(int32_t *code, int64_t words)
{
    // True means failure from here on. A failure may leave the words partly reversed, so the
    // caller must work on a copy it can throw away.
    if (words < 2) return true;
    swap_word(&code[0]);
    swap_word(&code[1]);
    int64_t p = 2;
    while (p < words) {
        // Opcodes and counts are read in native order and swapped afterwards. Swapping first would
        // make the walk take a reversed number for a length.
        const int32_t op = code[p];
        if (op == OP_DOUBLE_POOL) {
            if (p + 2 > words) return true;
            const int64_t m = code[p + 1];
            if (m < 0 || p + 2 + 2 * m > words) return true;
            swap_word(&code[p]);
            swap_word(&code[p + 1]);
            // The doubles are swapped as eight-byte units, unlike the head and the count, which
            // are single words.
            for (int64_t i = 0; i < m; ++i) swap_double(&code[p + 2 + 2 * i]);
            p += 2 + 2 * m;
            continue;
        }
        if (op == OP_STRING_POOL) {
            if (p + 2 > words) return true;
            const int64_t k = code[p + 1];
            if (k < 0) return true;
            swap_word(&code[p]);
            swap_word(&code[p + 1]);
            int64_t q = p + 2;
            for (int64_t i = 0; i < k; ++i) {
                if (q >= words) return true;
                const int64_t m = code[q];
                if (m < 0 || q + 1 + m > words) return true;
                // Just the count is swapped. The text is a run of bytes and has the same order on
                // either kind of machine.
                swap_word(&code[q]);
                q += 1 + m;
            }
            p = q;
            continue;
        }
        const op_shape s = shape_of(op);
        if (!s.valid) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "revpgm: invalid opcode %d\n", op);
            error(buf);
            return true;
        }
        int64_t q = p + 1 + s.cache + s.pre;
        if (q > words) return true;
        swap_word(&code[p]);
        // Starts behind the cache words, which stay as they are. klib_add_member has cleared them
        // to zero for function code, and zero reads the same in both orders.
        for (int64_t i = p + 1 + s.cache; i < q; ++i) swap_word(&code[i]);
        if (s.text) {
            if (q >= words) return true;
            const int64_t m = code[q];
            if (m < 0 || q + 1 + m > words) return true;
            swap_word(&code[q]);
            q += 1 + m;
        }
        if (q + s.post > words) return true;
        // The name between the leading and the trailing operands is left alone, so the trailing
        // ones need a loop of their own.
        for (int64_t i = q; i < q + s.post; ++i) swap_word(&code[i]);
        p = q + s.post;
    }
    return false;
}

// Header words of class-definition code (see kvc_class.h).
bool classdef_walk_ok(const int32_t *w, int64_t words)
{
    // The shortest definition is the header and the closing record. This test also makes the
    // header words read further down lie inside the code.
    if (words < KCD_HEADER + 1 || w[KCD_MARKER] != KVC_CLASSDEF_MARKER) return false;
    // Start positions by record kind, 0 to 5. References are checked against these sets after the
    // walk, because a record may name one that comes later.
    std::set<int64_t> starts[6];
    std::set<int64_t> texts;
    int64_t p = KCD_HEADER;
    bool ended = false;
    while (p < words) {
        const int32_t kind = w[p];
        int64_t len;
        switch (kind) {
        case 0: len = 5; break;
        case 1: len = 7; break;
        case 2: case 3: len = 9; break;
        case 4: len = 6; break;
        case 5:
            if (p + 2 > words) return false;
            // Kind word, count word and the text: a count of 3 gives 5 words. References to a name
            // point at the text, two words in, and that is the position kept in texts. text_ok
            // refuses a count below one, so len cannot shrink the step.
            len = 2 + static_cast<int64_t>(w[p + 1]);
            if (!text_ok(w, words, p + 2, w[p + 1])) return false;
            texts.insert(p + 2);
            break;
        case 30: len = 1; ended = true; break;
        default: return false;
        }
        if (p + len > words) return false;
        if (kind <= 5) starts[kind].insert(p);
        p += len;
        if (ended) break;
    }
    // The closing record must be the last word; words after it are refused as well as a missing
    // end.
    if (!ended || p != words) return false;
    // The tables the header names lie on records of their kind.
    const int32_t counts[4] = {w[KCD_NVARS], w[KCD_NSTATIC], w[KCD_NFUNCS], w[KCD_NVIRT]};
    // The four tables match record kinds 0 to 3, and sizes repeats the lengths used in the walk
    // above. A change to one of them needs the same change in the other.
    const int32_t firsts[4] = {w[KCD_VARS], w[KCD_STATICS], w[KCD_FUNCS], w[KCD_VIRTS]};
    const int sizes[4] = {5, 7, 9, 9};
    for (int t = 0; t < 4; ++t) {
        if (counts[t] < 0) return false;
        // Table entries must follow one another without a gap. For table 0 with first = 40 and a
        // count of 3, records of kind 0 must start at 40, 45 and 50.
        for (int32_t i = 0; i < counts[t]; ++i)
            if (!starts[t].count(static_cast<int64_t>(firsts[t]) + static_cast<int64_t>(sizes[t]) * i)) return false;
    }
    // Zero stands for no such function; any other value must be the start of a kind 2 record.
    for (const int32_t e : {w[KCD_NEW], w[KCD_DESTROY]})
        if (e != 0 && !starts[2].count(e)) return false;
    auto name_ok = [&](int32_t ref) { return ref == 0 || texts.count(ref); };
    // The class must have a name, while a parent of zero is accepted.
    if (!texts.count(w[KCD_NAME]) || !name_ok(w[KCD_PARENT])) return false;
    // Kinds 0 and 1 keep the type reference in word 3 and the name in word 4; kinds 2, 3 and 4
    // keep them one word later. A type must name a kind 4 record, and zero is allowed just where a
    // kind 4 record refers to another.
    for (int t = 0; t < 5; ++t)
        for (const int64_t r : starts[t]) {
            const int32_t ref = t == 0 || t == 1 ? w[r + 4] : t == 4 ? w[r + 5] : w[r + 5];
            if (!name_ok(ref)) return false;
            const int32_t type = t == 0 || t == 1 ? w[r + 3] : t == 2 || t == 3 ? w[r + 4] : w[r + 4];
            if (t < 4 && !starts[4].count(type)) return false;
            if (t == 4 && type != 0 && !starts[4].count(type)) return false;
        }
    return true;
}

// Word 3 holds the member count n, and the records start at word 4 with the n member entries of
// three words each. The first pass finds the records, the later loops check what they refer to.
bool structdef_walk_ok(const int32_t *w, int64_t words)
{
    if (words < 5 || w[2] != OP_STRUCTDEF) return false;
    const int64_t n = w[3];
    // Room for the member entries is proved first, because the loop over them reads by computed
    // position and not by the walk.
    if (n < 0 || 4 + 3 * n > words) return false;
    std::set<int64_t> descriptors, texts;
    int64_t p = 4;
    bool ended = false;
    while (p < words) {
        const int32_t kind = w[p];
        int64_t len;
        switch (kind) {
        case 0: len = 3; break;
        case 1: len = 6; descriptors.insert(p); break;
        case 2:
            if (p + 2 > words || w[p + 1] < 2) return false;
            // The count here includes its own word, unlike the one in a class definition: a count
            // of 4 means 3 words of text and a record of 5 words. A count below 2 would leave no
            // text.
            len = 1 + static_cast<int64_t>(w[p + 1]);
            if (!text_ok(w, words, p + 2, w[p + 1] - 1)) return false;
            texts.insert(p + 2);
            break;
        case 3: len = 1; ended = true; break;
        default: return false;
        }
        if (p + len > words) return false;
        p += len;
        if (ended) break;
    }
    if (!ended || p != words) return false;
    for (int64_t j = 0; j < n; ++j) {
        // Entry j sits at word 4 + 3j, so for j = 1 the kind is in word 7, the descriptor
        // reference in 8 and the name reference in 9.
        if (w[4 + 3 * j] != 0 || !descriptors.count(w[5 + 3 * j]) || !texts.count(w[6 + 3 * j])) return false;
    }
    for (const int64_t d : descriptors) {
        // Word 5 of a descriptor may refer to another descriptor, with -1 for none. Word 4 may
        // refer to a text, with both -1 and 0 for none.
        if (w[d + 5] != -1 && !descriptors.count(w[d + 5])) return false;
        if (w[d + 4] != -1 && w[d + 4] != 0 && !texts.count(w[d + 4])) return false;
    }
    return true;
}

// Any other kind is written as 255, which kind_from_file turns into -1, so just '+' and ','
// survive a round trip.
int16_t kind_to_file(int16_t k) { return k == '+' ? 1 : k == ',' ? 2 : 255; }
int16_t kind_from_file(int16_t k) { return k == 1 ? '+' : k == 2 ? ',' : -1; }

// Values from -2 to 7 pass unchanged. Others are reported but do not fail the read or write: the
// low byte is returned with its sign, so 300 becomes 44 and 200 becomes -56. what tells in the
// message whether a record was being written or read.
int32_t element_map(int32_t el, const char *what)
{
    if ((el >= -2 && el <= 7)) return el;
    char buf[80];
    std::snprintf(buf, sizeof buf, "missing %s_eltype %d\n", what, el);
    error(buf);
    return static_cast<int8_t>(el & 0xff);
}

// Works like element_map, with 0 to 5 as the accepted range.
int16_t org_map(int32_t org, const char *what)
{
    if (org >= 0 && org <= 5) return static_cast<int16_t>(org);
    char buf[80];
    std::snprintf(buf, sizeof buf, "missing %s_orgtype %d\n", what, org);
    error(buf);
    return static_cast<int8_t>(org & 0xff);
}

// Writes one record at the current position, byte-reversed when asked.
// Frames. Slot k of a running function is the stack slot argument base +
// k: the arguments, then the locals its prologue pushes. The prologue runs
// first, either at word 2 or behind a jump there (and then jumps back into
// the body): the argument count (4 n, or 35 lo hi and an optional-argument
// instruction for each of the positions lo + 1 to hi, in order, so that the
// frame holds hi slots whatever count passed), then the checks of the
// arguments and the instructions that each push one local, with calls that
// build struct and class scalars in between.

// Instructions that push one local of the frame.
bool pushes_local(int32_t op)
{
    // Each of these makes the frame one slot larger in prologue_frame, so the order in which they
    // appear decides the slot numbers.
    return op == OP_BIND_GLOBAL || op == OP_NEW_LOCAL || kvc_is_typed_local(op) || op == OP_BIND_TYPED ||
           op == OP_FIND_FN || op == OP_FIND_MEMBER_FN;
}

bool is_optional(int32_t op) { return kvc_is_optional_default(op); }

// Instructions whose first operand (after the cache words) is a frame slot.
bool takes_slot(int32_t op)
{
    // None of the instructions listed here has cache words, so callers read the slot directly from
    // code[p + 1]. An addition with a cache would break them.
    switch (op) {
    case OP_STORE_LOCAL: case OP_STORE_LOCAL_POP: case OP_PUSH_LOCAL: case OP_INC_LOCAL: case OP_DEC_LOCAL:
    case OP_STORE_RANGE: case OP_CALL_USER: case OP_STORE_RANGE_POP: case OP_PUSH_FN: case OP_STORE_SUB2:
    case OP_STORE_SUB1: case OP_STORE_SUB2_POP: case OP_STORE_SUB1_POP:
    case OP_MEMBER_LOCAL: case OP_MEMBER_LOCAL2:
        return true;
    default: return false;
    }
}

// The frame the prologue builds: its slot count, and the first and last
// instruction of the straight run that built it. The run is followed from
// its start, counting the values above the frame's slots, up to the first
// jump, the first instruction a jump reaches, the first that is not a
// prologue's, a local pushed above such a value, or a slot not yet made.
// A pop or call in it that would take a slot of the frame, or no prologue
// of that form, leaves the frame without slots the code may name.
struct frame_out {
    // The initial values mean that no prologue was recognised: with slots at 0 every slot operand
    // is refused, and no instruction position lies between first and last.
    int64_t slots = 0, first = -1, last = -1;
};

// Reads jump operands and follows instructions by the positions in w, so walk_function must have
// succeeded first. out is written at the very end, and an early return leaves it saying that there
// is no frame.
void prologue_frame(const int32_t *code, const walk_out &w, frame_out *out)
{
    std::set<int64_t> targets;
    for (const int64_t p : w.starts)
        if (code[p] == OP_JUMP || code[p] == OP_JUMP_COND || code[p] == OP_JUMP_FALSE) targets.insert(code[p + 1]);
    // With a jump at word 2 the prologue lies at its target, and the opening jump is the one way
    // in.
    const int64_t start = code[2] == OP_JUMP ? code[3] : 2;
    auto it = w.starts.find(start);
    if (it == w.starts.end()) return;
    int64_t frame = 0;
    const int32_t op0 = code[start];
    if (op0 == OP_ARGS_EXACT) {
        frame = code[start + 1];
        if (frame < 0) return;
    } else if (op0 == OP_ARGS_RANGE) {
        const int64_t lo = code[start + 1], hi = code[start + 2];
        if (lo < 0 || hi < lo) return;
        // Each optional argument must follow in its place. For lo = 1 and hi = 3 the next two
        // instructions must be optional ones with operands 2 and 3, and the frame starts with 3
        // slots.
        for (int64_t p = lo + 1; p <= hi; ++p)
            if (++it == w.starts.end() || !is_optional(code[*it]) || code[*it + 1] != p) return;
        frame = hi;
    } else {
        return;
    }
    // frame counts the slots made so far, depth all values on the stack. The difference is the
    // number of temporary values, which have no slot.
    int64_t depth = frame, last = *it;
    for (++it; it != w.starts.end(); ++it) {
        const int64_t p = *it;
        // Code that a jump can reach might run more than once or with another history, so its
        // pushes cannot be counted as slots of the frame.
        if (targets.count(p)) break;
        const int32_t op = code[p];
        const int64_t above = depth - frame;
        if (pushes_local(op)) {
            // A local pushed on top of a temporary value would not land at the slot number it is
            // given here, so the run ends before it.
            if (above > 0) break;
            ++frame;
            ++depth;
        } else if (takes_slot(op) && (code[p + 1] < 0 || code[p + 1] >= frame)) {
            break;
        } else if (op == OP_PUSH_LOCAL) {
            ++depth;
        } else if (op == OP_POP || op == OP_STORE_LOCAL_POP) {
            // Returning here, and not breaking, gives up the whole frame: this pop would remove a
            // slot that has already been counted.
            if (above == 0) return;
            --depth;
        } else if (op == OP_CALL_USER) {
            const int64_t n = code[p + 2];
            if (n < 0 || n > above) return;
            // A call takes its n arguments and leaves one result. With frame 4, depth 6 and n = 2,
            // the depth becomes 5 and one temporary value remains.
            depth += 1 - n;
        } else if (!(op == OP_STORE_LOCAL || op == OP_ARG_CHECK || op == OP_SCALAR || op == OP_IS_ROW ||
                     op == OP_IS_COL || op == OP_IS_VECTOR || op == OP_ARG_FN_CHECK || op == OP_IS_REAL ||
                     op == OP_IS_STRING || op == OP_NOP || op == OP_IS_COMPLEX || op == OP_IS_NUMERIC ||
                     op == OP_LINE || op == OP_IS_VOID || op == OP_VERSION)) {
            break;
        }
        // Moved on just for an accepted instruction, so the one that ended the run belongs to the
        // body.
        last = p;
    }
    out->slots = frame;
    out->first = start;
    out->last = last;
}

// What an instruction does to the value stack: the values it needs on top
// (above the frame's slots), the change it leaves, and how control goes on.
struct stack_effect {
    // needs is kept apart from change because an instruction can require values without a net
    // loss: OP_DUP needs one value and leaves one more.
    int64_t needs = 0, change = 0;
    bool falls = true;     // goes on to the next instruction
    bool jumps = false;    // may go to its first operand
    bool valid = true;     // false: a count operand no machine call takes
};

// The position of the first operand after an instruction's name (its
// "post" operands), for the shapes that have one.
int64_t post_operand(const int32_t *code, int64_t p)
{
    const op_shape s = shape_of(code[p]);
    const int64_t q = p + 1 + s.cache + s.pre;
    // Steps over the count and the text. For a call by name at word 10 with 3 words of text, the
    // count is at 11, the text at 12 to 14 and the operand at 15.
    return s.text ? q + 1 + code[q] : q;
}

// Describes one instruction without running it. The operand positions used here depend on the
// layouts in shape_of, so the two must be changed together.
stack_effect effect_of(const int32_t *code, int64_t p)
{
    stack_effect e;
    const int32_t op = code[p];
    // All calls take n values and leave one, so n = 3 needs 3 and changes the depth by -2. Member
    // calls demand at least one value. A negative count is marked invalid, as it would otherwise
    // raise the depth.
    const auto call = [&](int64_t n, int64_t least) {
        e.valid = n >= least;
        e.needs = n;
        e.change = 1 - n;
    };
    switch (op) {
    case OP_JUMP: e.falls = false; e.jumps = true; break;
    case OP_POP: e.needs = 1; e.change = -1; break;
    case OP_RETURN: e.needs = 1; e.falls = false; break;
    case OP_END: e.falls = false; break;
    case OP_JUMP_COND: case OP_JUMP_FALSE: e.needs = 1; e.change = -1; e.jumps = true; break;
    case OP_ARGS_EXACT: case OP_INC_LOCAL: case OP_DEC_LOCAL: case OP_MARK: case OP_ARGS_RANGE: case OP_LINE:
    case OP_VERSION: break;
    case OP_STORE_LOCAL: case OP_ARG_CHECK: case OP_SCALAR: case OP_IS_ROW: case OP_IS_COL: case OP_IS_VECTOR:
    case OP_DISPLAY: case OP_ARG_FN_CHECK: case OP_IS_REAL: case OP_IS_STRING: case OP_IS_COMPLEX:
    case OP_IS_NUMERIC:
    case OP_IS_VOID: case OP_NOT: case OP_NEG: case OP_TRANSPOSE: case OP_DEREF: case OP_ADDRESS: case OP_MEMBER:
    case OP_PRE_INC_AT: case OP_PRE_DEC_AT: case OP_POST_INC_AT: case OP_POST_DEC_AT:
    case OP_PTR_CAST: case OP_CLASS_STATIC: case OP_CLASS_CHECK:
        // These look at the top value or replace it, so the depth stays as it was, but there must
        // be a value to work on.
        e.needs = 1;
        break;
    case OP_STORE_LOCAL_POP: e.needs = 1; e.change = -1; break;
    case OP_PUSH_LOCAL: case OP_PUSH_DOUBLE: case OP_BIND_GLOBAL: case OP_NEW_LOCAL: case OP_PUSH_STRING:
    case OP_PUSH_EMPTY: case OP_PUSH_FN: case OP_PUSH_ZERO: case OP_PUSH_ONE: case OP_PUSH_MISSING:
    case OP_PUSH_IMAG: case OP_PUSH_NULL:
    case OP_BIND_TYPED: case OP_FIND_FN: case OP_MEMBER_LOCAL: case OP_MEMBER_LOCAL2: case OP_FIND_MEMBER_FN:
        e.change = 1;
        break;
    case OP_DUP: e.needs = 1; e.change = 1; break;
    case OP_AND: case OP_EQ: case OP_GE: case OP_LE: case OP_GT: case OP_LT: case OP_NE: case OP_MUL:
    case OP_RANGE_SUB: case OP_POW_MATRIX: case OP_STORE_RANGE: case OP_ADD:
    case OP_SUB: case OP_OR: case OP_ROWJOIN: case OP_DIV: case OP_COLJOIN: case OP_CPOW_ELEMENT: case OP_KRON:
    case OP_DOTDOT: case OP_COLONCOLON: case OP_SUB1: case OP_STORE_SUB1: case OP_STORE_AT:
        // Two values go in and one comes out. The storing forms belong here because they leave a
        // value on the stack; their POP forms further down leave none.
        e.needs = 2;
        e.change = -1;
        break;
    case OP_STORE_RANGE_POP: case OP_STORE_SUB1_POP: e.needs = 2; e.change = -2; break;
    // An AT form takes one value more than the plain store of the same shape, so it needs 3 where
    // OP_STORE_SUB1 needs 2.
    case OP_SUB2: case OP_STORE_SUB2: case OP_STORE_SUB1_AT: case OP_STORE_RANGE_AT: e.needs = 3; e.change = -2; break;
    case OP_STORE_SUB2_POP: e.needs = 3; e.change = -3; break;
    case OP_STORE_SUB2_AT: e.needs = 4; e.change = -3; break;
    case OP_CALL_USER: call(code[p + 2], 0); break;
    case OP_CALL_BUILTIN: call(code[p + 2], 0); break;
    // The count is the fourth operand behind three cache words: p + 1 + 3 + 3 = p + 7.
    case OP_CALL_MEMBER: call(code[p + 7], 1); break;
    case OP_CALL_ANCESTOR: call(code[p + 3], 1); break;
    case OP_CALL_VIRTUAL_NAME: call(code[post_operand(code, p)], 1); break;
    default:
        if ((op >= OP_COR && op <= OP_CADD)) {
            e.needs = 2;
            e.change = -1;
        } else if (kvc_is_typed_local(op)) {
            e.change = 1;
        } else if (is_optional(op)) {
            // Only in the prologue's run of optional arguments (see
            // stack_walk_ok).
            e.valid = false;
        } else {
            // Words the machine does not run (the no-op and call-pointer
            // codes, definition markers): the function ends with 3997.
            e.falls = false;
        }
        break;
    }
    return e;
}

// The stack depth along the code, counted from the first argument's slot:
// every instruction finds the values it takes above the frame's slots
// (all values in the prologue, where the frame is built), and every point
// reached along two ways is reached with the same depth. The prologue's
// argument count gives the depth there (the lower bound and then each
// optional argument's slot for a range of counts); code without that
// prologue starts with none.
bool stack_walk_ok(const int32_t *code, const walk_out &w, const frame_out &fr)
{
    // The depth recorded on the first visit to an instruction. Later visits are compared with it
    // and not walked again, so the search ends even when the code loops.
    std::map<int64_t, int64_t> depth_at;
    std::vector<std::pair<int64_t, int64_t>> todo{{2, 0}};
    const auto reach = [&](int64_t p, int64_t d) {
        const auto it = depth_at.find(p);
        // A second way in with another depth fails the check, because one position would then
        // stand for different values depending on the path.
        if (it != depth_at.end()) return it->second == d;
        depth_at.emplace(p, d);
        todo.emplace_back(p, d);
        return true;
    };
    depth_at.emplace(2, 0);
    while (!todo.empty()) {
        const auto [p, d0] = todo.back();
        todo.pop_back();
        int64_t d = d0;
        const int32_t op = code[p];
        const bool in_prologue = fr.first >= 0 && p >= fr.first && p <= fr.last;
        // The arguments are already on the stack when the function starts, which the depth of 0 at
        // word 2 does not show. The first operand supplies them: the exact count, or the lower
        // bound of a range.
        if (in_prologue && p == fr.first) d = code[p + 1];
        if (is_optional(op)) {
            // Optional arguments raise the depth by one at a time. After a range of 1 to 3 the
            // depth is 1, and the two instructions that follow must carry 2 and 3.
            if (!in_prologue || code[p + 1] != d + 1) return false;
            d = code[p + 1];
        }
        const stack_effect e = effect_of(code, p);
        if (!e.valid && !is_optional(op)) return false;
        // Behind the prologue the frame's slots are not free to be consumed. With 3 slots and a
        // depth of 4, an addition fails, as just one value lies above the floor and it needs two.
        const int64_t floor = fr.first >= 0 && p > fr.last ? fr.slots : 0;
        if (e.needs < 0 || d - floor < e.needs) return false;
        d += e.change;
        // Bounds the stack one function uses, arguments and locals included.
        if (d > KV_STACK_SLOTS) return false;
        if (e.jumps && !reach(code[p + 1], d)) return false;
        if (e.falls) {
            const auto next = w.starts.upper_bound(p);
            // An instruction that goes on must have a successor; without this test the machine
            // could run off the end of the code.
            if (next == w.starts.end() || !reach(*next, d)) return false;
        }
    }
    return true;
}

// Returns 0 or an error code. A failed reversal is found before the first byte is written, while a
// failed write can leave part of the record, which the caller has to cut off.
int write_member(bool reverse, int fd, klib_dir *d, const klib_member_head &h, const int32_t *code)
{
    // On disk the head is three 4-byte and three 2-byte numbers, 18 bytes together;
    // klib_member_fits relies on that size. The two arrays are written separately, so no padding
    // gets in.
    int32_t ints[3] = {h.bytes, h.words, element_map(h.element, "itox")};
    int16_t shorts[3] = {org_map(h.organisation, "itox"), kind_to_file(h.kind), h.stamp};
    std::vector<int32_t> copy;
    if (reverse) {
        for (int32_t &x : ints) swap_word(&x);
        for (int16_t &x : shorts) x = static_cast<int16_t>(swap16(static_cast<uint16_t>(x)));
        try {
            // The caller's code stays in native order, since it is still in use after the write.
            copy.assign(code, code + h.words);
        } catch (...) {
            return 9710;
        }
        // The element value picks the reversal: -1 for a struct definition, -2 for a class
        // definition, anything else for function code. classdefrevbytes is given the length in
        // words, the other two in bytes.
        const bool bad = h.element == -1   ? revstructdef(copy.data(), static_cast<size_t>(h.bytes))
                         : h.element == -2 ? classdefrevbytes(copy.data(), static_cast<size_t>(h.words))
                                           : revpgm(copy.data(), static_cast<size_t>(h.bytes));
        if (bad) return 9711;
        code = copy.data();
    }
    if (!write_exact(fd, ints, sizeof ints) || !write_exact(fd, shorts, sizeof shorts) ||
        !write_exact(fd, code, static_cast<size_t>(h.bytes)))
        d->write_error = true;
    if (d->write_error) {
        error("could not write into library\n");
        return 693;
    }
    return 0;
}

// Clears, in a class definition's copy, the words the machine fills at
// run time.
void clear_classdef_runtime(int32_t *w, int64_t words)
{
    // Positions are computed from words of the definition itself, so each one is checked against
    // the length before it is cleared.
    auto clear = [&](int64_t i) {
        if (i >= 0 && i < words) w[i] = 0;
    };
    for (const int64_t i : {7, 20, 21, 22}) clear(i);
    for (int32_t i = 0; i < w[KCD_NSTATIC]; ++i) {
        // An entry has seven words, and its last two are cleared.
        const int64_t e = static_cast<int64_t>(w[KCD_STATICS]) + 7 * i;
        clear(e + 5);
        clear(e + 6);
    }
    for (const int t : {KCD_FUNCS, KCD_VIRTS}) {
        const int32_t n = w[t == KCD_FUNCS ? KCD_NFUNCS : KCD_NVIRT];
        for (int32_t i = 0; i < n; ++i) {
            // An entry has nine words, and words 6 to 8 are cleared. With the table at word 50 the
            // second entry starts at 59, so 65 to 67 become zero.
            const int64_t e = static_cast<int64_t>(w[t]) + 9 * i;
            for (int k = 6; k <= 8; ++k) clear(e + k);
        }
    }
}

}  // namespace

// Returns 0 or a positive error code with the text in msg; it prints nothing and leaves fd open,
// both being the caller's concern. On failure d may be partly filled. d->path must be set before
// the call, as the messages name it.
int klib_read_header(klib_dir *d, int fd, std::string *msg)
{
    auto fail = [&](const char *fmt, int rc) {
        char buf[PATH_BUF_SIZE + 80];
        std::snprintf(buf, sizeof buf, fmt, d->path.c_str());
        *msg = buf;
        return rc;
    };
    if (::lseek(fd, 0, SEEK_SET) != 0) return fail("could not read %s", 612);
    unsigned char magic[4];
    if (!read_exact(fd, magic, 4)) return fail("could not read %s", 612);
    if (std::memcmp(magic, MAGIC, 4) != 0) return fail("%s not kavu library", 610);
    uint8_t head[2];
    int16_t version;
    if (!read_exact(fd, head, 2) || !read_exact(fd, &version, 2)) return fail("could not read %s", 612);
    d->byte_order = head[0];
    d->zero = head[1];
    const bool swap = d->byte_order != 2;
    // The order byte comes before the version so that the version can be put right before it is
    // compared.
    if (swap) version = static_cast<int16_t>(swap16(static_cast<uint16_t>(version)));
    if (version > KLIB_VERSION) return fail("%s from a more recent version of Korva", 610);
    if (version == 1) return fail("%s from an older version of Korva", 610);
    d->version = version;
    int32_t nums[2];
    if (!read_exact(fd, nums, sizeof nums)) return fail("could not read %s", 612);
    if (swap) {
        swap_word(&nums[0]);
        swap_word(&nums[1]);
    }
    // A directory record holds 2,048 slots: a larger capacity, or a count
    // beyond the capacity, cannot come from a container of this system.
    if (nums[1] < 0 || nums[1] > KLIB_SLOTS || nums[0] < 0 || nums[0] > nums[1])
        return fail("%s not kavu library", 610);
    d->count = nums[0];
    d->capacity = nums[1];
    const size_t n = static_cast<size_t>(d->capacity);
    // The tables take up their full capacity in the file, not just the used part, so the names
    // begin at a position that depends on the capacity alone.
    if (!read_exact(fd, d->table_a, n * 4) || !read_exact(fd, d->table_b, n * 4))
        return fail("could not read %s", 612);
    // Swaps just the entries in use. klib_write_header does the same, so the two have to be kept
    // alike.
    if (swap)
        for (int32_t i = 0; i < d->count; ++i) {
            swap_word(&d->table_a[i]);
            swap_word(&d->table_b[i]);
        }
    // Cleared first because older formats fill less: a name field of 33 bytes leaves the rest of
    // its slot untouched, and before version 5 there is no class table at all, so every class name
    // must read as empty.
    std::memset(d->names, 0, sizeof d->names);
    std::memset(d->classes, 0, sizeof d->classes);
    const int field = version == 7 ? KLIB_NAME_BYTES : 33;
    for (size_t i = 0; i < n; ++i)
        if (!read_exact(fd, d->names[i], static_cast<size_t>(field))) return fail("could not read %s", 612);
    if (version >= 5)
        for (size_t i = 0; i < n; ++i)
            if (!read_exact(fd, d->classes[i], static_cast<size_t>(field))) return fail("could not read %s", 612);
    for (size_t i = 0; i < n; ++i) {
        // The names come from the file and are later compared with strcmp, so a terminator is
        // forced even when a field is filled to its last byte.
        d->names[i][KLIB_NAME_BYTES - 1] = 0;
        d->classes[i][KLIB_NAME_BYTES - 1] = 0;
    }
    return 0;
}

// Returns an open descriptor that the caller must close, or a negative error code, so one number
// carries both. With search the name is looked up along the ado path; without it, it is taken as
// the path.
int klib_open(klib_dir *d, const std::string &name, int flags, bool search)
{
    const bool quiet = (flags & KLIB_QUIET) != 0;
    std::string path = name;
    if (search) {
        char found[PATH_BUF_SIZE];
        if (!adopath_find(name.c_str(), "klib", 1, found)) {
            if (!quiet) error(name + ".klib not found\n");
            return -601;
        }
        path = found;
    }
    // Stored before the header is read, because klib_read_header puts it into its messages.
    d->path = path;
    d->write_error = false;
    // A library is read whole: a FIFO or a device, which could hold the
    // reader without end, is refused (601), for an update too. It is opened
    // once, so the file checked is the file read and written.
    const int fd = file_open_whole(path.c_str(), path.c_str(), quiet, (flags & KLIB_READWRITE) != 0);
    if (fd < 0) return fd;
    std::string msg;
    const int rc = klib_read_header(d, fd, &msg);
    if (rc != 0) {
        file_close(fd);
        if (!quiet) error(msg + "\n");
        // The header code is positive and has to be negated, or the caller would take 610 for a
        // descriptor.
        return -rc;
    }
    return fd;
}

// Rewrites the header from the start of the file. Its length depends on the capacity and not on
// the count, so the records behind it keep their offsets.
int klib_write_header(int fd, klib_dir *d)
{
    const bool swap = d->byte_order != 2;
    const size_t n = static_cast<size_t>(d->capacity);
    bool ok = ::lseek(fd, 0, SEEK_SET) == 0;
    uint8_t head[2] = {d->byte_order, 0};
    int16_t version = d->version;
    int32_t nums[2] = {d->count, d->capacity};
    if (swap) {
        version = static_cast<int16_t>(swap16(static_cast<uint16_t>(version)));
        swap_word(&nums[0]);
        swap_word(&nums[1]);
        // The tables are swapped in place to be written and swapped back afterwards, so d holds
        // foreign-order offsets in between. The second swap also runs after a failed write, which
        // keeps d usable.
        for (int32_t i = 0; i < d->count; ++i) {
            swap_word(&d->table_a[i]);
            swap_word(&d->table_b[i]);
        }
    }
    ok = ok && write_exact(fd, MAGIC, 4) && write_exact(fd, head, 2) && write_exact(fd, &version, 2) &&
         write_exact(fd, nums, sizeof nums) && write_exact(fd, d->table_a, n * 4) && write_exact(fd, d->table_b, n * 4);
    if (swap)
        for (int32_t i = 0; i < d->count; ++i) {
            swap_word(&d->table_a[i]);
            swap_word(&d->table_b[i]);
        }
    // Names go out at full width whatever d->version says, which would not suit a format with
    // shorter fields. klib_add_member refuses such a library before it comes to this.
    for (size_t i = 0; ok && i < n; ++i) ok = write_exact(fd, d->names[i], KLIB_NAME_BYTES);
    for (size_t i = 0; ok && i < n; ++i) ok = write_exact(fd, d->classes[i], KLIB_NAME_BYTES);
    if (!ok) {
        error("error writing file; library corrupt\n");
        return 693;
    }
    return 0;
}

// Makes an empty library with room for n members. On success out is still open and the caller has
// to finish it; once it has been opened, the failures here abandon it. n must be between 0 and
// KLIB_SLOTS, as the header takes that many entries from fixed tables.
int klib_create(const std::string &path, int n, file_out *out)
{
    if (file_out_open(out, path.c_str(), true, FOPEN_QUIET) != 0) return file_error_rc(603, path.c_str());
    const int fd = out->fd;
    auto *d = new (std::nothrow) klib_dir;
    if (!d) {
        file_out_abandon(out);
        return 909;
    }
    d->capacity = n;
    d->count = 0;
    std::memset(d->table_a, 0, sizeof d->table_a);
    std::memset(d->table_b, 0, sizeof d->table_b);
    std::memset(d->names, 0, sizeof d->names);
    std::memset(d->classes, 0, sizeof d->classes);
    const int rc = klib_write_header(fd, d);
    delete d;
    if (rc != 0) file_out_abandon(out);
    return rc;
}

// Returns the offset of the native record, or 0 when there is none; the header occupies offset 0,
// so no record can start there. With an empty name, cls is looked up as the name of something
// outside a class: "foo" with "" finds foo, and "A" with "foo" finds A::foo.
int32_t klib_find_member(const klib_dir *d, const char *cls, const char *name)
{
    const bool plain = !name || !*name;
    for (int32_t i = 0; i < d->count; ++i) {
        const bool match = plain ? !d->classes[i][0] && std::strcmp(d->names[i], cls) == 0
                                 : std::strcmp(d->classes[i], cls) == 0 && std::strcmp(d->names[i], name) == 0;
        if (match) return d->table_b[i];
    }
    return 0;
}

// Returns true on failure. The file must be positioned at a native record, since nothing is
// swapped here; afterwards it stands at the first word of the code. The names are the caller's, as
// the record does not hold them.
bool klib_read_member(int fd, const char *cls, const char *name, klib_member_head *h)
{
    int32_t ints[3];
    int16_t shorts[3];
    if (!read_exact(fd, ints, sizeof ints) || !read_exact(fd, shorts, sizeof shorts)) return true;
    h->bytes = ints[0];
    h->words = ints[1];
    h->element = element_map(ints[2], "xtoi");
    h->organisation = org_map(shorts[0], "xtoi");
    h->kind = kind_from_file(shorts[1]);
    h->stamp = shorts[2];
    std::snprintf(h->cls, sizeof h->cls, "%s", cls ? cls : "");
    std::snprintf(h->name, sizeof h->name, "%s", name ? name : "");
    return false;
}

// Checks a head against the real size of the file. A record at 1000 with 10 words must state 40
// bytes and needs a file of at least 1000 + 18 + 40 = 1058 bytes. The product is taken in 64 bits
// so that a huge word count cannot wrap round to a matching value.
bool klib_member_fits(int fd, int64_t at, const klib_member_head &h)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    const int64_t size = static_cast<int64_t>(st.st_size);
    return h.words > 0 && h.bytes == static_cast<int64_t>(h.words) * 4 && at >= 0 &&
           at + 18 + static_cast<int64_t>(h.bytes) <= size;
}

// Appends the native record, then the reversed one, and enters both in the header last. Until that
// final write the file's old header still describes its old contents.
int klib_add_member(int fd, klib_dir *d, KavuValue *f)
{
    if (d->version != KLIB_VERSION) {
        error("cannot add members to old-format library\n");
        return 610;
    }
    if (d->count >= d->capacity) {
        error("library is full\n");
        return 611;
    }
    // A second name marks a function that belongs to a class; the first name is then the class.
    const bool member = f->name->subname[0] != 0;
    const char *cls = member ? f->name->name : "";
    const char *name = member ? f->name->subname : f->name->name;
    if (klib_find_member(d, member ? cls : name, member ? name : "")) {
        error((member ? std::string(cls) + "::" : std::string()) + name + "() already member of library\n");
        return 602;
    }
    const int64_t words = f->rows;
    // The length in bytes must fit the 32-bit field of the head, hence the limit of a quarter of
    // INT32_MAX.
    if (words <= 0 || words > INT32_MAX / 4) {
        error("unexpected 0-length function\n");
        return 9777;
    }
    auto *code = static_cast<int32_t *>(f->data);
    std::vector<int32_t> copy;
    if (f->cols == -2) {
        try {
            copy.assign(code, code + words);
        } catch (...) {
            return 909;
        }
        // A class definition is cleared in a copy, so the words the running class relies on stay
        // in place. Function code has its caches cleared in the original instead, and a struct
        // definition is written as it is.
        clear_classdef_runtime(copy.data(), words);
        code = copy.data();
    } else if (f->cols != -1) {
        kv_clear_code_cache(code, words);
    }
    klib_member_head h;
    h.bytes = static_cast<int32_t>(words * 4);
    h.words = static_cast<int32_t>(words);
    h.element = static_cast<int32_t>(f->cols);
    h.organisation = f->eltype;
    h.kind = ',';
    // Keeps the low 16 bits of the first code word, so 0x00010007 gives 7.
    h.stamp = static_cast<int16_t>(code[0] & 0xffff);
    const off_t at = ::lseek(fd, 0, SEEK_END);
    // Offsets are stored in 32 bits, so a library that has grown beyond that takes no more
    // members. The start of the second record is tested in the same way below.
    if (at < 0 || at > INT32_MAX) {
        error("could not write into library\n");
        return 693;
    }
    d->write_error = false;
    int rc = write_member(false, fd, d, h, code);
    const off_t twin = ::lseek(fd, 0, SEEK_CUR);
    if (rc == 0 && (twin < 0 || twin > INT32_MAX)) {
        error("could not write into library\n");
        rc = 693;
    }
    if (rc == 0) rc = write_member(true, fd, d, h, code);
    if (rc != 0) {
        // Cuts the file back to its former end, so that neither a half-written record nor a native
        // one without its reversed twin remains.
        if (::ftruncate(fd, at) != 0) d->write_error = true;
        return rc;
    }
    const int32_t slot = d->count;
    // table_a gets the reversed record and table_b the native one, which is the table
    // klib_find_member reads.
    d->table_a[slot] = static_cast<int32_t>(twin);
    d->table_b[slot] = static_cast<int32_t>(at);
    std::snprintf(d->names[slot], KLIB_NAME_BYTES, "%s", name);
    std::snprintf(d->classes[slot], KLIB_NAME_BYTES, "%s", cls);
    // Raised after both records and all four table entries are in place, as the header write takes
    // the count from d.
    ++d->count;
    return klib_write_header(fd, d);
}

// A class is stored as its definition followed by its member functions; anything else is a single
// member. With complete set, a class that still lacks a function is reported and nothing is
// written.
int klib_add_function(int fd, klib_dir *d, KavuValue *f, bool complete)
{
    const bool classdef = f->rows > 2 && static_cast<int32_t *>(f->data)[2] == KVC_CLASSDEF_MARKER;
    if (!classdef) return klib_add_member(fd, d, f);
    if (complete && !kvc_class_all_defined(f)) {
        kvc_class_report_undefined(f);
        return 111;
    }
    std::vector<KavuValue *> members;
    kvc_class_collect_functions(f, &members);
    int rc = klib_add_member(fd, d, f);
    // Stops at the first failure and returns its code. Members added before it stay in the
    // library.
    for (size_t i = 0; rc == 0 && i < members.size(); ++i) rc = klib_add_member(fd, d, members[i]);
    return rc;
}

bool revpgm(int32_t *code, size_t bytes) { return reverse_function(code, static_cast<int64_t>(bytes / 4)); }

// Returns true on failure, with w possibly half reversed, so it too is meant for a copy.
bool revstructdef(int32_t *w, size_t bytes)
{
    const int64_t words = static_cast<int64_t>(bytes / 4);
    if (words < 4) return true;
    swap_word(&w[0]);
    swap_word(&w[1]);
    if (w[2] != OP_STRUCTDEF) {
        error("not struct def\n");
        return true;
    }
    swap_word(&w[2]);
    swap_word(&w[3]);
    int64_t p = 4;
    while (p < words) {
        const int32_t kind = w[p];
        int64_t len;
        int64_t reversed;
        switch (kind) {
        case 0: len = reversed = 3; break;
        case 1: len = reversed = 6; break;
        case 2:
            if (p + 2 > words) return true;
            reversed = 2;
            // The count is read while still native. Just the kind and the count are reversed, and
            // the text behind them is stepped over.
            len = 1 + static_cast<int64_t>(w[p + 1]);
            break;
        case 3:
            swap_word(&w[p]);
            // Success is possible here alone: the closing record must be reached, and it must be
            // the last word.
            return p + 1 != words;
        default: error("revstructdef: invalid opcode"); return true;
        }
        // A text count below 1 makes len smaller than the two words to be swapped and is refused,
        // which also keeps the walk from standing still or going back.
        if (len < reversed || p + len > words) return true;
        for (int64_t i = p; i < p + reversed; ++i) swap_word(&w[i]);
        p += len;
    }
    return true;
}

// Zeroes the three cache words of every lookup instruction up to the first literal pool. It stops
// without a message at an unknown opcode, so code from a file should have passed klib_code_walk_ok
// first.
void kv_clear_code_cache(int32_t *code, int64_t words)
{
    // Every lookup cache: the body's, and the prologue's after its OP_END;
    // the walk ends at the literal pools.
    int64_t p = 2;
    while (p < words) {
        const int32_t op = code[p];
        if (op == OP_DOUBLE_POOL || op == OP_STRING_POOL) return;
        const op_shape s = shape_of(op);
        if (!s.valid) return;
        if (s.cache && p + 3 < words) code[p + 1] = code[p + 2] = code[p + 3] = 0;
        int64_t q = p + 1 + s.cache + s.pre;
        if (s.text) {
            if (q >= words) return;
            q += 1 + static_cast<int64_t>(code[q]);
        }
        p = q + s.post;
    }
}

// Brings loaded code to the state it has before its first run, whatever the file held in those
// words. A class definition must be at least as long as its header, because the table counts are
// read from it.
void klib_clear_loaded(int32_t *code, int64_t words, int32_t element)
{
    if (element == -2) {
        clear_classdef_runtime(code, words);
        return;
    }
    if (element == -1) return;
    kv_clear_code_cache(code, words);
}

// The checks build on one another: the walk proves the lengths, then the jump targets and literals
// are compared with its positions, then the frame is worked out, and last the stack is followed. A
// later step reads operands that an earlier one has shown to be there.
bool klib_code_walk_ok(const int32_t *code, int64_t words, int32_t element)
{
    if (!code || words < 3) return false;
    if (element == -2) return classdef_walk_ok(code, words);
    if (element == -1) return structdef_walk_ok(code, words);
    walk_out w;
    if (!walk_function(code, words, &w, nullptr)) return false;
    // The code must end by leaving the function, and every jump and literal
    // reference must name what the walk found.
    bool ends = false;
    // Looks back past trailing no-ops for the last real instruction, which must not go on to a
    // next one.
    for (auto it = w.starts.rbegin(); it != w.starts.rend(); ++it) {
        const int32_t op = code[*it];
        if (op == OP_NOP) continue;
        ends = op == OP_JUMP || op == OP_RETURN || op == OP_END;
        break;
    }
    if (!ends) return false;
    for (const int64_t p : w.starts) {
        const int32_t op = code[p];
        // A target inside an operand, a name or a pool is not in starts, so the machine cannot be
        // sent to words that were never checked as instructions.
        if ((op == OP_JUMP || op == OP_JUMP_COND || op == OP_JUMP_FALSE) && !w.starts.count(code[p + 1])) return false;
        if ((op == OP_PUSH_DOUBLE || op == OP_PUSH_IMAG) && !w.doubles.count(code[p + 1])) return false;
        if (op == OP_PUSH_STRING && !w.strings.count(code[p + 1])) return false;
    }
    // Every frame slot named must be one the prologue makes, and no jump
    // but the first may enter the prologue, which must run whole.
    frame_out fr;
    prologue_frame(code, w, &fr);
    for (const int64_t p : w.starts) {
        const int32_t op = code[p];
        // Without a recognised prologue slots is 0, so code that names any slot at all is refused.
        if (takes_slot(op) && (code[p + 1] < 0 || code[p + 1] >= fr.slots)) return false;
        // The jump at word 2 is exempt because it may be the way into the prologue. Another jump
        // into that range would build part of the frame again on top of the first.
        if ((op == OP_JUMP || op == OP_JUMP_COND || op == OP_JUMP_FALSE) && p != 2 && code[p + 1] >= fr.first &&
            code[p + 1] <= fr.last)
            return false;
    }
    return stack_walk_ok(code, w, fr);
}
