// Function definitions, declarations and function symbols: see the header.
#include "kernel/kavu/compiler/kvc_define.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/kavu/compiler/kvc_class.h"
#include "kernel/kavu/compiler/kvc_code.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_expr.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/compiler/kvc_types.h"
#include "kernel/kavu/vm/kv_class.h"
#include "kernel/kavu/vm/kv_struct.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/text/disp.h"

// Turns function definitions, struct definitions, declarations and return statements into code
// words and symbol table entries. A function is read by kvc_function_definition into kvc_hdr, the
// symbols and the body's code; kvc_emit_function_prologue then needs the finished symbol table,
// because its notes depend on what the body used and set. Arguments are the first symbols, so an
// index below kvc_hdr.nargs means an argument and the rest are locals, externals and functions.
// Errors are kept in kvc_ctl.failed, which callers test after a step, since index results such as
// 0 can also be valid.
kvc_header kvc_hdr;

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;

bool failed() { return kvc_ctl.failed != 0; }

const kvc_type &ty(int t) { return kvc_tab.types[static_cast<size_t>(t)]; }

int trans_matrix() { return kvc_type_find(KE_TRANS, KO_MATRIX, 0); }

kvc_symbol &sym(int i) { return kvc_tab.symbols[static_cast<size_t>(i)]; }

// The column of an opcode table row for an organisation: matrix (and
// void), vector and rowvector, colvector, scalar.
int org_column(uint8_t org)
{
    switch (org) {
    case KO_SCALAR: return 3;
    case KO_COL: return 2;
    case KO_VECTOR:
    case KO_ROW: return 1;
    default: return 0;
    }
}

// Initialisation opcode of a typed local; 0 for an unknown type.
int32_t local_opcode(int t)
{
    // Rows follow the element type and columns follow org_column. The first row also serves
    // transmorphic and numeric, so an untyped vector starts with the real rowvector opcode.
    static const int32_t rows[6][4] = {
        {OP_NEW_LOCAL, OP_LOCAL_REAL_ROWVECTOR, OP_LOCAL_REAL_COLVECTOR, OP_LOCAL_REAL_SCALAR},
        {OP_LOCAL_COMPLEX_MATRIX, OP_LOCAL_COMPLEX_ROWVECTOR, OP_LOCAL_COMPLEX_COLVECTOR, OP_LOCAL_COMPLEX_SCALAR},
        {OP_LOCAL_STRING_MATRIX, OP_LOCAL_STRING_ROWVECTOR, OP_LOCAL_STRING_COLVECTOR, OP_LOCAL_STRING_SCALAR},
        {OP_LOCAL_POINTER_MATRIX, OP_LOCAL_POINTER_ROWVECTOR, OP_LOCAL_POINTER_COLVECTOR, OP_LOCAL_POINTER_SCALAR},
        {OP_LOCAL_STRUCT_MATRIX, OP_LOCAL_STRUCT_ROWVECTOR, OP_LOCAL_STRUCT_COLVECTOR, OP_LOCAL_STRUCT_SCALAR},
        {OP_LOCAL_CLASS_MATRIX, OP_LOCAL_CLASS_ROWVECTOR, OP_LOCAL_CLASS_COLVECTOR, OP_LOCAL_CLASS_SCALAR},
    };
    const int c = org_column(ty(t).org);
    switch (ty(t).el) {
    case KE_TRANS:
    case KE_REAL:
    case KE_NUMERIC: return rows[0][c];
    case KE_COMPLEX: return rows[1][c];
    case KE_STRING: return rows[2][c];
    case KE_POINTER: return rows[3][c];
    case KE_STRUCT: return rows[4][c];
    case KE_CLASS: return rows[5][c];
    // declarations() turns this 0 into a compile error instead of emitting it as an opcode.
    default: return 0;
    }
}

// Default opcode of an optional argument; 0 where none exists.
int32_t optional_opcode(int t)
{
    // The two zeros are struct and class scalars, which have no default value; arg_prologue
    // refuses such arguments before it asks for an opcode.
    static const int32_t rows[6][4] = {
        {OP_OPTIONAL_REAL_MATRIX, OP_OPTIONAL_REAL_ROWVECTOR, OP_OPTIONAL_REAL_COLVECTOR, OP_OPTIONAL_REAL_SCALAR},
        {OP_OPTIONAL_COMPLEX_MATRIX, OP_OPTIONAL_COMPLEX_ROWVECTOR, OP_OPTIONAL_COMPLEX_COLVECTOR,
         OP_OPTIONAL_COMPLEX_SCALAR},
        {OP_OPTIONAL_STRING_MATRIX, OP_OPTIONAL_STRING_ROWVECTOR, OP_OPTIONAL_STRING_COLVECTOR,
         OP_OPTIONAL_STRING_SCALAR},
        {OP_OPTIONAL_POINTER_MATRIX, OP_OPTIONAL_POINTER_ROWVECTOR, OP_OPTIONAL_POINTER_COLVECTOR,
         OP_OPTIONAL_POINTER_SCALAR},
        {OP_OPTIONAL_STRUCT_MATRIX, OP_OPTIONAL_STRUCT_ROWVECTOR, OP_OPTIONAL_STRUCT_COLVECTOR, 0},
        {OP_OPTIONAL_CLASS_MATRIX, OP_OPTIONAL_CLASS_ROWVECTOR, OP_OPTIONAL_CLASS_COLVECTOR, 0},
    };
    const int c = org_column(ty(t).org);
    switch (ty(t).el) {
    case KE_TRANS:
    case KE_REAL:
    case KE_NUMERIC: return rows[0][c];
    case KE_COMPLEX: return rows[1][c];
    case KE_STRING: return rows[2][c];
    case KE_POINTER: return rows[3][c];
    case KE_STRUCT: return rows[4][c];
    case KE_CLASS: return rows[5][c];
    default: return 0;
    }
}

