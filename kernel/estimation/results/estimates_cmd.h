// Holding and storing estimation results: the internal command _estimates
// (hold, unhold, drop, dir, clear), the ereturn command that sets e() from
// programs and reaches the posting and listing services, the old
// estimates command (both sets, under version control below 8), and the
// automatic restore of held results when the program that held them ends.
#pragma once
#include <cstdint>

struct parse_ctx;

int estimates_hold(parse_ctx *tok);
// Brings a held slot back as the current results and frees the slot.
void estimates_unhold(int slot);
// The slot held under the current token's name, -1 when none.
int estimates_find_slot(parse_ctx *tok);
int estimates_dir(parse_ctx *tok);
// ereturn scalar name = exp with the attribute.
int eret_scalar_cmd(int32_t attr);

// Around each do-file or program run: entering takes the caller's mark of
// held results for automatic restore and starts the run without one;
// leaving restores the run's own marked hold, puts the caller's mark back
// and releases the holds made under temporary names during the run
// (newer than saved_counter).
int32_t estimates_frame_enter();
void estimates_frame_leave(int32_t caller_restore_slot, int32_t saved_counter);
