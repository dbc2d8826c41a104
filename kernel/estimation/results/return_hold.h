// _return: setting the r() results aside under a name and bringing them
// back. A hold is a named object of kind 38 whose attribute is its slot
// (0 to 9); holding moves the r() kinds to the slot's held kinds.
#pragma once
#include <cstdint>

constexpr int RET_HOLD_KIND = 38;
constexpr int RET_HOLD_SLOTS = 10;

// Frees the held objects of a hold's slot and the hold itself.
void ret_hold_free(void *hold);
// Frees every hold whose name is a temporary name made since the counter
// (the program runner calls it when a program that made one ends).
void ret_holds_free_temporary(int32_t counter);

// Hold, restore (copy true: the hold stays) and drop by name, without the
// command line; 0 or the command's code after its message.
int ret_hold(const char *name);
int ret_restore(const char *name, bool copy);
int ret_hold_drop(const char *name);
