// Characteristics: named texts attached to the dataset (owner "_dta") or to
// one of its variables (owner the variable's name). Each characteristic is
// one named object of kind 17 named by its owner; its payload is a 129-byte
// name field followed by the NUL-terminated text, which is never empty. All
// of an owner's characteristics share name and kind and hang on one chain of
// the store. Notes are the characteristics note0 (their count) and note1,
// note2, ... of an owner.
#pragma once
#include <cstdint>

#include "kernel/interp/core/parse_ctx.h"

constexpr int NOBJ_CHAR = 17;             // kind of a characteristic
constexpr int NOBJ_CHAR_NOTES_STAGED = 41;  // notes of a file being merged or appended
constexpr int NOBJ_CHAR_STAGED = 42;      // its other new characteristics
constexpr int CHAR_NAME_FIELD = 129;      // bytes of the name field, NUL included
constexpr int CHAR_NAME_MAX = 128;

// Copies a name of at most 128 bytes and its NUL, as the store keeps it.
void char_copy_name(char *out, const char *name);

// The longest text plus its NUL: the smaller of 67,784 and the line length.
int64_t char_text_limit();

// The text of owner[name] and its length, null when there is none.
const char *char_get(const char *owner, const char *name, int *length);
// Copies at most size - 1 bytes of the text and a NUL; "" when none.
void char_get_copy(const char *owner, const char *name, char *buffer, int64_t size);
// Replaces owner[name]; a null or empty text deletes it. 0; 1004 when too
// long (the old text stays); 950 when the store cannot allocate.
int char_set(const char *owner, const char *name, const char *text);
// Walks the characteristics: of one owner in its chain order, or, with a
// null owner, of every owner. iter null starts; the next object, or null at
// the end. Copies the owner (129 bytes), the name (129 bytes) and, when a
// buffer is given, the text (the caller's buffer holds the limit).
void *char_next(void *iter, const char *owner, char *owner_out, char *name_out, char *text_out);
// Deletes every characteristic and the variable label of owner; with null,
// every characteristic and every variable label.
void char_drop_all(const char *owner);
// "characteristic contents too long" and the maximum; 1004.
int char_too_long_error();
// The notes change counter moves whenever a note changes.
void char_notes_changed();
// Moves every characteristic of owner from to owner to. With replace a
// characteristic to already has is replaced; without, nothing moves when one
// clashes: 110 after its message.
int char_rename_owner(const char *from, const char *to, int replace);