// The run-time type word of a typed global (opcode 120).
int32_t runtime_type_word(int t)
{
    const kvc_type &x = ty(t);
    int32_t el = 1, shape = 1;
    switch (x.el) {
    case KE_COMPLEX: el = 2; break;
    case KE_STRING: el = 3; break;
    case KE_POINTER:
    case KE_STRUCT:
    case KE_CLASS: el = 4; break;
    // Transmorphic, real and numeric share element code 1; the word does not tell them apart.
    default: el = 1; break;
    }
    switch (x.org) {
    case KO_VECTOR: shape = 2; break;
    case KO_ROW: shape = 3; break;
    case KO_COL: shape = 4; break;
    case KO_SCALAR: shape = 5; break;
    // Void overrides the element code chosen above, so it gives 257, the same word as a real
    // matrix.
    case KO_VOID: el = 1; shape = 1; break;
    default: shape = 1; break;
    }
    // The element code goes in the high part and the shape in the low byte: a string colvector is
    // 3 * 256 + 4 = 772, a real scalar 256 + 5 = 261.
    return el * 256 + shape;
}

void note(const std::string &text) { disp_text_at(LEVEL_TEXT, "note: " + text + "\n"); }

// The ado-file scope functions are created in ("" for none).
const char *ado_scope() { return interp.program_scope; }

std::string scope_prefix() { return ado_scope()[0] ? std::string(ado_scope()) + "." : std::string(); }

// A function of that name that a new definition would clash with: while
// an ado-file scope is current only the scope's own functions count.
KavuValue *existing_function(const std::string &name, const char *sub)
{
    if (ado_scope()[0]) return kv_find_scoped(ado_scope(), name.c_str(), sub);
    return kv_find_function(nullptr, name.c_str(), sub);
}

// The function header: a name, or ( doppelganger ) NAME. The names go
// into the header as soon as they are read, so that the note after a
// refused definition names the function even when the name itself is
// what was refused.
void function_header()
{
    kvc_hdr.cls.clear();
    kvc_hdr.name.clear();
    if (kvc_lex.code == KT_NAME && kvc_peek_token() == KT_COLONCOLON) {
        // CLASS::MEMBER: a member function the class declares.
        const std::string cls = kvc_lex.text;
        kvc_advance();
        kvc_advance();
        // new is a keyword and does not arrive as KT_NAME, so it is let through separately as a
        // member name.
        if (kvc_lex.code != KW_NEW && !kvc_expect(KT_NAME)) return;
        const std::string member = kvc_lex.text;
        kvc_hdr.cls = cls;
        kvc_hdr.name = member;
        bool is_static = false;
        int declared = 0;
        if (!kvc_class_own_function(cls, member, &is_static, &declared)) return;
        // A member function is stored under the class name with the member as the second key, the
        // same pairing kvc_new_function_symbol uses when it creates one.
        if (existing_function(cls, member.c_str())) {
            kvc_fail((scope_prefix() + cls + "::" + member + "() already exists").c_str());
            return;
        }
        // The definition returns what the class declared.
        const kvc_type &d = ty(declared), &r = ty(kvc_hdr.ret_type);
        if (d.el != r.el || d.org != r.org) {
            // Indexed by the KO_ value, so the order of the words must stay in step with those
            // constants. Void has no entry and is printed without an element type.
            static const char *const orgs[] = {"matrix", "scalar", "vector", "rowvector", "colvector"};
            std::string was = "void";
            if (d.org != KO_VOID)
                was = std::string(kvc_type_eltype_word(d.el)) + " " + (d.org < 5 ? orgs[d.org] : "matrix");
            kvc_fail((cls + "::" + member + "() previously declared as " + was).c_str());
            return;
        }
        kvc_hdr.member_static = is_static;
        kvc_ctl.member_fn = true;
        kvc_advance();
        return;
    }
    if (kvc_lex.code == '(') {
        kvc_advance();
        if (kvc_lex.code != KT_NAME || kvc_lex.text != "doppelganger") {
            const std::string found = kvc_lex.code == KT_EOL ? "nothing" : kvc_lex.text;
            kvc_fail(("'" + found + "' found where 'doppelganger' expected").c_str());
            return;
        }
        kvc_advance();
        if (!kvc_expect(')')) return;
        kvc_advance();
        if (!kvc_expect(KT_NAME)) return;
        const std::string name = kvc_lex.text;
        kvc_hdr.name = name;
        if (existing_function(name, nullptr)) {
            kvc_fail((scope_prefix() + name + "() already exists").c_str());
            return;
        }
        // The opposite of the test in kvc_check_new_name: this form requires that a built-in of
        // that name exists, where an ordinary definition is refused for it.
        if (kvc_find_builtin(name.c_str(), interp.version) < 0) {
            kvc_fail((name + "() is not built-in").c_str());
            return;
        }
        kvc_advance();
        return;
    }
    if (!kvc_expect(KT_NAME)) return;
    kvc_hdr.name = kvc_lex.text;
    if (!kvc_check_new_name(kvc_lex.text)) return;
    kvc_advance();
}

