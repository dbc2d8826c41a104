// Class references: turning texts such as .obj.region.axis, obj.list[2],
// Global.obj or __key(1f2e3d4c) into items, the member lookup inside
// instances and classtypes, the current class context, the reserved member
// names and the small queries built on them. The resolver prints nothing
// itself except the faults of a subscript (kept in cls.find_rc): an
// unresolved text yields nothing with the unresolved part as the rest.
// Side results of the last resolution: cls.holder, cls.index, cls.container.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/programs/cls/cls_item.h"

// 198 when name is reserved (member names also refuse "new"); with report
// the message "<name> invalid member variable identifier" (or "object").
int cls_is_reserved(bool member, const char *name, bool report);

// Resolves text globally. Gives the payload of the item reached (null when
// nothing was reached); *rest is the unresolved part ("" when the whole
// text was resolved). A result counts only when *rest is empty.
void *cls_find(const char *text, int *kind, uint32_t *length, cls_item **item, const char **rest);
// Continues a resolution from *item along path; same outputs.
void *cls_find_member(const char *path, int *kind, uint32_t *length, cls_item **item, const char **rest);
// cls_find that gives nothing unless the whole text was resolved.
cls_item *cls_find_simple(const char *text);
// cls_find_simple with the key chain of the item reached followed: the
// item itself, or nothing when the text does not resolve whole.
cls_item *cls_find_followed(const char *text);
// The double that the text reaches (cls_find_followed) into out: false,
// out untouched, when it reaches no double.
bool cls_find_double(const char *text, double *out);
// The doubles of the array that the text reaches, in order, its other
// elements skipped: false, out untouched, when it reaches no array.
bool cls_find_doubles(const char *text, std::vector<double> *out);
// The current context first, then globally; nothing unless resolved fully.
cls_item *cls_find_in_context(const char *text, int *kind = nullptr);
// One member of an instance or classtype (after the item's key chain): the
// slot's item, or nothing.
cls_item *cls_member(cls_item *item, const char *name);
// True when the instance or classtype (after its key chain) has a member
// name; the resolver's holder and index then describe its slot.
bool cls_has_member(cls_item *item, const char *name);
// True when the classtype rule finds name in the classtype.
bool cls_classtype_has(cls_item *classtype, const char *name);
// A path relative to an item; nothing unless the whole path resolved to an
// item other than the starting one.
cls_item *cls_find_from(cls_item *item, const char *path);

// Makes an instance (or a classtype's prototype) the current context; the
// null reference clears it. 4013 for other kinds.
int cls_set_context(cls_item *item);
// True when the classtype is target or inherits from it at any depth.
bool cls_classtype_derives(cls_item *classtype, cls_item *target);
// True when the item's class is classname or derives from it.
bool cls_isofclass(cls_item *item, const char *classname);
// The name of the n-th classwide, instance or run-time member of the
// current context, for "classmv[n]", "instancemv[n]" or "dynamicmv[n]".
int cls_member_name_at(const char *text, std::string *name);

// Advances *text past leading empty and "Global" components; true when a
// "Global" component was skipped.
bool cls_strip_global(const char **text);
// Parses a key text; 0 with the registered item, else 4009 (nothing
// printed). *after (when given) receives the position after ")".
int cls_parse_key(cls_item **out, const char *text, const char **after = nullptr);
// The class name of an item after its key chain (the classtype's name for
// an instance, its own for a classtype); "" otherwise.
const char *cls_class_name_of(cls_item *item);
