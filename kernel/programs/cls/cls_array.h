// Class arrays: an "array" item over a tree of "arraynode" items of ten
// slots each, so that an array grows without moving its elements. Indices
// count from 0 here (the language's subscripts count from 1). Every slot
// that holds an item counts it once; the array counts its root node and a
// node its children. Functions that take an array item follow key chains
// to it first.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/programs/cls/cls_item.h"

constexpr int CLS_KEYS_PER_NODE = 10;
// Highest index an array may address (the subscript 1,000,000,000).
constexpr int64_t CLS_ARRAY_INDEX_MAX = 999999999;

// An empty array item (named or unnamed by the allocation rules).
int cls_new_array(cls_item **out, const char *name);
// The slot of element i, or null when i < 0, i > nels or a node is missing.
cls_item **cls_array_slot(cls_array *a, int64_t i);
// Stores item at i (counting it), growing the tree; 0, 4001 past the
// highest index, or the allocation's code (the item then released).
int cls_array_put(cls_array *a, int64_t i, cls_item *item);
// cls_array_put on an array item; 4020 not an array, 4010 nothing (the
// item is unlinked in both cases).
int cls_array_set(cls_item *array, int64_t i, cls_item *item);
// Element i (after the key chain to the array), or nothing.
cls_item *cls_array_elem(cls_item *array, int64_t i);
// The slot of element i of an array item (no key chain), null otherwise.
cls_item **cls_array_slot_of_item(cls_item *array, int64_t i);
// nels of an array item, -1 for nothing or another kind.
int cls_array_count(cls_item *array);
int cls_array_push(cls_item *array, cls_item *item);
void cls_array_pop(cls_item *array);
int cls_array_push_string(cls_item *array, const char *text);
int cls_array_set_string(cls_item *array, int64_t i, const char *text);
// The text of element i of an array (or of the item itself when it is not
// an array): a string's text, a double in "%18.0g" without blanks, else "".
std::string cls_item_text(cls_item *item, int64_t i);
// The first index whose element text equals text, -1 when none. The _ref
// form follows the item's key chain first.
int cls_array_index_of(cls_item *array, const char *text);
int cls_array_index_of_ref(cls_item *array, const char *text);
// The slot of the first of the first count elements named name (count < 0:
// all); records the array as the holder and the position as the index.
cls_item **cls_array_find_name(cls_item *array, const char *name, int count, int *index);
// Releases every element and frees every node; the array becomes empty.
int cls_array_release_nodes(cls_item *array);
// A new array whose slots refer to the same items (counted once more), a
// key element replaced by its target.
int cls_array_share_copy(cls_item **out, cls_item *array);
// Parses a brace list from text (the "{" already passed) into a new array;
// *end receives the position after the closing brace. 0 or a code
// (printed); on failure *out is nothing.
int cls_parse_array_init(const char *text, cls_item **out, const char **end);