void param_list()
{
    for (;;) {
        if (failed()) return;
        if (kvc_lex.code == KT_EOL) kvc_need_line();
        // Tested before an argument is read, which lets "()" through with no arguments and also
        // takes the parenthesis that ends a longer list.
        if (kvc_lex.code == ')') {
            kvc_advance();
            return;
        }
        if (kvc_lex.code == '|') {
            // nargs has not been raised yet, so it is the index of the argument that follows: in
            // "(a, | b, c)" first_opt becomes 1. A further bar leaves the first value in place,
            // and a negative value means that no argument is optional.
            if (kvc_hdr.first_opt < 0) kvc_hdr.first_opt = kvc_hdr.nargs;
            kvc_advance();
            if (kvc_lex.code == KT_EOL) kvc_need_line();
        }
        // Raised once for the symbol added below; the count and the symbol indexes must agree,
        // since is_arg and arg_prologue tell arguments from locals by comparing the two.
        ++kvc_hdr.nargs;
        int t = trans_matrix();
        if (kvc_is_type_word(kvc_lex.code)) t = kvc_type_name();
        if (!kvc_expect(KT_NAME)) return;
        const std::string name = kvc_lex.text;
        kvc_advance();
        uint8_t kind = KS_VARIABLE;
        // A name followed by "()" declares an argument that receives a function, which is later
        // checked with OP_ARG_FN_CHECK instead of type checks.
        if (kvc_lex.code == '(' && kvc_peek_token() == ')') {
            kind = KS_FUNCTION;
            kvc_advance();
            kvc_advance();
        }
        const int i = kvc_symbol_add(name, kind, 0);
        if (failed()) return;
        sym(i).type = t;
        sym(i).declared = true;
        if (kvc_lex.code == ',') {
            kvc_advance();
            if (kvc_lex.code == KT_EOL) kvc_need_line();
            // Without this test the top of the loop would accept the parenthesis in "(a, )" as a
            // regular end of the list.
            if (kvc_lex.code != KT_NAME && kvc_lex.code != '|' && !kvc_is_type_word(kvc_lex.code)) {
                kvc_expect(KT_NAME);
                return;
            }
            continue;
        }
        if (kvc_lex.code != ')') {
            kvc_expect(')');
            return;
        }
    }
}

void emit_name_op(int32_t op, const std::string &name)
{
    kvc_emit(op);
    kvc_emit_string(name);
}

bool is_arg(size_t i) { return static_cast<int32_t>(i) < kvc_hdr.nargs; }

void arg_prologue()
{
    const int32_t n = kvc_hdr.nargs;
    // A fixed list checks one count, an optional part a range: "(a, | b, c)" emits OP_ARGS_RANGE 1
    // 3, followed by the default opcodes of b and c. The defaults stand ahead of the type checks
    // so that these also cover arguments that were not passed.
    if (kvc_hdr.first_opt < 0) {
        kvc_emit(OP_ARGS_EXACT);
        kvc_emit(n);
    } else {
        kvc_emit(OP_ARGS_RANGE);
        kvc_emit(kvc_hdr.first_opt);
        kvc_emit(n);
        for (int32_t i = kvc_hdr.first_opt; i < n && !failed(); ++i) {
            const kvc_symbol &s = sym(i);
            if (s.kind == KS_FUNCTION) {
                kvc_fail("function arguments cannot be optional");
                return;
            }
            const kvc_type &t = ty(s.type);
            if ((t.el == KE_STRUCT || t.el == KE_CLASS) && t.org == KO_SCALAR) {
                const char *what = t.el == KE_STRUCT ? "struct" : "class";
                disp_kmcl_at(LEVEL_ERROR, std::string("{p 0 4 2}\n") + what +
                                              " scalars may not be received as optional arguments.{break}\n"
                                              "Remove the qualifier -scalar- from the argument's declaration.\n"
                                              "Now, if the argument is not passed, you will receive a 0 x 0\n" +
                                              what + " and, if necessary, you can allocate it yourself.\n{p_end}\n");
                // The message was printed directly and not through kvc_fail, so the failure code
                // has to be set by hand to stop the compilation.
                kvc_ctl.failed = 3000;
                return;
            }
            kvc_emit(optional_opcode(s.type));
            // Arguments are numbered from 1 in this operand, but from 0 in the OP_PUSH_LOCAL
            // below.
            kvc_emit(i + 1);
            kvc_emit_string(s.name);
        }
    }
    // An argument is pushed, tested and popped again before the next one, so the stack is level
    // when the checks are done.
    for (int32_t i = 0; i < n && !failed(); ++i) {
        if (sym(i).storage == 2) continue;  // the instance of a member function
        kvc_emit(OP_PUSH_LOCAL);
        kvc_emit(i);
        kvc_emit(sym(i).kind == KS_FUNCTION ? OP_ARG_FN_CHECK : OP_ARG_CHECK);
        if (sym(i).kind != KS_FUNCTION) kvc_emit_type_checks(sym(i).type);
        kvc_emit(OP_POP);
    }
}

// Undeclared variables become locals, or (strict mode) errors; then the
// notes. False after the strict-mode failure.
bool variable_checks()
{
    bool undeclared = false;
    for (size_t i = 0; i < kvc_tab.symbols.size(); ++i) {
        kvc_symbol &s = kvc_tab.symbols[i];
        // Storage 1 without a declaration is a name the body used and nothing declared. Declared
        // externals and functions keep their storage.
        if (is_arg(i) || s.storage != 1 || s.kind == KS_FUNCTION || s.declared) continue;
        if (perm_settings.kavustrict) {
            disp_text_at(LEVEL_ERROR, "variable " + s.name + " undeclared\n");
            undeclared = true;
            // The loop goes on after an undeclared name, so one compilation lists them all before
            // it fails.
            continue;
        }
        s.storage = 0;
        s.kind = KS_VARIABLE;
    }
    if (undeclared) {
        // A code set by an earlier error is kept.
        if (!kvc_ctl.failed) kvc_ctl.failed = 3000;
        return false;
    }
    // This pass must follow the one above, which turns undeclared names into KS_VARIABLE; earlier
    // they would be missed.
    for (size_t i = 0; i < kvc_tab.symbols.size(); ++i) {
        const kvc_symbol &s = kvc_tab.symbols[i];
        if (is_arg(i) || s.kind != KS_VARIABLE || !s.used_before_set) continue;
        const kvc_type &t = ty(s.type);
        // The prologue stores a new instance in these locals before the body runs, so using one
        // without an assignment is normal.
        if ((t.el == KE_STRUCT || t.el == KE_CLASS) && t.org == KO_SCALAR) continue;
        note("variable " + s.name + " may be used before set");
    }
    for (size_t i = 0; i < kvc_tab.symbols.size(); ++i) {
        const kvc_symbol &s = kvc_tab.symbols[i];
        if (is_arg(i)) {
            // For an argument, assigning to it is enough to count as use.
            if (s.used || s.set) continue;
            note(s.kind == KS_FUNCTION ? "function " + s.name + "() unused" : "argument " + s.name + " unused");
            continue;
        }
        // Setting an external has an effect outside the function and counts as use. A local must
        // be read: one that is assigned and not read gets "set but not used", one that is neither
        // gets "unused".
        if (s.storage == 1 ? (s.used || s.set) : s.used) continue;
        const std::string what = s.kind == KS_FUNCTION ? "function " + s.name + "()" : "variable " + s.name;
        note(what + (s.storage != 1 && s.set ? " set but not used" : " unused"));
    }
    return true;
}

