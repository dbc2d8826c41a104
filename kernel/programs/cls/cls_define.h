// Class definitions and class files: the definition form of the class
// command (a name, a braced block of member declarations, and the inherit
// option), the block reader it shares with the braced form of _cls,
// inheritance, loading classes from .class files along the ado-path, and
// the operations with which the built-in classes build their definitions.
#pragma once
#include <string>

#include "kernel/programs/cls/cls_item.h"

// Creates a classtype item named name with a fresh prototype. The name
// checks' codes (printed), 4052 or 950.
int cls_new_classtype(const char *name, cls_item **out);
// Appends a named key item to the classtype (classwide) or its prototype;
// 4013, 4014, or 4017 prefixed with the name when the class has it.
int cls_add_class_member(cls_item *classtype, cls_item *key, const char *name, bool classwide);
// A named key item, made at member depth, that refers to value (counted
// once). Nothing as the value is 4312 (silent) unless allow_null; on a
// failure the value is unlinked.
int cls_bind_name(cls_item **out, cls_item *value, const char *name, bool allow_null = false);
// Instance members with a default, for the built-in classes.
int cls_add_double_attrib(cls_item *classtype, const char *name, double x);
int cls_add_string_attrib(cls_item *classtype, const char *name);
int cls_add_array_attrib(cls_item *classtype, const char *name);
// Adds a parent's members to a child classtype; 4313 when either lacks its
// parts.
int cls_inherit(cls_item *child, cls_item *parent);
// Makes a class available: a built-in class is built, any other is loaded
// from its class file. The autoloader's code (199 no file).
int cls_load_class(const char *name);
// The classtype of that name: from the table, built in, or loaded. *out
// is nothing when it cannot be had. Always 0.
int cls_get_classtype(cls_item **out, const char *name);

// One block line handler: 0 or a code (printed).
using cls_block_line_fn = int (*)(const std::string &line, void *ctx);
// Reads a block from the rest of the opening line up to the line holding
// "}", handling each line until one fails (the rest are read, not
// handled). *after receives the text after "}". 0, the first failing
// line's code, 612 when input ended outside a program, 1 on Break.
int cls_read_block(const std::string &first, cls_block_line_fn handle, void *ctx, std::string *after);

// The definition form of the class command for the text after the word.
// Returns 0 or a code; -1 when the text is not a definition.
int cls_definition(const char *text);
