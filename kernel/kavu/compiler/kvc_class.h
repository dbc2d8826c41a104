// Class definitions: the class statement (members, access, final,
// virtual, static, new and destroy), the class-definition code it builds
// (header, variable, static, function, virtual, type and name records,
// the definition's hash), the lookups of class definitions by name, and
// the byte reversal of a definition's code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kernel/kavu/compiler/kvc_opcodes.h"

struct KavuValue;

// Header words of class-definition code.
enum kvc_classdef_word : int32_t {
    KCD_MARKER = 2, KCD_NAME = 3, KCD_HASH = 4, KCD_PARENT = 5, KCD_PARENT_HASH = 6, KCD_INHERITED = 8,
    KCD_NVARS = 9, KCD_NSTATIC = 10, KCD_NFUNCS = 11, KCD_NVIRT = 12, KCD_NEW = 13, KCD_DESTROY = 14,
    KCD_VARS = 15, KCD_STATICS = 16, KCD_FUNCS = 17, KCD_VIRTS = 18, KCD_TYPES = 19, KCD_HEADER = 23,
};
constexpr int32_t KVC_CLASSDEF_MARKER = OP_CLASSDEF;

// True when the input at the current token begins a class definition:
// class NAME followed by the end of the line, '{', or a word (extends)
// that does not begin a function header.
bool kvc_class_definition_starts();
// Compiles class NAME [extends PARENT] { members } into the whole code of
// the definition (kvc_code); the caller creates the function symbol.
void kvc_class_definition();
// The class definition of that name in memory; null after "class %s
// undefined" or "function %s() is not a class".
KavuValue *kvc_class_find(const std::string &name);
// True when a class definition of that name is in memory (no message).
bool kvc_is_class(const std::string &name);
// True when the names are equal or ancestor is a parent, grandparent, ...
// of cls.
bool kvc_class_derives(const std::string &cls, const std::string &ancestor);
// The parent class's name of class cls ("" when it extends none, and
// after the message of kvc_class_find).
std::string kvc_class_parent(const std::string &cls);
// True for a function record holding class-definition code.
bool kvc_is_classdef(const KavuValue *f);
// The text of the name record a name reference points at ("" when the
// reference leaves the code).
std::string kvc_classdef_text(const KavuValue *def, int32_t ref);
// The 32-bit one-at-a-time hash of n bytes.
uint32_t kvc_oaat_hash(const unsigned char *bytes, size_t n);
// Reverses the byte order of class-definition code of n words in place;
// true (after a message) on failure.
bool classdefrevbytes(int32_t *code, size_t n);

// A member variable found by kvc_class_var_lookup.
struct kvc_class_var {
    bool is_static = false;
    int type = 0;          // compiler type of the member
    int32_t index = 0;     // variable record index (the instance slot)
    int32_t position = 0;  // a static's record position in the class holding it
    int32_t level = 0;     // 0 the class itself, -1 its parent, ...
};
// Finds member variable name of class cls as code outside the class's
// member functions sees it (public members only); false after the
// message "%s not found in class %s" (none when quiet).
// With member set, the lookup is that of code in the class's own member
// functions: protected members and all of the class's own match too.
bool kvc_class_var_lookup(kvc_class_var *out, bool quiet, const std::string &cls, const std::string &name,
                          bool member = false);
// Compiles the member access on a class value of class cls (on top):
// 140 for a variable, 163 for a static; pushes nothing on the type stack
// (the caller does, with *type).
bool kvc_class_emit_member(const std::string &cls, const std::string &name, int *type, bool member = false);

// A member function found by kvc_class_fn_lookup.
struct kvc_class_fn {
    bool is_virtual = false, is_static = false;
    int type = 0;          // declared result type (function flag cleared)
    int32_t position = 0;  // the record's position in the class holding it
    int32_t level = 0;     // 0 the class itself, -1 its parent, ...
    std::string holder;    // the class whose record was found
};
// Finds member function name of class cls and its ancestors; false after
// "function %s() not declared in class %s" (none when quiet).
bool kvc_class_fn_lookup(kvc_class_fn *out, bool quiet, const std::string &cls, const std::string &name,
                         bool member = false);
// The class's own declaration of member function name (a function record
// or a virtual function record of level 0), for a definition cls::name:
// whether it is static and its declared result type; false after the
// message.
bool kvc_class_own_function(const std::string &cls, const std::string &name, bool *is_static, int *type);
// The class-definition words the member instructions carry: the slot of
// the class's definition in its instances (word 9 minus one) and its hash.
int32_t kvc_class_slot(const std::string &cls);
int32_t kvc_class_hash(const std::string &cls);

// The compiled member functions a class implements (its function records
// and its own virtual functions), in record order, for saving a class with
// its members: bind fails at the first missing one ("%s::%s not
// implemented"); collect skips missing ones (false beyond 500 records);
// all_defined tells whether none is missing; report_undefined prints
// "%s::%s() declared but not defined" for each missing one.
bool kvc_class_bind_functions(const KavuValue *def, std::vector<KavuValue *> *out);
// The same records as (member name, compiled function or null) pairs, for
// listing; false beyond 500 records.
bool kvc_class_member_list(const KavuValue *def, std::vector<std::pair<std::string, KavuValue *>> *out);
bool kvc_class_collect_functions(const KavuValue *def, std::vector<KavuValue *> *out);
bool kvc_class_all_defined(const KavuValue *def);
void kvc_class_report_undefined(const KavuValue *def);