void declarations()
{
    // Starts after the arguments, which the caller has already supplied. Setup code is emitted in
    // symbol order, and later opcodes address a local by that same symbol index, so the order here
    // must not change.
    for (size_t i = static_cast<size_t>(kvc_hdr.nargs); i < kvc_tab.symbols.size() && !failed(); ++i) {
        const kvc_symbol &s = kvc_tab.symbols[i];
        if (s.storage == 1 && s.kind == KS_FUNCTION) {
            kvc_emit_fn_ref(s.name);
        } else if (s.storage == 1) {
            kvc_emit(OP_BIND_TYPED);
            kvc_emit(runtime_type_word(s.type));
            kvc_emit_string(s.name);
        } else if (s.storage == 0) {
            // A static member function has no instance whose members a
            // local of a member's name could stand for.
            kvc_class_var v;
            // A local is refused in a static member function if its name is that of a nonstatic
            // class variable; otherwise a mistaken member access would quietly become a new local.
            if (kvc_hdr.member_static && !kvc_hdr.cls.empty() &&
                kvc_class_var_lookup(&v, true, kvc_hdr.cls, s.name, true) && !v.is_static) {
                kvc_fail((kvc_hdr.cls + "::" + kvc_hdr.name + "(): static function may not access nonstatic member")
                             .c_str());
                return;
            }
            const int32_t op = local_opcode(s.type);
            if (op == 0) {
                kvc_fail("sysfail 41");
                return;
            }
            emit_name_op(op, s.name);
        } else {
            kvc_fail("system failure:  illegal storage class");
        }
    }
}

}  // namespace

void kvc_header_reset() { kvc_hdr = kvc_header(); }

void kvc_emit_fn_ref(const std::string &name)
{
    // CLASS::NAME is looked up with the class's compile stamp (166).
    const size_t colons = name.find("::");
    int32_t hash = 0;
    if (colons != std::string::npos) {
        if (!kvc_class_find(name.substr(0, colons))) return;
        hash = kvc_class_hash(name.substr(0, colons));
    }
    // Both forms have the same layout up to the name: opcode, three zero words, string. The member
    // form alone adds the hash after it, so the opcode and the trailing word must be changed
    // together.
    kvc_emit(colons == std::string::npos ? OP_FIND_FN : OP_FIND_MEMBER_FN);
    kvc_emit(0);
    kvc_emit(0);
    kvc_emit(0);
    kvc_emit_string(name);
    if (colons != std::string::npos) kvc_emit(hash);
}

// function is left out of the list, so callers that accept it test KW_FUNCTION themselves. void is
// included although kvc_type_name reads it as an organisation.
bool kvc_is_type_word(int c)
{
    switch (c) {
    case KW_VECTOR: case KW_TRANSMORPHIC: case KW_STRING: case KW_VOID: case KW_MATRIX: case KW_SCALAR:
    case KW_ROWVECTOR: case KW_COLVECTOR: case KW_REAL: case KW_COMPLEX: case KW_NUMERIC: case KW_STRUCT:
    case KW_CLASS: case KW_POINTER:
        return true;
    default: return false;
    }
}

int kvc_type_function(int t)
{
    // Works on a copy so that the plain type keeps its own entry, and appends without looking for
    // an equal one. On a full table it returns 0, which is also a valid index, so the failure
    // shows in kvc_ctl.failed.
    kvc_type copy = ty(t);
    copy.fn = 1;
    if (kvc_tab.types.size() >= KVC_TYPE_MAX) {
        kvc_fail("no room to add more types");
        return 0;
    }
    kvc_tab.types.push_back(copy);
    return static_cast<int>(kvc_tab.types.size()) - 1;
}

