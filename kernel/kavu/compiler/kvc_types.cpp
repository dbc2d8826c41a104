// Compile-time types and symbols: see the header.
#include "kernel/kavu/compiler/kvc_types.h"

#include "kernel/kavu/compiler/kvc_lexer.h"

// Keeps the types and symbols of one compilation in two vectors and hands out indexes into them.
// Type lookups return a matching entry or append one through add_type, so asking twice for the
// same codes gives the same index. A new symbol takes its default type from the type table, and a
// symbol lookup may accept, or even change, a symbol of a related kind. Additions that fail report
// through kvc_fail and return 0, which is also an ordinary index, so the result alone does not
// show the failure.
kvc_tables kvc_tab;

namespace {

int add_type(const kvc_type &t)
{
    if (kvc_tab.types.size() >= KVC_TYPE_MAX) {
        kvc_fail("no room to add more types");
        return 0;
    }
    kvc_tab.types.push_back(t);
    return static_cast<int>(kvc_tab.types.size()) - 1;
}

}  // namespace

void kvc_tables_reset()
{
    kvc_tab.types.clear();
    // The function flag is 1 here, so kvc_type_find(KE_TRANS, KO_MATRIX, 0) does not match this
    // entry and adds its own.
    kvc_tab.types.push_back({KE_TRANS, KO_MATRIX, 1, -1, ""});
    kvc_tab.symbols.clear();
}

int kvc_type_find(int8_t el, uint8_t org, uint8_t fn)
{
    // A pointer asked for by codes alone points to a plain transmorphic matrix. The inner call
    // asks for KE_TRANS, so the recursion stops after one level.
    if (el == KE_POINTER) return kvc_type_pointer(org, fn, kvc_type_find(KE_TRANS, KO_MATRIX, 0));
    for (size_t i = 0; i < kvc_tab.types.size(); ++i) {
        const kvc_type &t = kvc_tab.types[i];
        if (t.el == el && t.org == org && t.fn == fn && t.name.empty()) return static_cast<int>(i);
    }
    return add_type({el, org, fn, -1, ""});
}

int kvc_type_pointer(uint8_t org, uint8_t fn, int32_t target)
{
    for (size_t i = 0; i < kvc_tab.types.size(); ++i) {
        const kvc_type &t = kvc_tab.types[i];
        if (t.el == KE_POINTER && t.org == org && t.fn == fn && t.target == target) return static_cast<int>(i);
    }
    return add_type({KE_POINTER, org, fn, target, ""});
}

int kvc_type_named(int8_t el, const std::string &name, uint8_t org, uint8_t fn)
{
    for (size_t i = 0; i < kvc_tab.types.size(); ++i) {
        const kvc_type &t = kvc_tab.types[i];
        if (t.el == el && t.org == org && t.fn == fn && t.name == name) return static_cast<int>(i);
    }
    return add_type({el, org, fn, -1, name});
}

int kvc_type_pointer_plain(uint8_t org) { return kvc_type_pointer(org, 0, kvc_type_find(KE_TRANS, KO_MATRIX, 0)); }

bool kvc_type_equal(int a, int b)
{
    for (;;) {
        if (a == b) return true;
        if (a < 0 || b < 0) return false;
        const kvc_type &x = kvc_tab.types[static_cast<size_t>(a)], &y = kvc_tab.types[static_cast<size_t>(b)];
        if (x.el != y.el || x.org != y.org || x.fn != y.fn) return false;
        // Pointers are equal when their targets are, so the loop steps down both chains together.
        // Pointer to real against pointer to string passes the first round and fails on the
        // element code in the second.
        if (x.el == KE_POINTER) {
            a = x.target;
            b = y.target;
            continue;
        }
        if (x.el == KE_STRUCT || x.el == KE_STRUCTDEF || x.el == KE_CLASS) return x.name == y.name;
        return true;
    }
}

const char *kvc_type_eltype_word(int8_t el)
{
    switch (el) {
    case KE_TRANS: return "transmorphic";
    case KE_REAL: return "real";
    case KE_STRING: return "string";
    case KE_COMPLEX: return "complex";
    case KE_NUMERIC: return "numeric";
    case KE_POINTER: return "pointer";
    case KE_STRUCT: return "struct";
    case KE_CLASS: return "class";
    case KE_CLASSDEF: return "classdef";
    case KE_STRUCTDEF: return "structdef";
    default: return "?";
    }
}

std::string kvc_type_text(int t)
{
    const kvc_type &x = kvc_tab.types[static_cast<size_t>(t)];
    std::string s = kvc_type_eltype_word(x.el);
    if (x.el == KE_STRUCT) s += " " + x.name;
    return s;
}

int kvc_symbol_find_kind(const std::string &name, uint8_t kind)
{
    for (size_t i = 0; i < kvc_tab.symbols.size(); ++i)
        if (kvc_tab.symbols[i].kind == kind && kvc_tab.symbols[i].name == name) return static_cast<int>(i);
    return -1;
}

int kvc_symbol_find(const std::string &name, uint8_t kind)
{
    int i = kvc_symbol_find_kind(name, kind);
    if (i >= 0) return i;
    // The symbol returned may be an external although a variable was asked for.
    if (kind == KS_VARIABLE) return kvc_symbol_find_kind(name, KS_EXTERNAL);
    if (kind == KS_EXTERNAL) {
        i = kvc_symbol_find_kind(name, KS_VARIABLE);
        // An undeclared global that was not assigned becomes an external;
        // arguments, locals and declared names keep their kind.
        kvc_symbol *s = i >= 0 ? &kvc_tab.symbols[static_cast<size_t>(i)] : nullptr;
        if (s && !s->assigned && s->storage == 1 && !s->declared) s->kind = KS_EXTERNAL;
        return i;
    }
    return -1;
}

int kvc_symbol_add(const std::string &name, uint8_t kind, uint8_t storage)
{
    // The check uses the wider lookup, so a variable clashes with an external of the same name,
    // while a function and a variable may share one.
    if (kvc_symbol_find(name, kind) >= 0) {
        kvc_fail(("symbol " + name + " multiply defined").c_str());
        return 0;
    }
    if (kvc_tab.symbols.size() >= KVC_SYMBOL_MAX) {
        kvc_fail("no room to add more symbols");
        return 0;
    }
    kvc_symbol s;
    s.name = name;
    s.kind = kind;
    s.storage = storage;
    s.type = kvc_type_find(KE_TRANS, KO_MATRIX, 0);
    kvc_tab.symbols.push_back(s);
    return static_cast<int>(kvc_tab.symbols.size()) - 1;
}

int kvc_symbol_mark(const std::string &name, uint8_t kind, int mark)
{
    int i = kvc_symbol_find(name, kind);
    if (i < 0) i = kvc_symbol_add(name, kind, 1);
    // This comes before the indexing because a failed add returns 0 even when the symbol table is
    // empty.
    if (kvc_ctl.failed) return 0;
    kvc_symbol &s = kvc_tab.symbols[static_cast<size_t>(i)];
    if (mark == 1) {
        s.set = true;
    } else {
        // What counts is the order of the marking calls: use then set leaves used_before_set true,
        // set then use leaves it false.
        if (!s.set) s.used_before_set = true;
        s.used = true;
    }
    return i;
}
