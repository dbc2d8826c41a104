// The optimiser of compiled Kavu code: run on the assembled instruction
// stream (tags resolved, literal pools not yet appended) when kavuoptimize
// is on and kavulnum is off. It removes pushes popped at once, fuses stores
// and member reads with what follows, fuses comparisons with their
// conditional jump, threads jump chains, deletes unreachable code and moves
// blocks reached by a single jump next to that jump. Every word holding a
// jump target is a position fix-up, and every fix-up position is kept valid.
#pragma once
#include <cstdint>

// Rewrites kvc_code in place. False after a failure that abandons the
// compilation (its message printed, kvc_ctl.failed set).
bool kvc_optimise_code();

// Whether any jump target lies in [from, to).
bool kvc_jump_target_in(int32_t from, int32_t to);
// Deletes the words [from, to), moving jump targets and fix-up positions;
// unless forced, refuses (true) when a jump target lies in the range.
bool kvc_code_delete(int32_t from, int32_t to, bool forced);
// Moves the block [d, e) so that it stands at to, mapping jump targets and
// fix-up positions the same way. False when no scratch memory.
bool kvc_code_move_block(int32_t d, int32_t e, int32_t to);
