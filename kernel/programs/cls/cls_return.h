// The pending return value of class programs: one kernel-wide slot that
// "class exit" fills with a number, a text or an item and that the code
// which ran the program reads right after it ends. A text lives in the
// named object "cret" (kind 39); an item is counted once while it is held.
#pragma once
#include <string>

#include "kernel/programs/cls/cls_item.h"

// A number in "%18.0g" without blanks, with "." as the decimal point.
std::string cls_number_text(double x);

inline bool cls_return_pending() { return cls.ret.state != 0; }
// Parses and sets the value of class exit for a text that is not a class
// reference; 0, 198 for unbalanced quotes, 950, or the code of the array
// or expression parsing.
int cls_return_value(const char *text);
// Drops the pending value.
void cls_clear_return();
// The pending value as text (a number in "%18.0g" without blanks).
std::string cls_return_text();
double cls_return_number();
// Makes [begin, end) the pending text; true when it could not be stored.
bool cls_return_set_string(const char *begin, const char *end);
void cls_return_set_object(cls_item *item);
void cls_return_set_number(double x);