// Reads an optional element type, then an optional organisation, and returns a type index.
// Whatever is left out gets a default: "real" alone is a real matrix, "scalar" alone a
// transmorphic scalar. The current token afterwards is the one behind the type.
int kvc_type_name()
{
    int8_t el = KE_TRANS;
    std::string name;
    int target = -1;
    switch (kvc_lex.code) {
    case KW_TRANSMORPHIC: el = KE_TRANS; break;
    case KW_REAL: el = KE_REAL; break;
    case KW_STRING: el = KE_STRING; break;
    case KW_COMPLEX: el = KE_COMPLEX; break;
    case KW_NUMERIC: el = KE_NUMERIC; break;
    case KW_POINTER: el = KE_POINTER; break;
    case KW_STRUCT: el = KE_STRUCT; break;
    case KW_CLASS: el = KE_CLASS; break;
    // No element word was found. The marker keeps the token from being consumed below, because it
    // may be the organisation word or already the name.
    default: el = -100; break;
    }
    if (el == -100) {
        el = KE_TRANS;
    } else {
        kvc_advance();
    }
    if (el == KE_STRUCT || el == KE_CLASS) {
        if (!kvc_expect(KT_NAME)) return 0;
        name = kvc_lex.text;
        kvc_advance();
    }
    // The parentheses hold the type pointed to, read by recursion, so "pointer(real scalar)
    // vector" is a vector of pointers to real scalars. "()" means a transmorphic matrix, a lone
    // function a function returning one, and a type followed by function a function returning that
    // type.
    if (el == KE_POINTER && kvc_lex.code == '(') {
        kvc_advance();
        if (kvc_lex.code == ')') {
            target = trans_matrix();
        } else if (kvc_lex.code == KW_FUNCTION) {
            target = kvc_type_find(KE_TRANS, KO_MATRIX, 1);
            kvc_advance();
        } else {
            target = kvc_type_name();
            if (kvc_lex.code == KW_FUNCTION) {
                target = kvc_type_function(target);
                kvc_advance();
            }
        }
        if (!kvc_expect(')')) return 0;
        kvc_advance();
    }
    uint8_t org = KO_MATRIX;
    switch (kvc_lex.code) {
    case KW_MATRIX: org = KO_MATRIX; kvc_advance(); break;
    case KW_SCALAR: org = KO_SCALAR; kvc_advance(); break;
    case KW_VECTOR: org = KO_VECTOR; kvc_advance(); break;
    case KW_ROWVECTOR: org = KO_ROW; kvc_advance(); break;
    case KW_COLVECTOR: org = KO_COL; kvc_advance(); break;
    case KW_VOID: org = KO_VOID; kvc_advance(); break;
    default: break;
    }
    if (failed()) return 0;
    // A pointer without parentheses still has target -1 and gets the transmorphic matrix as its
    // target.
    if (el == KE_POINTER) return kvc_type_pointer(org, 0, target >= 0 ? target : trans_matrix());
    if (el == KE_STRUCT || el == KE_CLASS) return kvc_type_named(el, name, org, 0);
    return kvc_type_find(el, org, 0);
}

// Reports a clash itself and returns false; true means that neither a function in the current
// scope nor a built-in has the name. Built-ins are looked up for the version in force, so the
// answer can depend on interp.version.
bool kvc_check_new_name(const std::string &name)
{
    if (KavuValue *f = existing_function(name, nullptr)) {
        // The message prefers the name stored with the function found and falls back on the name
        // asked for.
        std::string shown = f->name ? f->name->name : name;
        kvc_fail((scope_prefix() + shown + "() already exists").c_str());
        return false;
    }
    if (kvc_find_builtin(name.c_str(), interp.version) >= 0) {
        kvc_fail((name + "() is built-in").c_str());
        return false;
    }
    return true;
}

void kvc_function_definition()
{
    kvc_hdr.defining = true;
    // A definition that starts with the word function has no stated type and returns a
    // transmorphic matrix.
    int rt = kvc_lex.code == KW_FUNCTION ? trans_matrix() : kvc_type_name();
    if (failed()) return;
    // The return type is stored as a function type, with fn set, as the struct definition also
    // does with its own.
    if (!ty(rt).fn) rt = kvc_type_function(rt);
    kvc_hdr.ret_type = rt;
    if (kvc_lex.code == KW_FUNCTION) kvc_advance();
    function_header();
    if (failed()) return;
    if (!kvc_expect('(')) return;
    kvc_advance();
    // Added before param_list so that the instance is symbol 0 and the written arguments start at
    // 1. It is counted in nargs, so argument counts and first_opt include it.
    if (!kvc_hdr.cls.empty() && !kvc_hdr.member_static) {
        // The instance: a hidden first argument named this.
        ++kvc_hdr.nargs;
        const int i = kvc_symbol_add("this", KS_VARIABLE, 2);
        if (failed()) return;
        sym(i).type = kvc_type_named(KE_CLASS, kvc_hdr.cls, KO_SCALAR, 0);
        // Marked as set and used so that a method that does not touch its instance draws no note.
        sym(i).declared = sym(i).set = sym(i).used = true;
    }
    param_list();
    if (failed()) return;
    kvc_hdr.in_body = true;
    // Two jumps precede the body. If the code starts at 0, word 0 jumps over the second jump to
    // the body at 4, and words 2 and 3 are the exit jump. A return inside the body jumps back to
    // word 2, whose target is filled in when the end is known, so returns need no list of places
    // to patch.
    kvc_emit(OP_JUMP);
    kvc_fixup_add(KFX_POSITION);
    const int32_t to_body = kvc_pos();
    kvc_emit(0);
    kvc_hdr.ret_jump = kvc_pos();
    kvc_emit(OP_JUMP);
    kvc_fixup_add(KFX_POSITION);
    kvc_emit(0);
    if (failed()) return;
    kvc_code.words[static_cast<size_t>(to_body)] = kvc_pos();
    if (kvc_lex.code == KT_EOL) kvc_need_line();
    kvc_statement();
    kvc_hdr.in_body = false;
    if (failed()) return;
    if (!kvc_expect(KT_EOL)) return;
    // Reached when the body runs off its end: an empty result is pushed so that the exit finds a
    // value there too.
    kvc_emit(OP_PUSH_EMPTY);
    if (failed()) return;
    // The exit starts behind the push above, so a return statement that has pushed its own value
    // skips it. Both paths then go through the same checks of the return type.
    kvc_code.words[static_cast<size_t>(kvc_hdr.ret_jump + 1)] = kvc_pos();
    kvc_emit_type_checks(rt);
    kvc_emit(OP_RETURN);
}

