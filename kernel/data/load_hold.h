// The one way a command that loads data from a file or a database
// replaces the data in memory: given `clear` while data are in memory, it
// reads into a new dataset and keeps the one in memory aside until it is
// done, so that a failed (or broken) load, refused memory, Break or a bad
// cell midway, leaves the data in memory exactly as they were.
// load_hold_begin holds the data when the rest of the command line gives
// `clear` (0, or 909 after its message, nothing changed); load_hold_end
// puts them back when rc is not 0, else frees them, and returns rc.
#pragma once
#include "kernel/data/store/dsa_swap.h"
#include "kernel/interp/parse/std_syntax.h"

struct load_hold {
    dsa_held_dataset held;
};
int load_hold_begin(parse_ctx *pc, load_hold *h);
int load_hold_end(load_hold *h, int rc);
