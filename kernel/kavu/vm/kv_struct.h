// Struct instances: finding a struct definition by name, the default value
// of a member, making instances (with the nesting limit), constructing a
// struct matrix from a call of the definition, deep copies of instances,
// the member instructions and the struct-typed local declarations.
//
// A struct definition is a function record whose declared element code is
// -1; its code describes the members (word 3 the count n, from word 4 a
// record of three words per member: 0, the member's type descriptor, the
// position of its name's text; a descriptor is 1, element code,
// organisation code, function flag, position of a struct name or -1, and
// the position of the next level for a pointer with a target or -1).
// An instance is a pointer value n x 1 whose elements are the members; its
// name block has an empty name and the struct's name as sub-name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct KavuValue;

constexpr int32_t KV_STRUCT_NEST_MAX = 500;

// The definition record of struct name; null after reported error 3499.
KavuValue *kv_find_structdef(const char *name);
// True when f is a struct definition record.
bool kv_is_structdef(const KavuValue *f);
// The default value of a struct member or class slot of element code el
// (0 to 7) and organisation code org: a scalar holds ".", a struct scalar
// a new instance and a class member a class matrix of new instances, of
// the definition named type_name; other organisations are empty. Null on
// failure with the error word set; a struct instance that cannot be made
// sets 3900 when struct_fail_3900 and no other error is set.
KavuValue *kv_default_value(int32_t el, int32_t org, const char *type_name, int32_t *counter, bool struct_fail_3900);
// The rows and columns of a struct or class matrix that a call of its
// definition with n arguments asks for (none: 1 x 1; one: 1 x c; two:
// r x c), read from the top of the stack; false with the error set (3001
// for more than two arguments, or a count argument's error).
bool kv_construct_dims(int32_t n, int64_t *r, int64_t *c);
// Whether a saved value v fits a member or slot of element code el and
// organisation code org (its shape and element type; never a function
// record). A class value fits element code 7 only when class_values.
bool kv_value_fits(int32_t el, int32_t org, const KavuValue *v, bool class_values);
// A new instance of the struct with default members; null on failure
// (error word set). counter counts the instances being made along the
// chain.
KavuValue *kv_make_struct_instance(KavuValue *def, int32_t *counter);
// Instruction 25 on a struct definition called with n arguments: pops the
// arguments and pushes the struct matrix.
void kv_construct_struct(KavuValue *def, int32_t n);
// A deep copy of an instance; null on failure.
KavuValue *kv_copy_struct_instance(const KavuValue *inst);
// Entering and leaving one instance of a deep copy, struct or class: the
// instances being copied along the current chain are counted, and the
// copy fails with `nested_error` (3304 or 3305) past KV_STRUCT_NEST_MAX
// of them, as making them does, before the machine stack runs out.
// kv_copy_nest_enter is false (error word set) when the chain is too
// deep; each successful enter is paired with one leave.
bool kv_copy_nest_enter(int32_t nested_error);
void kv_copy_nest_leave();
// The struct name of a struct value's first element, or null.
const char *kv_struct_name_of(const KavuValue *v);
// Number of members and member j's name, element and organisation codes
// and struct name ("" when none) from a definition's code.
int32_t kv_structdef_members(const KavuValue *def);
const char *kv_structdef_member_name(const KavuValue *def, int32_t j);

// Member j's element and organisation codes; false when the record lies
// outside the code.
bool kv_structdef_member_type(const KavuValue *def, int32_t j, int32_t *el, int32_t *org);
// The words of element and organisation codes as saved member
// descriptions write them ("" for an unknown code).
const char *kv_eltype_word(int32_t el);
const char *kv_orgtype_word(int32_t org);
// An instance rebuilt from saved members (a pointer value whose elements
// are the saved values, with their names and type words): each member
// takes the saved value of its name when it fits, else its default. With
// trusted set the saved description must match the definition exactly.
// A saved value that fits becomes the member itself (one more reference).
// Null on failure (error word set when it was an error).
KavuValue *kv_new_struct_instance(KavuValue *def, int32_t *counter, KavuValue *saved,
                                  const std::vector<std::string> &names, const std::vector<std::string> &els,
                                  const std::vector<std::string> &orgs, bool trusted);

// Instructions 140, 141, 142 (members) and 143-149 (struct locals and
// optional struct arguments).
void kv_op_member();
void kv_op_member_local();
void kv_op_member_local2();
void kv_op_struct_local(int32_t op);
