// Position lists of the definition language: four tokens x y cx cy. A
// token that names a string member of the definition's DEFINE object
// stands for that member's text; "." is unset (40000); "@" repeats the
// same coordinate of the previous list; a signed number ("+5", "-5") is
// added to it; anything else must be an integer.
#pragma once
#include <cstdint>

#include "kernel/dialogs/objects/dlg_objects.h"

struct parse_ctx;
struct cls_item;

// The four values of the last position list read without error, kept for
// the whole run (never reset between definitions); start at 0. The
// loader's DEFINE reads them for @x, @y, @cx and @cy.
struct dlg_position_state {
    dlg_pos last{0, 0, 0, 0};
};
extern dlg_position_state dlg_position;

// Reads a position list from pc into out; define is the definition's
// DEFINE object (may be null). 0, or 198 when a token is not an integer,
// ".", "@", a signed number or a DEFINE'd name: out and the previous values
// are then unchanged.
int dlg_def_position(parse_ctx *pc, dlg_pos *out, cls_item *define);
