// Back ends of the Java toolkit's Data and DataFrame natives: one cell, one
// variable or the observation count of a dataset store (the current
// dataset or a frame's). Variables and observations are numbered from 1.
// Messages are printed in the error style only while the debug setting is
// on; the return codes are the same either way. Only the current dataset
// gets storage-type promotion and the interface's change counts.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_store.h"

// The number in cell (j, i); "." outside the store, for strings too.
double jdata_get_num(const dsa_store *s, int j, int64_t i);
// A new (malloc'ed) copy of a string cell in *out; a binary strL value
// prints "strL (binary)" and gives no text (0). 0, 109, 198.
int jdata_get_str(const dsa_store *s, int j, int64_t i, char **out);
// Whether a strL cell holds a binary value. 0, 109, 198.
int jdata_is_strl_binary(const dsa_store *s, int j, int64_t i, bool *binary);
// The stored length of a strL value (a text's counts its trailing NUL).
int jdata_strl_size(const dsa_store *s, int j, int64_t i, int64_t *size);
// At most n bytes of a strL value from byte p into a new block (*count
// bytes); *count = -1 when p is at or past the end. 0, 109, 198, 909.
int jdata_get_bytes(const dsa_store *s, int j, int64_t i, char **out, int64_t *count, int64_t n, int64_t p);
// Stores a number by the variable's storage type (the current dataset's
// variable is promoted first). 0, 109, 198.
int jdata_store_num(dsa_store *s, int j, int64_t i, double x);
// Stores a text (the current dataset's str# variable is widened, or made
// strL, to hold it; a frame's keeps its width). 0, 109, 198, strL codes.
int jdata_store_str(dsa_store *s, int j, int64_t i, const char *text);
// Stores a whole strL value of len bytes (text or binary); with null bytes
// a value of len cleared bytes is reserved (a text's last byte is its NUL).
// 0, 109, 198.
int jdata_store_strl(dsa_store *s, int j, int64_t i, const char *bytes, int64_t len, bool binary);
// Writes count bytes over a strL value from byte p on (what fits before its
// end). 0, -1 ("attempt to write beyond end") when p is at or past the
// end, 109, 198.
int jdata_store_bytes(dsa_store *s, int j, int64_t i, const char *bytes, int64_t count, int64_t p);
// Cell (j, i) of the current dataset as the Results show it: a number in
// the variable's display format (with its value label when use_label is
// set), a string as it is. A new (malloc'ed) text; null outside the data.
char *jdata_value_text(int j, int64_t i, bool use_label);

// The number of the variable with exactly that name, 0 when none.
int jdata_var_exists(const dsa_store *s, const char *name);
// Grows the store to n observations (new cells missing). 0, 198.
int jdata_set_obs(dsa_store *s, int64_t n);
// Adds a variable of the storage type filled with missing values. 0, 110,
// 198 or the code of the name check or of the adding.
int data_add_variable(dsa_store *s, const char *name, uint16_t type);
// New (malloc'ed) copies of a variable's name and display format; null
// outside 1..K.
char *jdata_var_name(const dsa_store *s, int j);
char *jdata_var_format(const dsa_store *s, int j);
// Sets a display format (its first 56 bytes). 0, 111, 120.
int jdata_set_format(dsa_store *s, int j, const char *format);
// Drops variable j. 0, 111, 909 or the code of the drop.
int jdata_drop_var(dsa_store *s, int j);
