// Evaluating class references: a reference text is resolved to an item
// and what follows the path (a built-in member, a creator keyword or a
// member program with its arguments) is applied to it, giving a number, a
// text or an item. Also the expansion of class references inside macros
// and the one-line value text of listings.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/programs/cls/cls_item.h"

// What an evaluation gives.
struct cls_eval_result {
    double number;
    bool has_text = false;
    std::string text;
    cls_item *item = nullptr;      // a new copy or instance (count 0), a reference, or a returned object
    int kind = 0;                  // kind and length of the item the path reached
    uint32_t length = 0;
    bool number_of_member = false; // the number is a double member's value
    cls_eval_result();
    void reset();
};

// The member-name separators: blank, quotes, backquote, ":", ";", ",",
// "=" and braces.
extern const char CLS_SEP_MEMBER[];

// Evaluates a reference text; 0, or a code after its message.
int cls_eval_ref(const char *text, cls_eval_result *r);
// Applies the member that follows an object path; -1 when the name is
// neither a built-in member, a creator nor a program of the object.
int cls_call_on_object(const char *rest, cls_item *item, cls_eval_result *r);
// 0 (none) or the creator code of a member name: 1 _clone1, 2 _clone,
// 3 copy or the empty name, 4 ref, 5 new.
int cls_creator_kind(const char *name);
// The form "classname.creator": the class found, built or loaded.
int cls_eval_class_member(const char *text, cls_item **classtype, const char **rest);
// The text of a class reference inside a macro; "" on any failure.
std::string cls_macro_expand(const char *text);
// A one-line text of a value for listings, at most width - 1 characters.
std::string cls_value_text(int width, cls_item *item);