// Declares the names of one line, all with the type read at its start. Names are separated by
// commas, and the list may go on in the next line after a comma.
void kvc_declaration()
{
    const bool external = kvc_lex.code == KW_EXTERNAL;
    if (external) kvc_advance();
    const int t = kvc_type_name();
    for (;;) {
        if (failed()) return;
        if (!kvc_expect(KT_NAME)) return;
        const std::string name = kvc_lex.text;
        kvc_advance();
        int i;
        if (external && kvc_lex.code == '(' && kvc_peek_token() == ')') {
            kvc_advance();
            kvc_advance();
            if (kvc_find_builtin(name.c_str(), interp.version) >= 0) {
                kvc_fail((name + "() is built-in").c_str());
                return;
            }
            // An external already in the symbol table is reused, so naming it again updates the
            // type of the same symbol. Locals go straight to kvc_symbol_add.
            i = kvc_symbol_find_kind(name, KS_FUNCTION);
            if (i < 0) i = kvc_symbol_add(name, KS_FUNCTION, 1);
        } else if (external) {
            i = kvc_symbol_find_kind(name, KS_EXTERNAL);
            if (i < 0) i = kvc_symbol_add(name, KS_EXTERNAL, 1);
        } else {
            i = kvc_symbol_add(name, KS_VARIABLE, 0);
        }
        if (failed()) return;
        sym(i).type = t;
        sym(i).declared = true;
        if (kvc_lex.code != ',') break;
        kvc_advance();
        if (kvc_lex.code == KT_EOL) kvc_need_line();
    }
    // A closing brace on the same line ends the declaration but belongs to the enclosing block, so
    // it is left as the current token.
    if (kvc_lex.code == '}' && kvc_ex.block_depth > 0) return;
    if (!kvc_expect(KT_EOL)) return;
    if (kvc_lex.code == ';') kvc_advance();
}

void kvc_return_statement()
{
    kvc_advance();
    if (kvc_lex.code == '(') {
        kvc_advance();
        kvc_expr_until(')');
        if (!kvc_expect(')')) return;
        kvc_advance();
    } else {
        // The exit code expects one value on the stack, so a return without parentheses pushes an
        // empty one.
        kvc_emit(OP_PUSH_EMPTY);
    }
    kvc_emit(OP_JUMP);
    kvc_fixup_add(KFX_POSITION);
    // The target is the exit jump in front of the body, whose position is known already, while the
    // exit itself has not been emitted yet.
    kvc_emit(kvc_hdr.ret_jump);
    if (kvc_lex.code == '}' && kvc_ex.block_depth > 0) return;
    if (!kvc_expect(KT_EOL)) return;
    if (kvc_lex.code == ';') kvc_advance();
}

// Emits the shape test and then the element test for the value on top of the stack: a real scalar
// gives OP_SCALAR and OP_IS_REAL. A transmorphic matrix emits nothing, and pointers, structs and
// classes get a shape test at most. Used for arguments and for the return value.
void kvc_emit_type_checks(int t)
{
    switch (ty(t).org) {
    case KO_SCALAR: kvc_emit(OP_SCALAR); break;
    case KO_VECTOR: kvc_emit(OP_IS_VECTOR); break;
    case KO_ROW: kvc_emit(OP_IS_ROW); break;
    case KO_COL: kvc_emit(OP_IS_COL); break;
    case KO_VOID: kvc_emit(OP_IS_VOID); break;
    default: break;
    }
    switch (ty(t).el) {
    case KE_REAL: kvc_emit(OP_IS_REAL); break;
    case KE_STRING: kvc_emit(OP_IS_STRING); break;
    case KE_COMPLEX: kvc_emit(OP_IS_COMPLEX); break;
    case KE_NUMERIC: kvc_emit(OP_IS_NUMERIC); break;
    default: break;
    }
}

void kvc_emit_function_prologue()
{
    // Struct- and class-scalar locals get a new instance when the function
    // starts: their definitions are called, so they are functions the code
    // uses.
    std::vector<std::string> defs;
    for (size_t i = static_cast<size_t>(kvc_hdr.nargs); i < kvc_tab.symbols.size(); ++i) {
        kvc_symbol &s = kvc_tab.symbols[i];
        const kvc_type &t = ty(s.type);
        if (s.kind == KS_FUNCTION || (t.el != KE_STRUCT && t.el != KE_CLASS) || t.org != KO_SCALAR) continue;
        s.used = true;
        defs.push_back(t.name);
    }
    // Marking may add symbols, so it waits until the walk over the table is finished. It must come
    // before declarations(), which emits the references through which these definitions are
    // called.
    for (const std::string &d : defs) kvc_symbol_mark(d, KS_FUNCTION, 2);
    arg_prologue();
    if (failed()) return;
    // Must run before declarations(), since it moves undeclared names from storage 1 to 0 and so
    // decides which setup code they get.
    if (!variable_checks()) return;
    declarations();
    // Struct scalars first, then class scalars.
    for (const int8_t el : {KE_STRUCT, KE_CLASS})
        for (size_t i = static_cast<size_t>(kvc_hdr.nargs); i < kvc_tab.symbols.size() && !failed(); ++i) {
            const kvc_symbol &s = kvc_tab.symbols[i];
            const kvc_type &t = ty(s.type);
            // Limited to true locals: an external of such a type is bound to its global and must
            // not be replaced by a new instance.
            if (s.kind == KS_FUNCTION || s.storage != 0 || t.el != el || t.org != KO_SCALAR) continue;
            // Calls the definition through its function symbol, stores the resulting instance in
            // local i and pops it from the stack.
            kvc_emit(OP_CALL_USER);
            kvc_emit(kvc_symbol_find_kind(t.name, KS_FUNCTION));
            kvc_emit(0);
            kvc_emit(OP_STORE_LOCAL);
            kvc_emit(static_cast<int32_t>(i));
            kvc_emit(OP_POP);
        }
}

