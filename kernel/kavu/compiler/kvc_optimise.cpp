// The optimiser of compiled code: see the header.
#include "kernel/kavu/compiler/kvc_optimise.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/compiler/kvc_code.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr int32_t FIRST = 2;         // the first instruction, after the two header words
constexpr int32_t STEP_LIMIT = 10000;

std::vector<int32_t> &W() { return kvc_code.words; }
int32_t size() { return static_cast<int32_t>(kvc_code.words.size()); }
int32_t op_at(int32_t p) { return p >= 0 && p < size() ? W()[static_cast<size_t>(p)] : 0; }
int32_t &word(int32_t p) { return W()[static_cast<size_t>(p)]; }

void error_text(const std::string &text) { disp_text_at(LEVEL_ERROR, text + "\n"); }

bool is_jump_fixup(const kvc_fixup &f) { return f.kind == KFX_POSITION && f.pos > 0 && f.pos < size(); }

// The position of the next instruction.
int32_t next_of(int32_t p)
{
    const int32_t n = p + kvc_op_length(&word(p));
    if (n < size() && (n < FIRST || op_at(n) < 1 || op_at(n) > 168)) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "nxtopadr failed at li=%d i=%d", p, n);
        error_text(buf);
    }
    return n;
}

// The instruction before p (the one whose next is p), or -1.
int32_t previous_of(int32_t p)
{
    int32_t prev = -1;
    for (int32_t q = FIRST; q < size() && q < p; q = q + kvc_op_length(&word(q))) prev = q;
    return prev;
}

// The first instruction before p in the history that is not an increment
// or a decrement of a local.
int32_t back_past_counts(const int32_t *h)
{
    for (int k = 0; k < 4 && h[k] >= 0; ++k) {
        const int32_t op = op_at(h[k]);
        if (op != OP_INC_LOCAL && op != OP_DEC_LOCAL) return h[k];
    }
    return -1;
}

// Jump threading at li; *abandon after the endless-loop message.
bool thread_jump(int32_t li, bool *abandon)
{
    const int32_t op = op_at(li);
    if (op != OP_JUMP && op != OP_JUMP_COND && op != OP_JUMP_FALSE) return false;
    bool changed = false;
    for (int32_t steps = 0;; ++steps) {
        if (steps > STEP_LIMIT) {
            error_text("optimizer:  too many recursive goto's");
            error_text("            (program probably contains endless loop)");
            *abandon = true;
            return changed;
        }
        const int32_t t = word(li + 1);
        if (op == OP_JUMP && t == li + 2) {
            kvc_code_delete(li, li + 2, true);
            return true;
        }
        if (t < FIRST || t >= size()) return changed;
        if (op_at(t) == OP_JUMP) {
            if (word(li + 1) == word(t + 1)) {
                // A jump to itself: the chain never ends.
                steps = STEP_LIMIT;
                continue;
            }
            word(li + 1) = word(t + 1);
            changed = true;
            continue;
        }
        if (op == OP_JUMP && op_at(t) == OP_RETURN) {
            word(li) = 3;
            kvc_code_delete(li + 1, li + 2, true);
            return true;
        }
        return changed;
    }
}

// Moves the block reached only by the jump at li next to it.
bool move_block(int32_t li, bool *abandon)
{
    const int32_t d = word(li + 1);
    if (d < FIRST || d >= size()) return false;
    int32_t E = -1;
    for (int32_t p = FIRST; p < size(); p = p + kvc_op_length(&word(p))) {
        const int32_t op = op_at(p);
        if (E < 0 && p >= d && (op == OP_JUMP || op == OP_RETURN || op == OP_END)) {
            E = p;
            continue;
        }
        if (p != li && op == OP_JUMP && word(p + 1) == d && (p < d || E >= 0)) return false;
    }
    const int32_t before = previous_of(d);
    const int32_t bop = op_at(before);
    if (before < 0 || (bop != 1 && bop != 3 && bop != 30)) return false;
    if (E == li) return false;
    if (E < 0) {
        error_text("optimize:  unterminated block not optimized");
        return false;
    }
    if (!kvc_code_move_block(d, E + kvc_op_length(&word(E)), li + 2)) {
        error_text("out of memory");
        *abandon = true;
        return false;
    }
    return true;
}

