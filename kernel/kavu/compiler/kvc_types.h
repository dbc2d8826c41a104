// Compile-time types and the symbol table of one compilation. A type is an
// index into the type table: an element code, an organisation code, a
// function flag, a pointer's target and a struct or class name. Symbols
// are the names a statement uses: its globals and the functions it calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum kvc_element : int8_t {
    KE_TRANS = 0, KE_REAL = 1, KE_STRING = 2, KE_COMPLEX = 3, KE_NUMERIC = 4, KE_POINTER = 5,
    KE_STRUCT = 6, KE_CLASS = 7, KE_STRUCTDEF = -1, KE_CLASSDEF = -2,
};
enum kvc_org : uint8_t { KO_MATRIX = 0, KO_SCALAR = 1, KO_VECTOR = 2, KO_ROW = 3, KO_COL = 4, KO_VOID = 5 };

struct kvc_type {
    int8_t el;
    uint8_t org;
    uint8_t fn;
    int32_t target;   // pointer target, -1 otherwise
    std::string name; // struct or class name
};

constexpr int KVC_TYPE_MAX = 500;
constexpr int KVC_SYMBOL_MAX = 400;

enum kvc_sym_kind : uint8_t { KS_VARIABLE = 1, KS_FUNCTION = 2, KS_EXTERNAL = 3 };

struct kvc_symbol {
    std::string name;
    uint8_t storage = 1;  // 0 local, 1 global, 2 the hidden this
    uint8_t kind = KS_VARIABLE;
    int32_t type = 0;
    bool assigned = false, declared = false, set = false, used = false, used_before_set = false;
};

struct kvc_tables {
    std::vector<kvc_type> types;
    std::vector<kvc_symbol> symbols;
};
extern kvc_tables kvc_tab;

// Starts the tables of a compilation: one type (transmorphic matrix
// function), no symbols.
void kvc_tables_reset();
int kvc_type_find(int8_t el, uint8_t org, uint8_t fn);
int kvc_type_pointer(uint8_t org, uint8_t fn, int32_t target);
int kvc_type_pointer_plain(uint8_t org);
// The struct or class entry of that name and codes, added when absent.
int kvc_type_named(int8_t el, const std::string &name, uint8_t org, uint8_t fn);
bool kvc_type_equal(int a, int b);
const char *kvc_type_eltype_word(int8_t el);
// The type as messages write it ("real", "struct name").
std::string kvc_type_text(int t);

int kvc_symbol_find_kind(const std::string &name, uint8_t kind);
int kvc_symbol_find(const std::string &name, uint8_t kind);
int kvc_symbol_add(const std::string &name, uint8_t kind, uint8_t storage);
// Finds or adds the symbol and marks it set (1) or used (2); its index.
int kvc_symbol_mark(const std::string &name, uint8_t kind, int mark);
