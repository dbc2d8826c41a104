// Class instances at run time: finding a class definition by name,
// preparing a definition for a statement (the parent's compile-stamp
// check, the parent cache, the static variables) and undoing that at the
// statement's end, the default values of class slots, class matrices of
// new instances, copies of instances, and the static-variable
// instruction 163.
//
// A class definition is a function record whose declared element code is
// -2 and whose code holds the marker OP_CLASSDEF in word 2 (see kvc_class.h for
// the layout). An instance is a pointer value s x 1 (s slots of its
// class): the member variables of the class and its ancestors, and for the
// class and each ancestor its definition record in that class's last
// slot. Instances have no name block.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct KavuValue;

constexpr int32_t KV_CLASS_NEST_MAX = 500;

// True when f is a class definition record.
bool kv_is_classdef(const KavuValue *f);
// The definition record of class name; null after reported error 3499.
KavuValue *kv_find_classdef(const char *name);
// Prepares def for the running statement; true on failure (error word
// set; the definition is left unprepared).
bool kv_prepare_class(KavuValue *def);
// Undoes a preparation made in the current statement; true on failure.
bool kv_unprepare_class(KavuValue *def);
// Unprepares every definition prepared since the last call (the end of a
// statement).
void kv_unprepare_all_classes();
// A class matrix rows x cols of new instances of the prepared definition;
// null on failure (error word set).
KavuValue *kv_make_class_matrix(KavuValue *def, int64_t rows, int64_t cols, int32_t *counter);
// kv_find_classdef, kv_prepare_class, kv_make_class_matrix.
KavuValue *kv_new_class_matrix(const char *name, int64_t rows, int64_t cols, int32_t *counter);
// Instruction 25 on a class definition called with n arguments: pops the
// arguments and pushes the class matrix.
void kv_construct_class(KavuValue *def, int32_t n);
// A copy of an instance: members copied by value, definition records
// shared; null on failure.
KavuValue *kv_copy_class_instance(const KavuValue *inst);
// The definition of the class of a class value's first instance, or null.
KavuValue *kv_class_of(const KavuValue *v);
// The class name of a definition record.
const char *kv_classdef_name(const KavuValue *def);
// Releases what a definition holds (the parent cache, the static
// variables, cached member functions) before its record is freed.
void kv_classdef_free_parts(KavuValue *def);
// Instructions 164 (a member function by its record) and 168 (a virtual
// function by name).
void kv_op_call_member();
void kv_op_call_virtual_name();
// Runs the destructors of the class matrix m being freed (own class
// first, every instance); nothing outside a running statement.
void kv_class_run_destructors(KavuValue *m);
// True when member function `member` of the class of def or of an
// ancestor is declared static (searched in the member-function tables).
bool kv_class_member_static(const KavuValue *def, const char *member);
// Clears those holdings without releasing them (everything is being
// freed and references between the records are cut first).
void kv_classdef_forget_parts(KavuValue *def);
// Instruction 163: a static variable of the class of the instance on top.
void kv_op_class_static();
// Instructions 156-159 (a class local) and 160-162 (the default of an
// optional class argument the caller did not pass).
void kv_op_class_local(int32_t op);
// Instruction 165: a direct call of the version of a virtual function
// that the class at slot c of the instance holds (super.f()).
void kv_op_call_virtual();
// Instruction 166: pushes the member function CLASS::NAME (cached for the
// statement), checking the class's compile stamp.
void kv_op_find_member_fn();
// Instruction 167: the class value on top converted to the class whose
// definition is at slot c of its instances (members copied).
void kv_op_class_convert();
// The number of slots of the instances of a definition, and slot i's
// name ("&0" for a definition slot), element and organisation codes.
int32_t kv_classdef_slots(const KavuValue *def);
bool kv_classdef_slot(const KavuValue *def, int32_t i, std::string *name, int32_t *el, int32_t *org);
// An instance of the prepared definition rebuilt from saved slot values
// (the pointer value saved, named by names): trusted takes value i for
// slot i, else the first value of the slot's name; a value that does not
// fit, or a missing one, gives the slot's default. No constructor runs.
// Null on failure.
KavuValue *kv_new_class_instance(KavuValue *def, int32_t *counter, KavuValue *saved,
                                 const std::vector<std::string> &names, bool trusted);