// The rules at instruction li with the history h (h[0] the previous one).
bool optimize(int32_t li, const int32_t *h, bool *abandon)
{
    const int32_t op = op_at(li);
    const int32_t h0 = h[0], h1 = h[1];
    // 1. A push of a local popped at once (increments of locals between them
    // touch no stack): both go, unless a jump lands on the push, the pop or
    // anything between them.
    if (op == OP_POP) {
        const int32_t p = back_past_counts(h);
        if (p >= 0 && op_at(p) == OP_PUSH_LOCAL && !kvc_jump_target_in(p, li + 1)) {
            kvc_code_delete(li, li + 1, true);
            kvc_code_delete(p, p + 2, true);
            return true;
        }
    }
    // 2. Jump threading.
    if (thread_jump(li, abandon)) return true;
    if (*abandon) return false;
    // 3. A store followed by a pop: the store's popping form.
    if (op == OP_POP) {
        const int32_t p = back_past_counts(h);
        const int32_t sop = op_at(p);
        if (p >= 0 && (sop == OP_STORE_LOCAL || sop == OP_STORE_RANGE || sop == OP_STORE_SUB2 || sop == OP_STORE_SUB1) &&
            !kvc_jump_target_in(li, li + 1)) {
            kvc_code_delete(li, li + 1, true);
            word(p) = sop == OP_STORE_LOCAL  ? OP_STORE_LOCAL_POP
                      : sop == OP_STORE_RANGE ? OP_STORE_RANGE_POP
                      : sop == OP_STORE_SUB2  ? OP_STORE_SUB2_POP
                                              : OP_STORE_SUB1_POP;
            return true;
        }
    }
    // 4. A comparison then jump-if-false: jump on the comparison's result.
    // The comparisons are OP_EQ to OP_NE.
    static_assert(OP_NE - OP_EQ == 5 && OP_GE > OP_EQ && OP_LT < OP_NE, "the comparisons are numbered in a row");
    if (op == OP_JUMP_FALSE && h0 >= 0 && op_at(h0) >= OP_EQ && op_at(h0) <= OP_NE) word(li) = OP_JUMP_COND;
    // 5. The same local pushed twice: duplicate the top.
    if (op == OP_PUSH_LOCAL && h0 >= 0 && op_at(h0) == OP_PUSH_LOCAL && word(h0 + 1) == word(li + 1) &&
        !kvc_jump_target_in(li, li + 2)) {
        kvc_code_delete(li + 1, li + 2, true);
        word(li) = 78;
        return true;
    }
    // 6. Member n of member m of local x.
    if (op == OP_MEMBER && h0 >= 0 && op_at(h0) == OP_MEMBER && h1 >= 0 && op_at(h1) == OP_PUSH_LOCAL &&
        !kvc_jump_target_in(h0, li + 2)) {
        const int32_t x = word(h1 + 1), m = word(h0 + 1), n = word(li + 1);
        kvc_code_delete(li, li + 2, true);
        word(h1) = 142;
        word(h1 + 1) = x;
        word(h1 + 2) = m;
        word(h1 + 3) = n;
        return true;
    }
    // 7. Member m of local x.
    if (op == OP_MEMBER && h0 >= 0 && op_at(h0) == OP_PUSH_LOCAL && op_at(li + 2) != OP_MEMBER &&
        !kvc_jump_target_in(li, li + 2)) {
        const int32_t x = word(h0 + 1), m = word(li + 1);
        kvc_code_delete(li + 1, li + 2, true);
        word(h0) = 141;
        word(h0 + 1) = x;
        word(h0 + 2) = m;
        return true;
    }
    // 8. Code after a jump, a return or the end that no jump reaches.
    if (h0 >= 0 && (op_at(h0) == OP_JUMP || op_at(h0) == OP_RETURN || op_at(h0) == OP_END)) {
        int32_t last = li;
        for (int32_t b = next_of(li); b < size() && !kvc_jump_target_in(li, b); b = next_of(b)) last = b;
        if (last > li) {
            kvc_code_delete(li, last, true);
            return true;
        }
    }
    // 9. The block a jump alone reaches, moved next to it.
    if (op == OP_JUMP) return move_block(li, abandon);
    return false;
}

}  // namespace