// Tells a definition from a declaration by looking two tokens ahead: "struct S {" or "struct S" at
// the end of the line defines, "struct S scalar x" declares.
bool kvc_struct_definition_starts()
{
    if (kvc_lex.code != KW_STRUCT) return false;
    const kvc_lex_state saved = kvc_lex;
    kvc_advance();
    bool yes = false;
    if (kvc_lex.code == KT_NAME) {
        kvc_advance();
        yes = kvc_lex.code == KT_EOL || kvc_lex.code == '{';
    }
    // The lexer is put back in both cases, so the caller again stands on the word struct.
    kvc_lex = saved;
    return yes;
}

namespace {

struct member_rec {
    int sym;
    int32_t desc = 0, name_pos = 0;
};

// One member line: a type, then names separated by commas, to the end of
// the line, ';' or '}'.
void struct_member_line()
{
    if (!kvc_is_type_word(kvc_lex.code)) {
        kvc_fail("type declaration required");
        return;
    }
    const int t = kvc_type_name();
    for (;;) {
        if (!kvc_expect(KT_NAME)) return;
        // Members are kept as ordinary symbols, and their order in the table becomes their number
        // in the struct.
        const int i = kvc_symbol_add(kvc_lex.text, KS_VARIABLE, 0);
        if (failed()) return;
        sym(i).type = t;
        sym(i).declared = true;
        kvc_advance();
        if (kvc_lex.code == ',') {
            kvc_advance();
            continue;
        }
        if (kvc_lex.code == ';') {
            kvc_advance();
            return;
        }
        // Both tokens are left for the loop in kvc_struct_definition, which fetches the next line
        // or ends the struct.
        if (kvc_lex.code == KT_EOL || kvc_lex.code == '}') return;
        kvc_expect(KT_EOL);
        return;
    }
}

// Emits the descriptor chain of type t; returns the first descriptor's
// position. names collects (descriptor position, struct name) pairs.
int32_t emit_chain(int t, std::vector<std::pair<int32_t, std::string>> *names)
{
    const int32_t first = kvc_pos();
    for (;;) {
        const kvc_type &x = ty(t);
        const int32_t at = kvc_pos();
        // A descriptor is six words: the tag 1, element type, organisation, function flag, name
        // position and position of the next descriptor.
        kvc_emit(1);
        kvc_emit(x.el);
        kvc_emit(x.org);
        kvc_emit(x.fn);
        // Stays -1 for an unnamed type. For a struct or class name, kvc_struct_definition patches
        // this word once the name record has been placed.
        kvc_emit(-1);
        const bool deeper = x.el == KE_POINTER && x.target >= 0;
        // The next descriptor follows directly. For one that starts at 20 this word is at 25 and
        // holds 26, or -1 where the chain ends.
        kvc_emit(deeper ? kvc_pos() + 1 : -1);
        if (!x.name.empty()) names->push_back({at, x.name});
        if (!deeper || failed()) break;
        t = x.target;
    }
    return first;
}

int32_t emit_name_record(const std::string &text)
{
    kvc_emit(2);
    kvc_emit(kvc_name_words(text.size()) + 1);
    // Taken after the two leading words, so the returned position is that of the text itself and
    // not of its record.
    const int32_t at = kvc_pos();
    kvc_emit_bytes(text.c_str(), text.size() + 1);
    return at;
}

}  // namespace

// Expects the current token to be struct with a name behind it, as kvc_struct_definition_starts
// has established. It compiles no body: the function's code is a table of members that
// kvc_struct_member reads back.
void kvc_struct_definition()
{
    kvc_advance();  // struct
    if (!kvc_check_new_name(kvc_lex.text)) return;
    kvc_hdr.name = kvc_lex.text;
    kvc_hdr.ret_type = kvc_type_find(KE_STRUCTDEF, KO_SCALAR, 1);
    kvc_advance();
    if (kvc_lex.code == KT_EOL) kvc_need_line();
    if (!kvc_expect('{')) return;
    kvc_advance();
    for (;;) {
        if (failed()) return;
        if (kvc_lex.code == KT_EOL) {
            kvc_need_line();
            continue;
        }
        if (kvc_lex.code == '}') {
            kvc_advance();
            break;
        }
        struct_member_line();
    }
    if (!kvc_expect(KT_EOL)) return;
    // Every symbol counts as a member here, so the symbol table must be empty when the definition
    // starts.
    const int32_t n = static_cast<int32_t>(kvc_tab.symbols.size());
    kvc_emit(KVC_STAMP);
    kvc_emit(interp.version > 900 ? interp.version : 900);
    kvc_emit(OP_STRUCTDEF);
    kvc_emit(n);
    // Four words come first, then three for each member, filled with zeros until the positions are
    // known. Member j has its descriptor position in word 5 + 3j and its name position in word 6 +
    // 3j, so member 1 uses words 8 and 9. This holds only when the code starts at position 0.
    for (int32_t j = 0; j < n; ++j) {
        kvc_emit(0);
        kvc_emit(0);
        kvc_emit(0);
    }
    std::vector<std::vector<std::pair<int32_t, std::string>>> names(static_cast<size_t>(n));
    for (int32_t j = 0; j < n && !failed(); ++j) {
        const int32_t d = emit_chain(sym(j).type, &names[static_cast<size_t>(j)]);
        if (!failed()) kvc_code.words[static_cast<size_t>(5 + 3 * j)] = d;
    }
    for (int32_t j = 0; j < n && !failed(); ++j) {
        const int32_t at = emit_name_record(sym(j).name);
        if (failed()) return;
        kvc_code.words[static_cast<size_t>(6 + 3 * j)] = at;
        // Type names are placed after the member's own name and entered in word 4 of the
        // descriptor that asked for them.
        for (const auto &p : names[static_cast<size_t>(j)]) {
            const int32_t t = emit_name_record(p.second);
            if (failed()) return;
            kvc_code.words[static_cast<size_t>(p.first + 4)] = t;
        }
    }
    // Closes the records, which begin with 1 for a descriptor and 2 for a name.
    kvc_emit(3);
}

