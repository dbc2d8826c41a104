// Function definitions: the function header, the parameter list, typed
// declarations and return statements inside a body, the prologue of a
// function (argument checks, optional-argument defaults, declarations of
// locals and externals), the notes on unused and unset variables, strict
// mode, and the creation of function symbols from compiled code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct KavuValue;

// The function being compiled; reset for every compilation.
struct kvc_header {
    int32_t nargs = 0;        // number of arguments
    int32_t first_opt = -1;   // index of the first optional argument, -1 none
    int32_t ret_jump = -1;    // position of the shared return jump
    std::string cls, name;    // class name (members), function name (empty for a statement)
    bool in_body = false;     // declarations and return are recognised
    bool defining = false;    // a function definition (not a statement)
    bool member_static = false; // a static member function (no this)
    int ret_type = 0;         // return type (type-table index, function flag set)
};
extern kvc_header kvc_hdr;

void kvc_header_reset();
// Appends the run-time lookup of a function the code calls: 138 with an
// empty cache and the name, or for CLASS::NAME 166 with the class's
// compile stamp after the name.
void kvc_emit_fn_ref(const std::string &name);
// True for the words that begin a declaration (and, at the start of the
// input, a function definition).
bool kvc_is_type_word(int code);
// Parses a type name at the current token; its type-table index.
int kvc_type_name();
// A copy of type t with the function flag set.
int kvc_type_function(int t);
// Refuses a name that is already a function or a built-in (message
// printed); true when the name is free.
bool kvc_check_new_name(const std::string &name);
// Compiles a function definition from its return type to the end of its
// body.
void kvc_function_definition();
void kvc_declaration();
void kvc_return_statement();
// The shape and element checks of a declared type (opcodes 12, 26, 27,
// 29, 90 then 75, 76, 83, 85).
void kvc_emit_type_checks(int type);
// The prologue of a function definition: argument checks and defaults,
// strict-mode errors, the notes, the declarations.
void kvc_emit_function_prologue();
// True when the input at the current token begins a structure
// definition: struct NAME followed by the end of the line or '{'.
bool kvc_struct_definition_starts();
// Compiles struct NAME { members } into the whole code of the definition.
void kvc_struct_definition();
// The type of member `member` of struct sname, and its index; -1 after a
// message.
int kvc_struct_member(const std::string &sname, const std::string &member, int *type);
// Types a new global symbol from the global of that name in memory (a
// struct scalar of its structure).
void kvc_type_from_global(int symbol);
// Creates the function symbol of compiled code; null after a message.
KavuValue *kvc_new_function_symbol(bool is_statement, const char *name, const char *cls, const int32_t *words,
                                   size_t n, int element, int organisation);
