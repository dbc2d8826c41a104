// Kavu built-in calls: the dispatch table by id, the families of handlers
// that fill it, and the helpers handlers use to read their arguments and
// leave their result.
//
// A handler gets (argument count n, built-in id). Its n arguments are the
// top n stack values, argument 1 deepest. It names itself in
// kv_vm.running_builtin ("sqrt()") before anything can fail; to fail it sets
// kv_vm.error_word and returns (the stack may stay as it is); to succeed it
// releases and pops its n arguments, pushes exactly one result and clears
// kv_vm.running_builtin (kv_builtin_return does the three). A built-in
// without a result returns an empty real 0 x 0.
#pragma once
#include <cstddef>
#include <cstdint>

struct KavuValue;
struct gso_header;

using kv_builtin_handler = void (*)(int32_t n, int32_t id);

// One row of a family of handlers: a name of the built-in name table and
// the handler that serves it (every id the name has under any version).
struct KavuBuiltinImpl {
    const char *name;
    kv_builtin_handler fn;
    // The argument counts the built-in takes; a row that gives them has the
    // count checked before its handler runs (3001 outside), a row without
    // them (-1) leaves the check to its handler.
    int16_t min_args = -1;
    int16_t max_args = -1;
};

// The handler of an id (every id from 0 to the table's largest has one):
// ids without a handler answer 3996 "built-in unallocated"; ids 0, 319 and
// 776 answer 3997, ids 4, 229 and 230 answer 3995 as "null()".
kv_builtin_handler kv_builtin_for(int32_t id);
// Whether a call of id with n arguments may run: false, with the running
// built-in named and the error word 3001, when its family row gives
// counts that n is outside.
bool kv_builtin_args_ok(int32_t id, int32_t n);
// The name of a family row that the name table lacks, or null when every
// row is known (the table is filled once, on the first call).
const char *kv_builtin_unknown_name();

// Argument k (1..n) of a handler called with n arguments.
KavuValue *kv_arg(int32_t n, int32_t k);

// Push one new value; false when the push failed (error word 3998, or
// 3900 from the constructor, nothing pushed).
bool kv_push_empty();
bool kv_push_real(double x);
bool kv_push_string(const char *bytes, size_t length);
// The text of a macro or string object of the command language.
bool kv_push_string_obj(const char *text);
// The first length bytes of a strL value; all of it when length <= 0 or
// not below the value's length.
bool kv_push_strl_part(gso_header *value, int64_t length);

// The success exit of a handler: releases and pops its n arguments, pushes
// result (a new value or one of the arguments) and clears the running
// built-in. False when the push failed (error word 3998; a new result is
// freed).
bool kv_builtin_return(int32_t n, KavuValue *result);