bool kvc_jump_target_in(int32_t from, int32_t to)
{
    for (const kvc_fixup &f : kvc_code.fixups) {
        if (!is_jump_fixup(f)) continue;
        const int32_t t = word(f.pos);
        if (t >= from && t < to) return true;
    }
    return false;
}

bool kvc_code_delete(int32_t from, int32_t to, bool forced)
{
    if (to <= from) return false;
    if (!forced && kvc_jump_target_in(from, to)) return true;
    const int32_t n = to - from;
    for (kvc_fixup &f : kvc_code.fixups)
        if (f.pos >= from && f.pos < to) {
            f.pos = 0;
            f.kind = 0;
        }
    for (const kvc_fixup &f : kvc_code.fixups) {
        if (!is_jump_fixup(f)) continue;
        int32_t &t = word(f.pos);
        if (t > from) t = t - n < from ? from : t - n;
    }
    for (kvc_fixup &f : kvc_code.fixups)
        if (f.pos >= to) f.pos -= n;
    W().erase(W().begin() + from, W().begin() + to);
    return false;
}

bool kvc_code_move_block(int32_t d, int32_t e, int32_t to)
{
    const int32_t total = size();
    int32_t *scratch = static_cast<int32_t *>(mem_alloc(static_cast<size_t>(total) * sizeof(int32_t)));
    if (!scratch) return false;
    std::memcpy(scratch, W().data(), static_cast<size_t>(total) * sizeof(int32_t));
    auto map = [&](int32_t p) {
        if (to >= d) {
            if (p >= d && p < e) return p + (to - e);
            if (p >= e && p < to) return p - (e - d);
        } else {
            if (p >= to && p < d) return p + (e - d);
            if (p >= d && p < e) return p - (d - to);
        }
        return p;
    };
    // The words.
    for (int32_t p = 0; p < total; ++p) word(map(p)) = scratch[p];
    // Jump targets (read from their new places), then fix-up positions: a
    // jump word goes where its instruction's opcode goes, plus one.
    for (kvc_fixup &f : kvc_code.fixups) {
        if (f.pos <= 0) continue;
        f.pos = map(f.pos - 1) + 1;
        if (f.kind == KFX_POSITION && f.pos < total) word(f.pos) = map(word(f.pos));
    }
    mem_free(scratch);
    return true;
}

bool kvc_optimise_code()
{
    // 1. STORE_LOCAL x, POP, PUSH_LOCAL x becomes STORE_LOCAL x: the store
    // leaves the value on the stack.
    for (int32_t a = -1, b = -1, c = FIRST; c < size();) {
        if (op_at(c) == OP_PUSH_LOCAL && a >= 0 && op_at(a) == OP_POP && b >= 0 && op_at(b) == OP_STORE_LOCAL &&
            word(b + 1) == word(c + 1) && !kvc_code_delete(a, c + 2, false)) {
            a = b = -1;
            c = FIRST;
            continue;
        }
        b = a;
        a = c;
        c = next_of(c);
    }
    if (size() < 3) return true;
    int32_t h[4] = {-1, -1, -1, -1};
    for (int32_t li = FIRST; li < size();) {
        bool abandon = false;
        const bool changed = optimize(li, h, &abandon);
        if (abandon) {
            kvc_ctl.failed = 3000;
            return false;
        }
        if (changed) {
            h[0] = h[1] = h[2] = h[3] = -1;
            li = FIRST;
            continue;
        }
        h[3] = h[2];
        h[2] = h[1];
        h[1] = h[0];
        h[0] = li;
        li = next_of(li);
    }
    return true;
}
