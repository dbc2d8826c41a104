// The COLOR control: a push button the dialog code paints as a colour
// swatch framed like a raised button. A click opens the colour chooser at
// the control's colour; a confirmed colour becomes the value ("r g b") and
// the control's onchange runs. The chooser's 16 custom colours are shared
// by every COLOR control for as long as the program runs.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/programs/cls/dlg_member_table.h"

struct cls_item;

// The chooser's custom colours (0xRRGGBB), black at start.
extern uint32_t dlg_custom_colours[16];

// The three components of a colour text: red, green and blue as integers
// of 0 to 255 separated by single blanks, within its first 11 characters.
// False for a missing blank, a part that is no integer, a negative part or
// one above 255.
bool color_parse_rgb(const char *text, int *red, int *green, int *blue);

// Makes the button (22 units high when the position has no height); false
// when the window or its member cannot be made.
bool color_create(dlg_window page, cls_item *control, int32_t id);
// The painting of the swatch into the rectangle (right and bottom
// outside): the frame, raised, or sunk while selected, then the colour
// inside it. False when the value does not parse: the frame alone.
bool color_draw_swatch(const dlg_rect &rect, const ctrlinfo *ci, bool selected, std::vector<dlg_paint_op> *ops);
// A click: the chooser (only when onchange is a string and the value
// parses); a chosen colour is stored, painted and onchange runs (its
// result); cancelled: false.
bool color_on_change(const ctrlinfo *ci);

// The member programs of d_color by exact name, or null.
dlg_member_fn color_member(const char *name);
