// Global class objects and their members as the profiler reaches them.
#pragma once
#include <string>

struct cls_object;

// The global class object of that name, or null.
cls_object *cls_global_find(const char *name);
// The member object of that name, created when absent; null on failure.
cls_object *cls_member_object(cls_object *object, const char *name);
// Reads a double member; false when it does not exist.
bool cls_member_double(cls_object *object, const char *name, double *value);
// Creates or sets a double member; 0, or a return code.
int cls_member_set_double(cls_object *object, const char *name, double value);
// Creates a global instance of a class under name; 0, or a return code.
// Without the class system no instance can be made (4050).
int cls_new_global(const char *name, const char *class_name);

// The class item a reference names in the current context (as `file
// classwrite` reads it), or null. No class item exists in this build.
struct cls_item;
cls_item *cls_find_in_context(const char *reference);
// The text file classwrite writes for an item: a string item's text, any
// other item's value text.
std::string cls_item_write_text(cls_item *item);