namespace {

// The compile-time type of a descriptor chain in a definition's code.
int type_of_descriptor(const int32_t *w, int64_t words, int32_t d, int depth)
{
    // Reads back what emit_chain wrote. A position outside the code, or a chain nested more than
    // 50 deep, which a cycle would cause, yields a transmorphic matrix instead of a read out of
    // bounds or endless recursion.
    if (d < 0 || d + 6 > words || depth > 50) return trans_matrix();
    const int8_t el = static_cast<int8_t>(w[d + 1]);
    const uint8_t org = static_cast<uint8_t>(w[d + 2]);
    const uint8_t fn = static_cast<uint8_t>(w[d + 3]);
    if (el == KE_POINTER) {
        const int target = w[d + 5] >= 0 ? type_of_descriptor(w, words, w[d + 5], depth + 1) : trans_matrix();
        return kvc_type_pointer(org, fn, target);
    }
    if (el == KE_STRUCT || el == KE_CLASS) {
        const int32_t p = w[d + 4];
        std::string name;
        // The search for the terminator is limited to the bytes left in the code, four per word. A
        // position of -1 or 0 leaves the name empty.
        if (p > 0 && p < words) name.assign(reinterpret_cast<const char *>(w + p), strnlen(reinterpret_cast<const char *>(w + p), static_cast<size_t>(words - p) * 4));
        return kvc_type_named(el, name, org, fn);
    }
    return kvc_type_find(el, org, fn);
}

}  // namespace

// Returns the member's number from 0 and sets *type, or reports an error, returns -1 and leaves
// *type alone. The struct's definition is loaded if it is not in memory yet.
int kvc_struct_member(const std::string &sname, const std::string &member, int *type)
{
    const KavuValue *def = kv_find_or_load(kv_scope(), sname.c_str(), nullptr);
    if (!def) {
        kvc_fail(("struct " + sname + " undefined").c_str());
        return -1;
    }
    if (!kv_is_structdef(def)) {
        kvc_fail(("function " + sname + "() is not a struct").c_str());
        return -1;
    }
    const int32_t n = kv_structdef_members(def);
    for (int32_t j = 0; j < n; ++j) {
        if (member != kv_structdef_member_name(def, j)) continue;
        // The word index must match the layout written by kvc_struct_definition; rows holds the
        // length of the code in words.
        const int32_t *w = static_cast<const int32_t *>(def->data);
        *type = type_of_descriptor(w, def->rows, w[5 + 3 * j], 0);
        return j;
    }
    kvc_fail((member + " not found -- struct " + sname + " contains no such member").c_str());
    return -1;
}

// Gives symbol i a more exact type from the value the global has at compile time. If the global
// does not exist, is not 1 x 1 or holds something other than a struct, a class instance or a
// pointer to a struct, the type stays as it was.
void kvc_type_from_global(int i)
{
    kvc_symbol &s = sym(i);
    const KavuValue *g = kv_find_global_any(s.name.c_str());
    if (!g || g->rows != 1 || g->cols != 1) return;
    if (const char *sn = kv_struct_name_of(g)) {
        s.type = kvc_type_named(KE_STRUCT, sn, KO_SCALAR, 0);
        return;
    }
    if (const KavuValue *def = kv_class_of(g)) {
        s.type = kvc_type_named(KE_CLASS, kv_classdef_name(def), KO_SCALAR, 0);
        return;
    }
    if (g->eltype != KV_POINTER || kv_is_function(g) || g->view) return;
    const KavuValue *target = static_cast<KavuValue *const *>(g->data)[0];
    // A null pointer or a pointer to a function says nothing about a struct, so the type is left
    // unchanged.
    if (!target || kv_is_function(target)) return;
    if (const char *sn = kv_struct_name_of(target)) {
        // The shape of the target decides its organisation: 1 x 1 becomes a struct scalar, other
        // sizes a struct matrix.
        const int st = kvc_type_named(KE_STRUCT, sn, target->rows == 1 && target->cols == 1 ? KO_SCALAR : KO_MATRIX, 0);
        s.type = kvc_type_pointer(KO_SCALAR, 0, st);
    }
}

KavuValue *kvc_new_function_symbol(bool is_statement, const char *name, const char *cls, const int32_t *words,
                                   size_t n, int element, int organisation)
{
    // While an ado-file runs, what it defines is private to its scope; the
    // statement's own temporary function is always global.
    const char *scope = is_statement ? nullptr : ado_scope();
    const bool member = cls && *cls;
    KavuValue *f = member ? kv_new_function(scope, cls, name, n * 4) : kv_new_function(scope, name, nullptr, n * 4);
    if (!f) {
        std::string text = "cannot create " + (is_statement ? std::string() : scope_prefix());
        text += member ? std::string(cls) + "::" + name : std::string(name);
        kvc_fail((text + "():  insufficient memory").c_str());
        return nullptr;
    }
    std::memcpy(f->data, words, n * 4);
    // A function reuses the fields of a matrix value: rows is the number of code words, cols the
    // element type and eltype the organisation of its result. Code that reads these fields must
    // first know that the value is a function.
    f->rows = static_cast<int64_t>(n);
    f->cols = element;
    f->eltype = static_cast<int16_t>(organisation);
    return f;
}
