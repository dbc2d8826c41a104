// The expression compiler: see the header.
#include "kernel/kavu/compiler/kvc_expr.h"

#include <cmath>
#include <cstring>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/kavu/compiler/kvc_class.h"
#include "kernel/kavu/compiler/kvc_code.h"
#include "kernel/kavu/compiler/kvc_define.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/compiler/kvc_types.h"
#include "kernel/output/text/disp.h"

// Compiles one expression by recursive splitting: gather reads its tokens into kvc_ex.toks,
// check_brackets proves that the brackets pair up, and compile_range then works on half-open
// ranges [a, b) of token positions. A range is split at its loosest operator, the parts are
// compiled, and the operator's word is emitted after its operands, so the code runs on a value
// stack. kvc_ex.types mirrors that stack at compile time: a compiled value leaves one type entry,
// and an operator replaces its operands' entries with the type of the result. The first failure
// sets kvc_ctl.failed; after that the type stack and the emitted words may be incomplete, so
// results are used only once failed() has been tested.
kvc_expr_state kvc_ex;

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
// Bounds the types waiting on the compile-time stack, which grows with nesting and argument count,
// not with the length of the expression as such.
constexpr int KVC_TYPE_STACK_MAX = 999;

bool failed() { return kvc_ctl.failed != 0; }

// Reports text that already carries markup. An earlier failure returns at once, so the first
// message is the one the user sees and follow-up errors stay silent.
void fail_kmcl(const std::string &kmcl)
{
    if (failed()) return;
    disp_kmcl_at(LEVEL_ERROR, kmcl);
    kvc_ctl.failed = 3000;
}

// Type indexes are plain ints, and a negative one would turn into a huge size_t here. That is why
// a pointer's target is tested for >= 0 before it is used as an index.
const kvc_type &ty(int t) { return kvc_tab.types[static_cast<size_t>(t)]; }

// A full stack refuses the entry and leaves the stack as it was, so a caller that goes on to use
// the type has to look at failed() first.
void push_type(int t)
{
    if (kvc_ex.types.size() >= KVC_TYPE_STACK_MAX) {
        kvc_fail("expression too long");
        return;
    }
    kvc_ex.types.push_back(t);
}

// An empty stack gives index 0 instead of failing. This lets callers such as compile_conditional
// pop the type of a branch before they test whether compiling it failed.
int pop_type()
{
    if (kvc_ex.types.empty()) return 0;
    const int t = kvc_ex.types.back();
    kvc_ex.types.pop_back();
    return t;
}

// The type given when nothing more is known at compile time: results of user functions, calls
// through pointers, dereferences of pointers without a target, and ?: branches that differ.
// assign_check accepts a value of this element type for any target.
int trans_matrix() { return kvc_type_find(KE_TRANS, KO_MATRIX, 0); }

// "type mismatch: <what>: <found> found where <expected> expected"
void mismatch_expected(const char *what, int found, const char *expected)
{
    fail_kmcl("{p}\ntype mismatch:\n" + std::string(what) + ":\n" + kvc_type_text(found) + "\nfound where\n" +
              expected + "\nexpected\n{p_end}\n");
}

void mismatch_not_allowed(int left, const char *op, int right)
{
    fail_kmcl("{p}\ntype mismatch:\n" + kvc_type_text(left) + "\n" + op + "\n" + kvc_type_text(right) +
              "\nnot allowed\n{p_end}\n");
}

// Each letter of set stands for the element code equal to its position in codes: "rcn" accepts
// codes 1, 3 and 4. The rules below are written in these letters.
bool in_set(int8_t el, const char *set)
{
    // The order must agree with the numeric values of the element codes, because the position of a
    // letter is compared directly with el.
    static const char codes[] = "trscnpSC";
    for (const char *p = set; *p; ++p) {
        const char *q = std::strchr(codes, *p);
        if (q && (q - codes) == el) return true;
    }
    return false;
}

// Two-operand operator rows, lowest precedence first.
enum rule { R_ASSIGN, R_COND, R_JOIN, R_RANGE, R_LOGIC, R_EQUALITY, R_ORDER, R_PLUS, R_MINUS, R_TIMES, R_DIVIDE };

// One operator: the token searched for, the word emitted after both operands, the typing rule for
// rule_result and the spelling used in messages. The opcode is 0 for = and ?, which compile_range
// handles before it would emit one.
struct op_row {
    int token;
    int32_t opcode;
    rule r;
    const char *text;
};

// The order of the rows is the precedence, as compile_range splits at the first row found outside
// brackets. In a + b * c the + row comes first, so b * c becomes the right operand. Each row is a
// level of its own: a * b / c splits at * and computes a * (b / c). Moving a row regroups existing
// expressions.
const op_row OPS[] = {
    {'=', 0, R_ASSIGN, "="},           {'?', 0, R_COND, "?"},
    {'\\', OP_COLJOIN, R_JOIN, "\\"},  {KT_COLONCOLON, OP_COLONCOLON, R_RANGE, "::"},
    {',', OP_ROWJOIN, R_JOIN, ","},    {KT_DOTDOT, OP_DOTDOT, R_RANGE, ".."},
    {KT_COR, OP_COR, R_LOGIC, ":|"},   {'|', OP_OR, R_LOGIC, "|"},
    {KT_CAND, OP_CAND, R_LOGIC, ":&"}, {'&', OP_AND, R_LOGIC, "&"},
    {KT_CEQ, OP_CEQ, R_EQUALITY, ":=="}, {KT_EQ, OP_EQ, R_EQUALITY, "=="},
    {KT_CGE, OP_CGE, R_ORDER, ":>="},  {KT_GE, OP_GE, R_ORDER, ">="},
    {KT_CLE, OP_CLE, R_ORDER, ":<="},  {KT_LE, OP_LE, R_ORDER, "<="},
    {KT_CLT, OP_CLT, R_ORDER, ":<"},   {'<', OP_LT, R_ORDER, "<"},
    {KT_CGT, OP_CGT, R_ORDER, ":>"},   {'>', OP_GT, R_ORDER, ">"},
    {KT_CNE, OP_CNE, R_EQUALITY, ":!="}, {KT_NE, OP_NE, R_EQUALITY, "!="},
    {KT_CADD, OP_CADD, R_PLUS, ":+"},  {'+', OP_ADD, R_PLUS, "+"},
    {KT_CSUB, OP_CSUB, R_MINUS, ":-"}, {'-', OP_SUB, R_MINUS, "-"},
    {KT_CMUL, OP_CMUL, R_TIMES, ":*"}, {'*', OP_MUL, R_TIMES, "*"},
    {'#', OP_KRON, R_DIVIDE, "#"},     {KT_CDIV, OP_CDIV, R_DIVIDE, ":/"},
    {'/', OP_DIV, R_DIVIDE, "/"},
};

// The depth counts in this code rest on this pair of tests, so a new kind of bracket has to be
// added to both, and to check_brackets. The [| and |] marks are single tokens and count as one
// bracket each.
bool is_opener(int c) { return c == '(' || c == '[' || c == KT_LRANGE; }
bool is_closer(int c) { return c == ')' || c == ']' || c == KT_RRANGE; }

// Tokens after which &, * or - is read as a prefix instead of a two-operand operator. In a * -b
// the - follows *, so find_operator passes over it and the range is split at the *.
bool is_unary_context(int c)
{
    return c == '!' || c == '&' || c == '*' || c == '+' || c == '-' || c == '/' || c == '@' || c == '^' ||
           c == KT_CDIV || c == KT_CMUL || c == KT_CADD || c == KT_CSUB || c == KT_CAND || c == KT_CPOW;
}

const std::vector<kvc_tok> &T() { return kvc_ex.toks; }

// The position must lie inside the token list; callers therefore compare b - a with the length
// they need before they look at a + 1 and beyond.
int code_at(int i) { return T()[static_cast<size_t>(i)].code; }

// The :: at i joins CLASS and NAME( of a static call (or begins ::NAME(
// inside a class member) rather than being the range operator.
bool is_static_call_colons(int i, int b)
{
    // Both meanings of :: can be followed by a name, but only a call has the ( after it, so n::m
    // is settled as a range here.
    if (i + 2 >= b || code_at(i + 1) != KT_NAME || code_at(i + 2) != '(') return false;
    const int before = code_at(i - 1);
    // With a name in front, the class table decides: CLASS::f(3) is a call if CLASS is a class,
    // while n::f(3) stays a range from n to the result of f.
    if (before == KT_NAME) return kvc_is_class(T()[static_cast<size_t>(i - 1)].text);
    // Without a class name the :: can begin a call only where no value has just ended. Inside a
    // class member, x + ::f(2) calls the global f, but 1::f(2) is a range.
    return !kvc_hdr.cls.empty() && !is_closer(before) && before != KT_NUMBER && before != KT_STRING;
}

// Finds the last occurrence of token outside brackets, or -1. Scanning from the right makes
// operators group from the left: a - b - c splits into a - b and c. Position a itself is never
// returned, since an operator there has no left operand and must be a prefix.
int find_operator(int a, int b, int token)
{
    // Inside an argument list the comma separates arguments, so it is hidden from the operator
    // search while kvc_ex.comma is false.
    if (token == ',' && !kvc_ex.comma) return -1;
    int depth = 0;
    for (int i = b - 1; i > a; --i) {
        const int c = code_at(i);
        if (is_closer(c)) {
            ++depth;
            continue;
        }
        if (is_opener(c)) {
            --depth;
            continue;
        }
        if (depth != 0 || c != token) continue;
        if ((token == '&' || token == '*' || token == '-') && is_unary_context(code_at(i - 1))) continue;
        if (token == KT_COLONCOLON && is_static_call_colons(i, b)) continue;
        return i;
    }
    return -1;
}

// Index of the closer matching the opener at i, or -1.
int matching_close(int i, int b)
{
    // Only the depth is counted and the kinds of bracket are not compared, which is enough because
    // check_brackets has already refused mixed pairs.
    int depth = 0;
    for (int k = i; k < b; ++k) {
        if (is_opener(code_at(k))) ++depth;
        if (is_closer(code_at(k)) && --depth == 0) return k;
    }
    return -1;
}

// The mirror of matching_close: scans back from the closer and gives -1 if its opener does not lie
// at or after a.
int matching_open(int a, int close)
{
    int depth = 0;
    for (int k = close; k >= a; --k) {
        if (is_closer(code_at(k))) ++depth;
        if (is_opener(code_at(k)) && --depth == 0) return k;
    }
    return -1;
}

// Testing the first and last token is not enough: (a)+(b) begins and ends with parentheses, but
// its first ( closes at the third token, so nothing may be stripped.
bool parenthesised(int a, int b)
{
    return b - a >= 2 && code_at(a) == '(' && code_at(b - 1) == ')' && matching_close(a, b) == b - 1;
}

void compile_range(int a, int b);

// Compiles a part with its own meaning of the comma and puts the old one back afterwards. Because
// parentheses switch joining on again inside an argument list, f((1,2),3) passes two arguments,
// the first being a joined row.
void compile_sub(int a, int b, bool comma)
{
    const bool saved = kvc_ex.comma;
    kvc_ex.comma = comma;
    compile_range(a, b);
    kvc_ex.comma = saved;
}

// The fix-up is added just before the word that holds the literal's index, the same order as for
// string literals and jump positions. Keep the two calls together.
void emit_literal_double(double x)
{
    kvc_emit(OP_PUSH_DOUBLE);
    kvc_fixup_add(KFX_DOUBLE);
    kvc_emit(kvc_double_literal(x));
}

// Argument list from '(' at a to its closer at b - 1 (or '[' ... ']');
// the number of arguments.
int compile_args(int a, int b)
{
    const int open = code_at(a), close = code_at(b - 1);
    if (!((open == '(' && close == ')') || (open == '[' && close == ']'))) {
        kvc_fail("illegal arglist");
        return 0;
    }
    // Two tokens are just the brackets, so the list is empty and the count is 0.
    if (b - a == 2) return 0;
    const bool saved = kvc_ex.comma;
    kvc_ex.comma = false;
    int n = 0, start = a + 1, depth = 0;
    // The loop includes the closer itself, which ends the last argument just as a comma ends the
    // others. In f(1, g(2,3), 4) the comma inside g is at depth 1 and is skipped, which gives
    // three arguments. Each argument leaves one type entry for the caller to pop.
    for (int k = a + 1; k <= b - 1 && !failed(); ++k) {
        const int c = code_at(k);
        // The final closer is left out of the depth count, so depth is still 0 when the last
        // argument is cut off.
        if (k < b - 1 && is_opener(c)) ++depth;
        if (k < b - 1 && is_closer(c)) --depth;
        if (k == b - 1 || (c == ',' && depth == 0)) {
            if (start < k && code_at(start) == '@') {
                // An argument that starts with @ has to be exactly four tokens, @ NAME ( ), so no
                // arguments may be given inside the parentheses.
                if (!(k - start == 4 && code_at(start + 1) == KT_NAME && code_at(start + 2) == '(' &&
                      code_at(start + 3) == ')')) {
                    kvc_fail("invalid &fcn()");
                    break;
                }
                const std::string &nm = T()[static_cast<size_t>(start + 1)].text;
                // What gets pushed is the slot of a function symbol; built-ins are called by their
                // table id instead, so they are turned away here.
                if (kvc_find_builtin(nm.c_str(), interp.version) >= 0) {
                    kvc_fail((nm + "() built-in, may not evaluate address").c_str());
                    break;
                }
                const int slot = kvc_symbol_mark(nm, KS_FUNCTION, 2);
                push_type(trans_matrix());
                kvc_emit(OP_PUSH_FN);
                kvc_emit(slot);
            } else {
                // An empty argument, as in f(1,), reaches compile_range with start equal to k and
                // fails there with its message about a missing subexpression.
                compile_range(start, k);
            }
            ++n;
            start = k + 1;
        }
    }
    // Also reached after a break out of the loop, so the caller's comma setting is restored on
    // failure as well. The count may then be partial, and callers test failed() before they use
    // it.
    kvc_ex.comma = saved;
    return n;
}

// The class value on top (its type on the type stack) taken as an
// instance of its parent class; no code is needed.
void super_cast()
{
    const int t = pop_type();
    if (ty(t).el != KE_CLASS) {
        kvc_fail("may not .super nonclass object");
        return;
    }
    const std::string parent = kvc_class_parent(ty(t).name);
    if (failed()) return;
    if (parent.empty()) {
        kvc_fail(("class " + ty(t).name + " does not have parent").c_str());
        return;
    }
    // Only the class name of the type changes; the organisation is kept.
    push_type(kvc_type_named(KE_CLASS, parent, ty(t).org, 0));
}

// CLASS::NAME( ... ) spanning [a, b), CLASS a class; or ::NAME( ... )
// while a class member is compiled (the global NAME).
bool static_call_at(int a, int b)
{
    int k = a;
    // The shortest form, ::f(), has four tokens; the tests below may therefore look one token
    // ahead.
    if (b - a < 4) return false;
    if (code_at(a) == KT_NAME && code_at(a + 1) == KT_COLONCOLON) {
        if (!kvc_is_class(T()[static_cast<size_t>(a)].text)) return false;
        k = a + 2;
    } else if (code_at(a) == KT_COLONCOLON && !kvc_hdr.cls.empty()) {
        k = a + 1;
    } else {
        return false;
    }
    // The argument list has to reach the end of the range. CLASS::f(1).x is not taken here and is
    // split at the . later, with the call as its left part.
    return k + 2 < b && code_at(k) == KT_NAME && code_at(k + 1) == '(' && matching_close(k + 1, b) == b - 1;
}

// Inside a member function: a name that is not a symbol but a member
// variable of the class is this.NAME. True when it was compiled so
// (or failed with a message).
bool member_variable_name(const std::string &nm)
{
    // A symbol of the function being compiled hides a member variable of the same name, so this
    // test comes before the class is searched.
    if (kvc_hdr.cls.empty() || nm == "this" || kvc_symbol_find(nm, KS_EXTERNAL) >= 0) return false;
    kvc_class_var v;
    if (!kvc_class_var_lookup(&v, true, kvc_hdr.cls, nm, true)) return false;
    // A static member function has no instance: the name of a static
    // variable is an ordinary local there; a nonstatic member is refused.
    if (kvc_hdr.member_static && v.is_static) return false;
    if (kvc_hdr.member_static) {
        kvc_fail((kvc_hdr.cls + "::" + kvc_hdr.name + "(): static function may not access nonstatic member").c_str());
        return true;
    }
    const int self = kvc_symbol_find("this", KS_VARIABLE);
    if (self < 0) return false;
    // The instance is pushed first and the member access is emitted on top of it, just as if
    // this.NAME had been written. The type is pushed only if that access could be compiled.
    kvc_emit(OP_PUSH_LOCAL);
    kvc_emit(self);
    int mt = 0;
    if (kvc_class_emit_member(kvc_hdr.cls, nm, &mt, true)) push_type(mt);
    return true;
}

// A member call on the class value already compiled (its type on the
// type stack): NAME and the argument list at [open, b).
void compile_member_call(const std::string &name, int open, int b, bool via_super = false)
{
    // Takes the instance's type off the stack before the arguments add theirs. The instance's
    // value is already in the code, beneath the arguments.
    const int t = pop_type();
    if (ty(t).el != KE_CLASS) {
        const std::string el = kvc_type_eltype_word(ty(t).el);
        kvc_fail(("type mismatch:  " + el + "." + name + "() invalid").c_str());
        return;
    }
    if (name == "new" || name == "destroy") {
        kvc_fail("new() and destroy() may not be called by user");
        return;
    }
    const std::string cls = ty(t).name;
    kvc_class_fn f;
    // The last argument tells the lookup whether the call comes from code of the same class.
    if (!kvc_class_fn_lookup(&f, false, cls, name, cls == kvc_hdr.cls)) return;
    if (f.is_static) {
        // The value only names the class: dropped, and the member called
        // as the function HOLDER::NAME.
        kvc_emit(OP_POP);
        const int n = compile_args(open, b);
        if (failed()) return;
        for (int i = 0; i < n; ++i) pop_type();
        push_type(f.type);
        const int slot = kvc_symbol_mark(f.holder + "::" + name, KS_FUNCTION, 2);
        kvc_emit(OP_CALL_USER);
        kvc_emit(slot);
        kvc_emit(n);
        kvc_ex.no_display = false;
        return;
    }
    const int n = compile_args(open, b);
    if (failed()) return;
    // Only the n argument types are popped here, as the instance's entry was removed at the start.
    for (int i = 0; i < n; ++i) pop_type();
    push_type(f.type);
    if (f.is_virtual && via_super) {
        // The version the (parent) class holds, called directly.
        kvc_emit(OP_CALL_ANCESTOR);
        kvc_emit(kvc_class_slot(cls));
        kvc_emit(f.position);
        // The instance counts as an argument: o.f(1,2) has n = 2 and emits 3. The other two
        // instance calls below count in the same way.
        kvc_emit(n + 1);
        kvc_emit(kvc_class_hash(cls));
    } else if (f.is_virtual) {
        // The function is called by name, so which version runs is not settled here. A call
        // through super must not take this path, or it could arrive at the overriding version
        // again.
        kvc_emit(OP_CALL_VIRTUAL_NAME);
        kvc_emit_string(name);
        kvc_emit(n + 1);
    } else {
        // A nonvirtual function is settled at compile time: the words carry the class slot with
        // the level and position that the lookup returned, and no name.
        kvc_emit(OP_CALL_MEMBER);
        kvc_emit(0);
        kvc_emit(0);
        kvc_emit(0);
        kvc_emit(kvc_class_slot(cls));
        kvc_emit(f.level);
        kvc_emit(f.position);
        kvc_emit(n + 1);
        kvc_emit(kvc_class_hash(cls));
    }
    // Set after the arguments have been compiled, because one of them may have switched display
    // off. In f(x = 3) the inner assignment sets the flag, and this line makes the result of the
    // call count again.
    kvc_ex.no_display = false;
}

// A static member function f of a class, NAME, with the argument list at
// [open, b): the function HOLDER::NAME called as a user function.
void compile_static_call(const kvc_class_fn &f, const std::string &name, int open, int b)
{
    // No instance is pushed for a static function, so the emitted count is n and not n + 1. The
    // symbol uses f.holder, the class that holds the function, which need not be the class written
    // in the call.
    const int n = compile_args(open, b);
    if (failed()) return;
    for (int i = 0; i < n; ++i) pop_type();
    push_type(f.type);
    const int slot = kvc_symbol_mark(f.holder + "::" + name, KS_FUNCTION, 2);
    kvc_emit(OP_CALL_USER);
    kvc_emit(slot);
    kvc_emit(n);
    kvc_ex.no_display = false;
}

// CLASS::NAME(arguments): NAME must be a static member function of CLASS.
void compile_class_call(int a, int b)
{
    // The tokens are CLASS at a, :: at a + 1 and NAME at a + 2, so the argument list opens at a +
    // 3.
    const std::string cls = T()[static_cast<size_t>(a)].text, name = T()[static_cast<size_t>(a + 2)].text;
    kvc_class_fn f;
    if (!kvc_class_fn_lookup(&f, false, cls, name, cls == kvc_hdr.cls)) return;
    if (!f.is_static) {
        kvc_fail((name + "() in " + cls + " not static function").c_str());
        return;
    }
    compile_static_call(f, name, a + 3, b);
}

// Resolves NAME(...) in a fixed order: a member function of the class being compiled, then a
// built-in, then a user function. With global set, as for ::NAME(...), the first step is skipped.
void compile_call(int a, int b, bool global = false)
{
    const std::string name = T()[static_cast<size_t>(a)].text;
    kvc_class_fn f;
    if (!global && !kvc_hdr.cls.empty() && kvc_symbol_find(name, KS_EXTERNAL) < 0 &&
        kvc_class_fn_lookup(&f, true, kvc_hdr.cls, name, true)) {
        // A member function of the class being compiled.
        if (kvc_hdr.member_static) {
            if (!f.is_static) {
                kvc_fail((kvc_hdr.cls + "::" + kvc_hdr.name + "(): static function may not call nonstatic functions")
                             .c_str());
                return;
            }
            compile_static_call(f, name, a + 1, b);
            return;
        }
        const int self = kvc_symbol_find("this", KS_VARIABLE);
        if (self >= 0) {
            // compile_member_call expects the instance's type on the stack and its value in the
            // code, so this is pushed in both places before the call.
            push_type(kvc_tab.symbols[static_cast<size_t>(self)].type);
            kvc_emit(OP_PUSH_LOCAL);
            kvc_emit(self);
            compile_member_call(name, a + 1, b);
            return;
        }
    }
    const int n = compile_args(a + 1, b);
    if (failed()) return;
    for (int i = 0; i < n; ++i) pop_type();
    const int row = kvc_find_builtin(name.c_str(), interp.version);
    if (row >= 0) {
        const KavuBuiltinEntry &e = kvc_builtin_table[row];
        // The argument count of a built-in is checked now, both limits included; no such check is
        // made for user functions.
        if (n < e.min_args || n > e.max_args) {
            kvc_fail(("wrong number of arguments for " + name + "()").c_str());
            return;
        }
        push_type(kvc_type_find(static_cast<int8_t>(e.element), e.org, 0));
        kvc_emit(OP_CALL_BUILTIN);
        kvc_emit(e.id);
        kvc_emit(n);
    } else {
        // The user function need not be known yet. Its name is marked as a function symbol, and
        // its result gets the open type.
        const int slot = kvc_symbol_mark(name, KS_FUNCTION, 2);
        push_type(trans_matrix());
        kvc_emit(OP_CALL_USER);
        kvc_emit(slot);
        kvc_emit(n);
    }
    kvc_ex.no_display = false;
}

// Accepts the open type and numeric besides real. Subscripts and the operands of ++ and -- are
// tested with it.
bool real_like(int t) { return in_set(ty(t).el, "trn"); }

// Gives the type of left op right from the two element types; the first matching line of a case
// decides. On a mismatch it prints a message and returns 0, so the caller must test failed() and
// not the returned index.
int rule_result(rule r, int lt, int rt, const char *text)
{
    const int8_t L = ty(lt).el, R = ty(rt).el;
    // Results are given the matrix organisation whatever the operands were, since shapes are not
    // worked out at compile time.
    auto nm = [](int8_t el) { return kvc_type_find(el, KO_MATRIX, 0); };
    // Expects both sides to be numeric or open. Real with real stays real, one complex side makes
    // the result complex, and the rest, such as real with open, is only known to be numeric.
    auto numeric_result = [&]() -> int {
        if (L == KE_REAL && R == KE_REAL) return nm(KE_REAL);
        if (L == KE_COMPLEX || R == KE_COMPLEX) return nm(KE_COMPLEX);
        return nm(KE_NUMERIC);
    };
    switch (r) {
    // Equality accepts any two types; the ordering rule below needs both sides to be strings or
    // both numbers, with the open type fitting either.
    case R_EQUALITY: return nm(KE_REAL);
    case R_ORDER:
        if ((in_set(L, "ts") && in_set(R, "ts")) || (in_set(L, "trcn") && in_set(R, "trcn"))) return nm(KE_REAL);
        break;
    case R_PLUS:
        if (L == KE_TRANS && R == KE_TRANS) return nm(KE_TRANS);
        if (in_set(L, "ts") && in_set(R, "ts")) return nm(KE_STRING);
        // Strings were dealt with above, so what remains of + follows the same numeric rules as -.
        [[fallthrough]];
    case R_MINUS:
        if (L == KE_TRANS && R == KE_TRANS) return nm(KE_TRANS);
        if (in_set(L, "trcn") && in_set(R, "trcn")) return numeric_result();
        break;
    case R_TIMES:
        // An open operand keeps the product open, because it may turn out to be a string: a string
        // times a real is allowed by the next line. A complex number times a string matches
        // neither and is refused.
        if ((L == KE_TRANS && in_set(R, "trcn")) || (R == KE_TRANS && in_set(L, "rcn"))) return nm(KE_TRANS);
        if ((L == KE_STRING && in_set(R, "trn")) || (R == KE_STRING && in_set(L, "trn"))) return nm(KE_STRING);
        if (in_set(L, "rcn") && in_set(R, "rcn")) {
            if (L == R) return nm(L);
            if (L == KE_COMPLEX || R == KE_COMPLEX) return nm(KE_COMPLEX);
            return nm(KE_NUMERIC);
        }
        break;
    case R_DIVIDE:
        if (in_set(L, "trcn") && in_set(R, "trcn")) {
            if (L == KE_COMPLEX || R == KE_COMPLEX) return nm(KE_COMPLEX);
            // A real left side gives real even if the right side is open or merely numeric; an
            // open left side gives numeric. The complex case has been taken out first.
            if (L == KE_REAL) return nm(KE_REAL);
            return nm(KE_NUMERIC);
        }
        break;
    case R_RANGE:
        if (in_set(L, "trn") && in_set(R, "trn")) return nm(KE_REAL);
        break;
    case R_LOGIC:
        // Pointers are accepted here, as in the condition of ?:, so a pointer can be used as a
        // truth value. Complex numbers and strings cannot.
        if (in_set(L, "trnp") && in_set(R, "trnp")) return nm(KE_REAL);
        break;
    case R_JOIN:
        if (L == KE_TRANS && R == KE_TRANS) return nm(KE_TRANS);
        // An open side takes on the kind of the other side: string here, pointer in the next line,
        // numeric after that. Two open sides were already handled, so they stay open.
        if (in_set(L, "ts") && in_set(R, "ts")) return nm(KE_STRING);
        if (in_set(L, "tp") && in_set(R, "tp")) return kvc_type_pointer_plain(KO_MATRIX);
        if (in_set(L, "trcn") && in_set(R, "trcn")) return numeric_result();
        if ((L == KE_STRUCT || L == KE_CLASS) && L == R && ty(lt).name == ty(rt).name)
            return kvc_type_named(L, ty(lt).name, KO_MATRIX, 0);
        if (L == KE_STRUCT || L == KE_CLASS || R == KE_STRUCT || R == KE_CLASS) {
            mismatch_expected(text, lt, kvc_type_text(rt).c_str());
            return 0;
        }
        break;
    default: break;
    }
    mismatch_not_allowed(lt, text, rt);
    return 0;
}

void compile_assign(int a, int b);
void compile_increment(int a, int b);

// Lays out the condition, a jump taken when it is false, the first branch, a jump over the second
// branch, and the second branch. The two jump targets are written as 0 and filled in once the
// positions are known.
void compile_conditional(int a, int b, int q)
{
    compile_range(a, q);
    if (failed()) return;
    const int ct = pop_type();
    if (!in_set(ty(ct).el, "trnp")) {
        fail_kmcl("{p}\ntype mismatch:\n" + kvc_type_text(ct) + "\n? ... : ... not allowed\n{p_end}\n");
        return;
    }
    int colon = -1, depth = 0;
    for (int k = b - 1; k > q; --k) {
        const int c = code_at(k);
        if (is_closer(c)) ++depth;
        else if (is_opener(c)) --depth;
        else if (depth == 0 && c == ':') {
            colon = k;
            break;
        }
    }
    if (colon < 0) {
        kvc_fail("? :  matching ':' not found");
        return;
    }
    kvc_emit(OP_JUMP_FALSE);
    kvc_fixup_add(KFX_POSITION);
    const int32_t first = kvc_pos();
    kvc_emit(0);
    compile_range(q + 1, colon);
    const int bt = pop_type();
    kvc_emit(OP_JUMP);
    kvc_fixup_add(KFX_POSITION);
    const int32_t second = kvc_pos();
    kvc_emit(0);
    if (failed()) return;
    // The second branch starts right after the second jump. If the first target word is at 10 and
    // the first branch fills words 11 and 12, the jump is at 13 and its target word at 14, so word
    // 10 receives 15.
    kvc_code.words[static_cast<size_t>(first)] = kvc_pos();
    compile_range(colon + 1, b);
    const int et = pop_type();
    if (failed()) return;
    kvc_code.words[static_cast<size_t>(second)] = kvc_pos();
    // Only one of the branches runs, so the type is kept only if both agree; otherwise the open
    // type stands for either.
    push_type(kvc_type_equal(bt, et) ? bt : trans_matrix());
}

// (class NAME) exp: the class value of exp taken as an instance of NAME,
// its own class or one it derives from; no code is needed.
void compile_class_cast(const std::string &name, int a, int b)
{
    compile_range(a, b);
    if (failed()) return;
    const int t = pop_type();
    if (ty(t).el != KE_CLASS) {
        fail_kmcl("{p}\nmay not cast " + kvc_type_text(t) + " to class\n{p_end}\n");
        return;
    }
    if (!kvc_class_derives(ty(t).name, name)) {
        fail_kmcl("{p}\nmay not cast class " + ty(t).name + " to class " + name + "\n{p_end}\n");
        return;
    }
    push_type(kvc_type_named(KE_CLASS, name, ty(t).org, 0));
    kvc_ex.no_display = false;
}

void compile_literal(int a, int b, bool negate)
{
    // Two values side by side, such as 2 3, contain no operator to split at and end up here with
    // more than one token.
    if (b - a != 1) {
        kvc_fail("invalid expression");
        return;
    }
    const kvc_tok &t = T()[static_cast<size_t>(a)];
    if (t.code == KT_STRING) {
        push_type(kvc_type_find(KE_STRING, KO_SCALAR, 0));
        kvc_emit(OP_PUSH_STRING);
        kvc_fixup_add(KFX_STRING);
        kvc_emit(kvc_string_literal(t.str));
        return;
    }
    double x = t.num;
    // Values from MATH_MISSING upwards are left as they are, so a minus sign in front of a missing
    // value still gives that missing value.
    if (negate && !(x >= MATH_MISSING)) x = -x;
    if (t.code == KT_IMAG) {
        push_type(kvc_type_find(KE_COMPLEX, KO_SCALAR, 0));
        kvc_emit(OP_PUSH_IMAG);
        kvc_fixup_add(KFX_DOUBLE);
        kvc_emit(kvc_double_literal(x));
        return;
    }
    push_type(kvc_type_find(KE_REAL, KO_SCALAR, 0));
    // Zero, one and the missing value have one-word opcodes. Negative zero compares equal to 0, so
    // signbit is tested to send it to the full literal and keep its sign. Negated literals always
    // take the full form.
    if (!negate && x == 0 && !std::signbit(x)) {
        kvc_emit(OP_PUSH_ZERO);
    } else if (!negate && x == 1) {
        kvc_emit(OP_PUSH_ONE);
    } else if (!negate && x == MATH_MISSING) {
        kvc_emit(OP_PUSH_MISSING);
    } else {
        emit_literal_double(x);
    }
}

// Resolves a bare name as a member variable of the class, then as a known symbol, and last as a
// new external symbol that takes its type from the global in memory.
void compile_name(int a)
{
    const std::string &nm = T()[static_cast<size_t>(a)].text;
    if (member_variable_name(nm)) return;
    int i = kvc_symbol_find(nm, KS_EXTERNAL);
    if (i < 0) {
        i = kvc_symbol_add(nm, KS_EXTERNAL, 1);
        if (!failed()) kvc_type_from_global(i);
    }
    if (failed()) return;
    kvc_symbol &s = kvc_tab.symbols[static_cast<size_t>(i)];
    // Notes a read that comes before any assignment. In x = x + 1 the right side is compiled
    // first, so x is still unset when it is read here.
    if (!s.set) s.used_before_set = true;
    s.used = true;
    push_type(s.type);
    kvc_emit(OP_PUSH_LOCAL);
    kvc_emit(i);
}

// The subscripts of a [ ] list, tokens open .. b - 1 (open the "["):
// compiled, one or two real expressions. Their count; -1 after a failure.
int compile_list_subscripts(int open, int b)
{
    const int n = compile_args(open, b);
    if (failed()) return -1;
    // a[] has no subscripts and a[1,2,3] has three; both are refused.
    if (n != 1 && n != 2) {
        kvc_fail("invalid [ ] list subscript");
        return -1;
    }
    // Pops the subscripts' types only. The entry of the subscripted value, if the caller pushed
    // one, is on top again afterwards.
    for (int i = 0; i < n; ++i) {
        const int st = pop_type();
        if (!real_like(st)) {
            mismatch_expected("[] (subscripts)", st, "real");
            return -1;
        }
    }
    return n;
}

// The subscript of a [| |] range, tokens a .. b - 1 inside it: compiled, a
// real expression; false after a failure.
bool compile_range_subscripts(int a, int b)
{
    // The comma joins here, unlike in [ ]: a[|1,2\3,4|] has one subscript, the matrix built by the
    // two joins.
    compile_sub(a, b, true);
    if (failed()) return false;
    const int st = pop_type();
    if (!real_like(st)) {
        mismatch_expected("[| |] (subscripts)", st, "real");
        return false;
    }
    return true;
}

// The subscripted value of tokens a .. b - 1, which end in a subscript
// (its opening token found): compiled, and the opening token's position
// returned; -1 after a failure, with too_short when the tokens cannot
// hold a value and a subscript, lost when the opening token is missing.
int compile_subscripted(int a, int b, const char *too_short, const char *lost)
{
    const int open = matching_open(a, b - 1);
    if (b - a < 3 || open < 0) {
        kvc_fail(b - a < 3 ? too_short : lost);
        return -1;
    }
    // A subscript with nothing in front of it, such as [1], has no value to apply to.
    if (open == a) {
        kvc_fail("expression invalid");
        return -1;
    }
    // The value is compiled before its subscripts, so at run time it lies beneath them.
    compile_range(a, open);
    return open;
}

void compile_subscripts(int a, int b)
{
    const int open = compile_subscripted(a, b, "invalid []", "find_matching_ob: How did this happen?");
    if (open < 0) return;
    const int n = compile_list_subscripts(open, b);
    if (n < 0) return;
    // No type is pushed: the entry left by the subscripted value now stands for the selected
    // elements.
    kvc_emit(n == 1 ? OP_SUB1 : OP_SUB2);
    kvc_ex.no_display = false;
}

void compile_range_subscript(int a, int b)
{
    const int open = compile_subscripted(a, b, "invalid [||]", "find_matching_orb: How did this happen?");
    if (open < 0) return;
    if (!compile_range_subscripts(open + 1, b - 1)) return;
    kvc_emit(OP_RANGE_SUB);
    kvc_ex.no_display = false;
}

// Compiles the tokens [a, b) into code for one value and, on success, adds one type entry. The
// order of the tests is the grammar: table operators bind loosest, then powers, transposition,
// prefix operators, subscripts, calls, ++ and --, member chains, and finally single tokens. Moving
// a test changes which part of an expression an operator applies to.
void compile_range(int a, int b)
{
    if (failed()) return;
    if (a >= b) {
        kvc_fail("nothing found where subexp expected");
        return;
    }
    // Outer parentheses go first, as the operator search cannot see inside them; the comma joins
    // again within.
    if (parenthesised(a, b)) {
        compile_sub(a + 1, b - 1, true);
        return;
    }
    for (const op_row &row : OPS) {
        const int at = find_operator(a, b, row.token);
        if (at < 0) continue;
        if (row.r == R_ASSIGN) {
            // The value is compiled before its target. In a = b = 3 the split is at the last =, so
            // 3 is compiled here and compile_assign receives a = b as its targets.
            compile_range(at + 1, b);
            compile_assign(a, at);
            // An assignment on its own is not displayed. An operator around it clears the flag
            // again, so (x = 3) + 1 is.
            kvc_ex.no_display = true;
            return;
        }
        if (row.r == R_COND) {
            compile_conditional(a, b, at);
            kvc_ex.no_display = false;
            return;
        }
        compile_range(a, at);
        compile_range(at + 1, b);
        if (failed()) return;
        // The right operand was compiled last, so its type is on top and has to be popped first.
        const int rt = pop_type(), lt = pop_type();
        const int res = rule_result(row.r, lt, rt, row.text);
        if (failed()) return;
        push_type(res);
        kvc_emit(row.opcode);
        kvc_ex.no_display = false;
        return;
    }
    // Powers: ^ binds tighter than every operator of the table.
    int at = find_operator(a, b, KT_CPOW);
    const bool colon = at >= 0;
    if (!colon) at = find_operator(a, b, '^');
    if (at >= 0) {
        int left = a, minus = 0;
        // Leading minus signs are held back until the power is computed, so -2^2 gives -4 and not
        // 4. Pairs of signs cancel out, which leaves at most one negation to emit.
        while (left < at && code_at(left) == '-') {
            ++left;
            ++minus;
        }
        compile_range(left, at);
        compile_range(at + 1, b);
        if (failed()) return;
        pop_type();
        pop_type();
        push_type(trans_matrix());
        kvc_emit(colon ? OP_CPOW_ELEMENT : OP_POW_MATRIX);
        if (minus % 2) kvc_emit(OP_NEG);
        kvc_ex.no_display = false;
        return;
    }
    const int first = code_at(a), last = code_at(b - 1);
    if (last == '\'') {
        compile_range(a, b - 1);
        kvc_emit(OP_TRANSPOSE);
        kvc_ex.no_display = false;
        return;
    }
    if (first == '(') {
        const int close = matching_close(a, b);
        // A group directly followed by an argument list that ends the range is a call through a
        // pointer, such as (*p)(1,2).
        if (close > a && close + 1 < b && code_at(close + 1) == '(' && matching_close(close + 1, b) == b - 1) {
            const int n = compile_args(close + 1, b);
            // The arguments are compiled before the function value, which therefore ends up on top
            // of them. That is why n + 1 types are popped.
            compile_sub(a + 1, close, true);
            if (failed()) return;
            for (int i = 0; i < n + 1; ++i) pop_type();
            push_type(trans_matrix());
            kvc_emit(OP_CALL_PTR);
            kvc_emit(n);
            kvc_ex.no_display = false;
            return;
        }
        if (close == a + 2 && code_at(a + 1) == KW_POINTER && close + 1 < b) {
            compile_range(close + 1, b);
            if (failed()) return;
            const int t = pop_type();
            if (!in_set(ty(t).el, "tpS")) {
                fail_kmcl("{p}\ntype mismatch:\n(pointer):\n" + kvc_type_text(t) +
                          "\nfound where\npointer or struct expected\n{p_end}\n");
                return;
            }
            // The cast yields a pointer without a target but keeps the organisation of the
            // operand.
            push_type(kvc_type_pointer_plain(ty(t).org));
            kvc_emit(OP_PTR_CAST);
            kvc_ex.no_display = false;
            return;
        }
    }
    if (first == '*') {
        // Prefix * is tested before subscripts and members, so *p[2] dereferences p[2] and *p.n
        // dereferences p.n. Parentheses are needed to subscript what p points to.
        compile_range(a + 1, b);
        if (failed()) return;
        const int t = pop_type();
        if (ty(t).el == KE_POINTER)
            push_type(ty(t).target >= 0 ? ty(t).target : trans_matrix());
        else if (ty(t).el == KE_TRANS)
            push_type(trans_matrix());
        else {
            mismatch_expected("* (deref.)", t, "pointer");
            return;
        }
        kvc_emit(OP_DEREF);
        kvc_ex.no_display = false;
        return;
    }
    if (first == '&') {
        // Exactly &NAME() is the address of the function itself. With anything between the
        // parentheses, as in &f(1), the call is compiled and the address of its result is taken.
        if (b - a == 4 && code_at(a + 1) == KT_NAME && code_at(a + 2) == '(' && code_at(a + 3) == ')') {
            const std::string &nm = T()[static_cast<size_t>(a + 1)].text;
            if (kvc_find_builtin(nm.c_str(), interp.version) >= 0) {
                kvc_fail((nm + "() built-in, may not evaluate address").c_str());
                return;
            }
            const int slot = kvc_symbol_mark(nm, KS_FUNCTION, 2);
            kvc_emit(OP_PUSH_LOCAL);
            kvc_emit(slot);
            push_type(kvc_type_pointer_plain(KO_SCALAR));
        } else {
            compile_range(a + 1, b);
            if (failed()) return;
            const int t = pop_type();
            push_type(kvc_type_pointer(KO_SCALAR, 0, t));
        }
        kvc_emit(OP_ADDRESS);
        kvc_ex.no_display = false;
        return;
    }
    // The sign is folded into the literal, so no negation runs. Powers were handled earlier, so a
    // sign in front of 2^2 does not get here.
    if (first == '-' && b - a >= 2 && (code_at(a + 1) == KT_NUMBER || code_at(a + 1) == KT_IMAG)) {
        if (b - a != 2) {
            kvc_fail("invalid expression");
            return;
        }
        compile_literal(a + 1, b, true);
        kvc_ex.no_display = false;
        return;
    }
    if (first == '-' || first == '!') {
        compile_range(a + 1, b);
        if (failed()) return;
        const int t = pop_type();
        if (first == '-' ? !in_set(ty(t).el, "trcn") : !in_set(ty(t).el, "trn")) {
            mismatch_expected(first == '-' ? "- (negation)" : "! (not)", t, first == '-' ? "numeric" : "real");
            return;
        }
        push_type(kvc_type_find(KE_REAL, ty(t).org, 0));
        kvc_emit(first == '-' ? OP_NEG : OP_NOT);
        kvc_ex.no_display = false;
        return;
    }
    if (last == ']') {
        compile_subscripts(a, b);
        return;
    }
    if (last == KT_RRANGE) {
        compile_range_subscript(a, b);
        return;
    }
    // The closer of the argument list has to be the last token; f(1).n is left for the member
    // search below.
    if (first == KT_NAME && b - a >= 3 && code_at(a + 1) == '(' && matching_close(a + 1, b) == b - 1) {
        compile_call(a, b);
        return;
    }
    if (first == KW_NEW) {
        kvc_fail("new() and destroy() may not be called by user");
        return;
    }
    if (static_call_at(a, b)) {
        if (first == KT_COLONCOLON)
            compile_call(a + 1, b, true);
        else
            compile_class_call(a, b);
        return;
    }
    // Tested before the member search, so in o.n++ the whole chain o.n is the operand.
    if (first == KT_INC || first == KT_DEC || last == KT_INC || last == KT_DEC) {
        compile_increment(a, b);
        kvc_ex.no_display = true;
        return;
    }
    // . and -> bind alike, from the left: the rightmost of either ends the
    // chain, so p->in.n is (p->in).n and o.pin->n is (o.pin)->n.
    const int arrow_at = find_operator(a, b, KT_ARROW), dot_at = find_operator(a, b, KT_MEMBER);
    const int arrow = arrow_at > dot_at ? arrow_at : -1;
    const int dot = dot_at > arrow_at ? dot_at : -1;
    if (arrow >= 0 || dot >= 0) {
        const int at2 = arrow >= 0 ? arrow : dot;
        if (at2 + 1 < b && code_at(at2 + 1) == KW_NEW) {
            kvc_fail("new() and destroy() may not be called by user");
            return;
        }
        if (at2 + 1 >= b || (code_at(at2 + 1) != KT_NAME && code_at(at2 + 1) != KW_SUPER)) {
            kvc_fail("invalid structure reference");
            return;
        }
        compile_range(a, at2);
        if (failed()) return;
        if (code_at(at2 + 1) == KW_SUPER) {
            if (at2 + 2 != b) {
                kvc_fail("invalid expression");
                return;
            }
            if (arrow >= 0) {
                const int pt = pop_type();
                if (ty(pt).el != KE_POINTER) {
                    mismatch_expected("-> (pointing to)", pt, "pointer");
                    return;
                }
                push_type(ty(pt).target >= 0 ? ty(pt).target : trans_matrix());
                kvc_emit(OP_DEREF);
            }
            // Handles a .super that ends the range: the value compiled so far stays in place and
            // only its type moves up to the parent class.
            super_cast();
            kvc_ex.no_display = false;
            return;
        }
        // True if the part before the operator ends in super, as in super.f() or o.super.f(). A
        // virtual f then has to be the parent's version, not the one looked up by name.
        const bool via_super = code_at(at2 - 1) == KW_SUPER;
        int t = pop_type();
        if (arrow >= 0) {
            if (ty(t).el != KE_POINTER) {
                mismatch_expected("-> (pointing to)", t, "pointer");
                return;
            }
            t = ty(t).target >= 0 ? ty(t).target : trans_matrix();
            kvc_emit(OP_DEREF);
        }
        // NAME( ... ): a member call, which only a class value takes.
        if (code_at(at2 + 1) == KT_NAME && at2 + 2 < b && code_at(at2 + 2) == '(' &&
            matching_close(at2 + 2, b) == b - 1) {
            // compile_member_call pops the instance's type itself, so the entry taken off above
            // goes back, after the dereference if there was one.
            push_type(t);
            compile_member_call(T()[static_cast<size_t>(at2 + 1)].text, at2 + 2, b, via_super && arrow < 0);
            return;
        }
        if (ty(t).el == KE_CLASS) {
            if (at2 + 2 != b || code_at(at2 + 1) != KT_NAME) {
                kvc_fail("invalid expression");
                return;
            }
            int mt = 0;
            if (!kvc_class_emit_member(ty(t).name, T()[static_cast<size_t>(at2 + 1)].text, &mt,
                                       ty(t).name == kvc_hdr.cls))
                return;
            push_type(mt);
            kvc_ex.no_display = false;
            return;
        }
        if (ty(t).el != KE_STRUCT) {
            mismatch_expected(arrow >= 0 ? "exp->exp" : "exp.exp", t, "struct");
            return;
        }
        if (at2 + 2 != b || code_at(at2 + 1) != KT_NAME) {
            kvc_fail("invalid expression");
            return;
        }
        int mt = 0;
        // On an unknown member the message has already been printed by the time -1 comes back.
        const int j = kvc_struct_member(ty(t).name, T()[static_cast<size_t>(at2 + 1)].text, &mt);
        if (j < 0) return;
        push_type(mt);
        kvc_emit(OP_MEMBER);
        kvc_emit(j);
        kvc_ex.no_display = false;
        return;
    }
    if (first == KT_NAME) {
        if (b - a != 1) {
            kvc_fail("invalid expression");
            return;
        }
        compile_name(a);
        kvc_ex.no_display = false;
        return;
    }
    if (first == KW_VOIDV || first == KW_NULL) {
        if (b - a != 1) {
            kvc_fail("invalid expression");
            return;
        }
        if (first == KW_VOIDV) {
            push_type(kvc_type_find(KE_REAL, KO_VOID, 0));
            kvc_emit(OP_PUSH_EMPTY);
        } else {
            push_type(kvc_type_pointer_plain(KO_MATRIX));
            kvc_emit(OP_PUSH_NULL);
        }
        kvc_ex.no_display = false;
        return;
    }
    if (first == KW_SUPER) {
        // super by itself means the current instance, so it needs a class and a nonstatic member
        // function; elsewhere self is -1 and the word is refused.
        const int self = kvc_hdr.cls.empty() || kvc_hdr.member_static ? -1 : kvc_symbol_find("this", KS_VARIABLE);
        if (b - a != 1 || self < 0) {
            kvc_fail("super:  invalid");
            return;
        }
        // this, seen as an instance of the parent class.
        kvc_emit(OP_PUSH_LOCAL);
        kvc_emit(self);
        push_type(kvc_tab.symbols[static_cast<size_t>(self)].type);
        super_cast();
        kvc_ex.no_display = false;
        return;
    }
    if (first == KT_NUMBER || first == KT_IMAG || first == KT_STRING) {
        compile_literal(a, b, false);
        kvc_ex.no_display = false;
        return;
    }
    // Comes after the member search, so in (class NAME) o.n the cast applies to o alone and n is
    // then looked up in NAME.
    if (first == '(' && b - a > 4 && code_at(a + 1) == KW_CLASS && code_at(a + 2) == KT_NAME && code_at(a + 3) == ')') {
        compile_class_cast(T()[static_cast<size_t>(a + 2)].text, a + 4, b);
        return;
    }
    kvc_fail("expression invalid");
}

// The assignment type rule: the target type, or a failure. A value of a
// class derived from the target's class is converted to the target's
// class at run time (167); value_end is the position just after the
// value's code (the target's code may follow it), -1 for the end.
void assign_check(int target, int value, int32_t value_end = -1)
{
    // The accepted pairs are tried in turn and each returns silently; whatever is left is a
    // mismatch.
    const int8_t Tt = ty(target).el, V = ty(value).el;
    if (V == KE_TRANS) return;
    if (in_set(Tt, "ts") && in_set(V, "ts")) return;
    if (in_set(Tt, "tp") && in_set(V, "tp")) return;
    if ((Tt == KE_STRUCT || Tt == KE_CLASS) && Tt == V && ty(target).name == ty(value).name) return;
    if (Tt == KE_CLASS && V == KE_CLASS && kvc_class_derives(ty(value).name, ty(target).name)) {
        const std::vector<int32_t> conv = {167, kvc_class_slot(ty(target).name), kvc_class_hash(ty(target).name)};
        if (failed()) return;
        // The conversion has to act on the value and not on the target. If no target code follows
        // the value, the words are appended; otherwise they are inserted at value_end, between the
        // value and the target.
        if (value_end < 0 || value_end == kvc_pos()) {
            for (const int32_t w : conv) kvc_emit(w);
        } else {
            kvc_insert_words(value_end, conv);
        }
        return;
    }
    // Numbers mix freely except for a complex value going into a real target; real into complex
    // passes.
    if (in_set(Tt, "trcn") && in_set(V, "trcn") && !(Tt == KE_REAL && V == KE_COMPLEX)) return;
    mismatch_not_allowed(target, "=", value);
}

// Unlike compile_name, which adds an unknown name as an external, a name that is first seen as a
// target becomes a variable of the function, typed from the global of that name.
int local_for_store(const std::string &nm)
{
    int i = kvc_symbol_find(nm, KS_VARIABLE);
    if (i < 0) {
        i = kvc_symbol_add(nm, KS_VARIABLE, 1);
        if (!kvc_ctl.failed) kvc_type_from_global(i);
    }
    return i;
}

// NAME is a member variable of the class whose member function is being
// compiled (and not a symbol of the function).
bool is_member_variable(const std::string &nm)
{
    // Makes the same lookup as member_variable_name but emits nothing, so it can be used to choose
    // a path before any code is written.
    if (kvc_hdr.cls.empty() || nm == "this" || kvc_symbol_find(nm, KS_EXTERNAL) >= 0) return false;
    kvc_class_var v;
    return kvc_class_var_lookup(&v, true, kvc_hdr.cls, nm, true);
}

// A term of a member chain: a name or super, optionally followed by one
// [ ] or [| |] group that ends it.
bool is_term(int a, int b)
{
    if (a >= b || (code_at(a) != KT_NAME && code_at(a) != KW_SUPER)) return false;
    if (b - a == 1) return true;
    // One group at most: in a[1][2] the first [ closes before the end, so it is not a term.
    return (code_at(a + 1) == '[' || code_at(a + 1) == KT_LRANGE) && matching_close(a + 1, b) == b - 1;
}

// Whether [a, b) is an lvalue expression: a member chain (its first part
// one parenthesised group or a term, each part after . or -> a term),
// with outer parentheses and a leading * stripped.
bool is_lvalue(int a, int b)
{
    while (parenthesised(a, b)) {
        ++a;
        --b;
    }
    if (a < b && code_at(a) == '*') return is_lvalue(a + 1, b);
    // A trailing subscript is not accepted here; compile_subscripted_store cuts it off and asks
    // about the base alone.
    if (a >= b || code_at(b - 1) == ']' || code_at(b - 1) == KT_RRANGE) return false;
    int depth = 0, start = a;
    bool first = true, any = false;
    for (int k = a; k <= b; ++k) {
        // The end of the range acts as one more separator, so the last part is checked like the
        // others. For s.n the part s is checked at position a + 1 and n at b.
        const int c = k < b ? code_at(k) : KT_MEMBER;
        if (k < b && is_opener(c)) ++depth;
        if (k < b && is_closer(c)) --depth;
        if (depth != 0 || (c != KT_MEMBER && c != KT_ARROW)) continue;
        if (k == b - 1) return false;  // the operator is the last token
        const bool ok = is_term(start, k) || (first && parenthesised(start, k));
        if (!ok) return false;
        if (k < b) any = true;
        first = false;
        start = k + 1;
    }
    // At least one real . or -> must have been seen, so a plain name returns false and callers
    // handle it separately.
    return any;
}

// A target ending in ] or |] whose base is not a plain name: the base must
// be an lvalue (a member, a member of a pointed-to value, ...) or a member
// variable of the class; the base is compiled, then the subscripts, and
// the value is stored through 115, 116 or 117.
void compile_subscripted_store(int a, int b, int32_t value_end)
{
    const bool range = code_at(b - 1) == KT_RRANGE;
    int open = -1;
    for (int k = a; k < b; ++k)
        if ((code_at(k) == '[' || code_at(k) == KT_LRANGE) && matching_close(k, b) == b - 1) {
            open = k;
            break;
        }
    const bool member_name = open == a + 1 && code_at(a) == KT_NAME && is_member_variable(T()[static_cast<size_t>(a)].text);
    if (open <= a || (!member_name && !is_lvalue(a, open))) {
        kvc_fail("invalid subscripted lval");
        return;
    }
    if (member_name) {
        member_variable_name(T()[static_cast<size_t>(a)].text);
    } else {
        compile_range(a, open);
    }
    if (failed()) return;
    // The target's type is on top of the value's. Once the subscripts' types are gone, the value's
    // entry can be popped and checked, and the target's type is pushed as the type of the
    // assignment.
    const int target = pop_type();
    if (range) {
        if (!compile_range_subscripts(open + 1, b - 1)) return;
        assign_check(target, pop_type(), value_end);
        push_type(target);
        kvc_emit(OP_STORE_RANGE_AT);
        return;
    }
    const int n = compile_list_subscripts(open, b);
    if (n < 0) return;
    assign_check(target, pop_type(), value_end);
    push_type(target);
    kvc_emit(n == 1 ? OP_STORE_SUB1_AT : OP_STORE_SUB2_AT);
}

// The target [a, b) is a base [a, open) followed by its subscripts, one
// [ ] list or a [| |] range; the base is compiled, then the subscripts,
// and the value is stored through 115, 116 or 117. Only the value's type
// entry is left.
void compile_indirect_subscripted_store(int a, int open, int b)
{
    compile_range(a, open);
    if (failed()) return;
    pop_type();
    if (code_at(b - 1) == KT_RRANGE) {
        compile_sub(open + 1, b - 1, true);
        if (failed()) return;
        pop_type();
        kvc_emit(OP_STORE_RANGE_AT);
        return;
    }
    const int n = compile_args(open, b);
    if (failed()) return;
    if (n != 1 && n != 2) {
        kvc_fail("invalid [ ] list subscript");
        return;
    }
    for (int i = 0; i < n; ++i) pop_type();
    kvc_emit(n == 1 ? OP_STORE_SUB1_AT : OP_STORE_SUB2_AT);
}

// Expects the value's code to be emitted already and its type to be on top of the type stack.
// Compiles the target [a, b), stores the value and leaves one type entry, so that an assignment
// can be part of a larger expression.
void compile_assign(int a, int b)
{
    if (failed()) return;
    while (parenthesised(a, b)) {
        ++a;
        --b;
    }
    const int eq = find_operator(a, b, '=');
    if (eq >= 0) {
        // For a = b = 3 the store into b is emitted first. The type entry it leaves is then the
        // value type for the store into a.
        compile_assign(eq + 1, b);
        compile_assign(a, eq);
        return;
    }
    if (a >= b) {
        kvc_fail("invalid lval");
        return;
    }
    const int first = code_at(a), last = code_at(b - 1);
    if (first == '*' || first == '(') {
        if (last == ']' || last == KT_RRANGE) {
            // (exp)[...] or *(exp)[...]: the elements of what exp points to
            // (or is) are stored into through the subscripts.
            const int open = matching_open(a, b - 1);
            const int group = first == '*' ? a + 1 : a;
            if (open > group && parenthesised(group, open)) {
                compile_indirect_subscripted_store(a, open, b);
                return;
            }
        }
        compile_range(a, b);
        if (failed()) return;
        // The entry popped is that of the target; the value's own entry stays as the type of the
        // assignment.
        pop_type();
        kvc_emit(OP_STORE_AT);
        return;
    }
    if (first == KW__VOID) {
        kvc_fail("may not change _void");
        return;
    }
    if (last != ']' && last != KT_RRANGE && (find_operator(a, b, KT_MEMBER) >= 0 || find_operator(a, b, KT_ARROW) >= 0)) {
        // A member: stored through the reference its code leaves.
        const int32_t value_end = kvc_pos();
        compile_range(a, b);
        if (failed()) return;
        const int target = pop_type();
        assign_check(target, pop_type(), value_end);
        push_type(target);
        kvc_emit(OP_STORE_AT);
        return;
    }
    if (first != KT_NAME) {
        kvc_fail("invalid lval");
        return;
    }
    const std::string nm = T()[static_cast<size_t>(a)].text;
    // The instance a member function runs on is not to be replaced.
    if (b - a == 1 && nm == "this" && !kvc_hdr.cls.empty()) {
        kvc_fail("may not change this");
        return;
    }
    const int32_t value_end = kvc_pos();
    if (b - a == 1 && member_variable_name(nm)) {
        // A member variable of the class: stored through its reference.
        if (failed()) return;
        const int target = pop_type();
        assign_check(target, pop_type(), value_end);
        push_type(target);
        kvc_emit(OP_STORE_AT);
        return;
    }
    // A plain variable with one subscript group is stored into by its slot, without pushing the
    // variable first. Member variables have no slot and go on to compile_subscripted_store.
    if (last == ']' && b - a >= 4 && code_at(a + 1) == '[' && matching_close(a + 1, b) == b - 1 &&
        !is_member_variable(nm)) {
        const int slot = kvc_symbol_mark(nm, KS_VARIABLE, 2);
        const int n = compile_list_subscripts(a + 1, b);
        if (n < 0) return;
        const int target = kvc_tab.symbols[static_cast<size_t>(slot)].type;
        assign_check(target, pop_type(), value_end);
        push_type(target);
        kvc_emit(n == 1 ? OP_STORE_SUB1 : OP_STORE_SUB2);
        kvc_emit(slot);
        return;
    }
    if (last == KT_RRANGE && b - a >= 4 && code_at(a + 1) == KT_LRANGE && matching_close(a + 1, b) == b - 1 &&
        !is_member_variable(nm)) {
        const int slot = kvc_symbol_mark(nm, KS_VARIABLE, 2);
        if (!compile_range_subscripts(a + 2, b - 1)) return;
        const int target = kvc_tab.symbols[static_cast<size_t>(slot)].type;
        assign_check(target, pop_type(), value_end);
        push_type(target);
        kvc_emit(OP_STORE_RANGE);
        kvc_emit(slot);
        return;
    }
    if (last == ']' || last == KT_RRANGE) {
        compile_subscripted_store(a, b, value_end);
        return;
    }
    if (b - a == 1) {
        const int slot = local_for_store(nm);
        if (failed()) return;
        kvc_symbol &s = kvc_tab.symbols[static_cast<size_t>(slot)];
        s.set = true;
        s.assigned = true;
        // No code was emitted for a plain name as target, so the value's code is last and no
        // position has to be passed.
        assign_check(s.type, pop_type());
        push_type(s.type);
        kvc_emit(OP_STORE_LOCAL);
        kvc_emit(slot);
        return;
    }
    kvc_fail("invalid lval");
}

// Whether ++ or -- may change [a, b): an lvalue or a name, in
// parentheses or not, or what such an operand points to (a leading *).
bool is_increment_operand(int a, int b)
{
    while (parenthesised(a, b)) {
        ++a;
        --b;
    }
    // A single token has to be a name, which refuses 3++.
    if (b - a == 1) return code_at(a) == KT_NAME;
    if (a < b && code_at(a) == '*') return is_increment_operand(a + 1, b);
    return is_lvalue(a, b);
}

void compile_increment(int a, int b)
{
    const bool prefix = code_at(a) == KT_INC || code_at(a) == KT_DEC;
    const bool inc = prefix ? code_at(a) == KT_INC : code_at(b - 1) == KT_INC;
    const char *what = inc ? "++ (increment)" : "-- (decrement)";
    // The operand without its operator; the rest of the function works on [na, nb) for both the
    // prefix and the postfix form.
    const int na = prefix ? a + 1 : a, nb = prefix ? b : b - 1;
    const bool one_name = nb - na == 1 && code_at(na) == KT_NAME;
    if (one_name && !prefix && kvc_ex.postponed.size() >= 8) {
        kvc_fail("too many postponed ++ or --");
        return;
    }
    // A member variable of the class, named alone in a member function:
    // changed through the reference its access leaves, like s.n.
    const bool member = one_name && member_variable_name(T()[static_cast<size_t>(na)].text);
    if (failed()) return;
    if (one_name && !member) {
        const int slot = kvc_symbol_mark(T()[static_cast<size_t>(na)].text, KS_EXTERNAL, 2);
        if (failed()) return;
        const int t = kvc_tab.symbols[static_cast<size_t>(slot)].type;
        if (!real_like(t)) {
            mismatch_expected(what, t, "real");
            return;
        }
        push_type(kvc_type_find(KE_REAL, KO_SCALAR, 0));
        // The prefix form changes the variable and then pushes it, so the expression sees the new
        // value.
        if (prefix) {
            kvc_emit(inc ? OP_INC_LOCAL : OP_DEC_LOCAL);
            kvc_emit(slot);
            kvc_emit(OP_PUSH_LOCAL);
            kvc_emit(slot);
        } else {
            kvc_emit(OP_PUSH_LOCAL);
            kvc_emit(slot);
            // The postfix form pushes the variable and puts the change off until the whole
            // expression has run. With n = 5, n++ + n gives 10 and leaves n at 6.
            kvc_ex.postponed.push_back({slot, inc});
        }
        return;
    }
    // A longer operand: an indirect one (from * or a parenthesised group)
    // or a member chain such as s.n, p->n or a[2].t.n.
    if (!member && (nb <= na || !is_increment_operand(na, nb))) {
        kvc_fail("invalid use of ++ or --");
        return;
    }
    // For a member variable of the class the access was already emitted by member_variable_name,
    // so compiling it again would push it twice.
    if (!member) compile_range(na, nb);
    if (failed()) return;
    const int t = pop_type();
    if (!real_like(t)) {
        mismatch_expected(what, t, "real");
        return;
    }
    push_type(kvc_type_find(KE_REAL, KO_SCALAR, 0));
    // These opcodes work through the reference and are emitted in place: p->n++ is not postponed
    // as n++ on a plain name is.
    kvc_emit(prefix ? (inc ? OP_PRE_INC_AT : OP_PRE_DEC_AT) : (inc ? OP_POST_INC_AT : OP_POST_DEC_AT));
}

// Tokens after which the expression goes on on the next line.
bool wants_more(int c)
{
    switch (c) {
    case '&': case '*': case '+': case ',': case '-': case '/': case ':': case '<': case '=': case '>':
    case '?': case '@': case '\\': case '^': case '|': case KT_EQ: case KT_NE: case KT_LE: case KT_GE:
    case KT_CEQ: case KT_CGT: case KT_CGE: case KT_CLT: case KT_CLE: case KT_CNE: case KT_CDIV:
    case KT_CMUL: case KT_CADD: case KT_CSUB: case KT_COR: case KT_CAND:
        return true;
    default: return false;
    }
}

// Keywords that can occur inside an expression, in casts such as (void) or as values. gather stops
// at the others in its keyword range, apart from new directly before a parenthesis.
bool keyword_allowed(int c)
{
    return c == KW_VOID || c == KW_CLASS || c == KW_POINTER || c == KW_NULL || c == KW_VOIDV || c == KW_SUPER;
}

void add_token(int code, const std::string &text, double num, const std::string &str)
{
    if (kvc_ex.toks.size() >= KVC_TOKENS_MAX) {
        kvc_fail("too many tokens");
        return;
    }
    kvc_ex.toks.push_back({code, text, num, str});
}

// Reads tokens from the lexer into kvc_ex.toks up to the terminator, fetching more lines as
// needed. The terminator counts only outside brackets and is not consumed, whereas a ; that ends a
// line-terminated expression is.
void gather(int terminator)
{
    kvc_ex.toks.clear();
    int depth = 0;
    for (;;) {
        if (failed()) return;
        int c = kvc_lex.code;
        if (c == KT_EOL) {
            const int prev = kvc_ex.toks.empty() ? KT_EOL : kvc_ex.toks.back().code;
            // A line end finishes the expression only if no bracket is open and the last token
            // does not ask for more, so a line ending in + goes on. Depth can be below zero after
            // an extra closer; the line still ends, and check_brackets reports it.
            if (depth <= 0 && terminator == KT_EOL && !wants_more(prev)) return;
            kvc_need_line();
            if (failed()) return;
            continue;
        }
        if (depth == 0) {
            if (c == terminator) return;
            if (terminator == KT_EOL && c == ';') {
                kvc_advance();
                return;
            }
            if (terminator == KT_EOL && c == '}' && kvc_ex.block_depth > 0) return;
        }
        // new( is a call of a constructor, refused as such below.
        const bool call_of_new = c == KW_NEW && kvc_peek_token() == '(';
        if ((c >= 200 && c <= 283 && !keyword_allowed(c) && !call_of_new) || c == KT_WORD) {
            kvc_expect(KT_ANY);
            return;
        }
        if (is_opener(c)) ++depth;
        if (is_closer(c)) --depth;
        const int prev = kvc_ex.toks.empty() ? KT_EOL : kvc_ex.toks.back().code;
        // Transposition directly followed by a name or a parenthesis means a product: x'y is
        // stored as x'*y.
        if (prev == '\'' && (c == '(' || c == KT_NAME)) add_token('*', "*", 0, "");
        // An omitted subscript is filled in with the missing value, so a[1,] is read as a[1,.] and
        // a[,2] as a[.,2]. For a[,] both tests apply in turn and both places are filled.
        if ((prev == ',' && c == ']') || (prev == '[' && c == ',')) add_token(KT_NUMBER, ".", MATH_MISSING, "");
        add_token(c, kvc_lex.text, kvc_lex.number, kvc_lex.str);
        kvc_advance();
    }
}

// Keeps a stack of openers and compares each closer with the latest one: for (1] the message says
// that ] was found where ) was expected. It has to succeed before compile_range runs, as the
// matching functions only count depth.
bool check_brackets()
{
    std::vector<int> open;
    auto text = [](int c) -> const char * {
        switch (c) {
        case '(': return "(";
        case ')': return ")";
        case '[': return "[";
        case ']': return "]";
        case KT_LRANGE: return "[|";
        default: return "|]";
        }
    };
    for (const kvc_tok &t : kvc_ex.toks) {
        if (is_opener(t.code)) {
            if (open.size() >= KVC_TOKENS_MAX) {
                kvc_fail("expression too long");
                return false;
            }
            open.push_back(t.code);
        } else if (is_closer(t.code)) {
            if (open.empty()) {
                kvc_fail((std::string("too many '") + text(t.code) + "'").c_str());
                return false;
            }
            const int o = open.back();
            const int want = o == '(' ? ')' : o == '[' ? ']' : static_cast<int>(KT_RRANGE);
            if (want != t.code) {
                kvc_fail((std::string(text(t.code)) + " found where " + text(want) + " expected").c_str());
                return false;
            }
            open.pop_back();
        }
    }
    if (!open.empty()) {
        kvc_fail("too many '(', '[', or '['");
        return false;
    }
    return true;
}

}  // namespace

// Returns true if the value is not to be displayed. False means either a value to display or a
// failure, so the caller has to look at kvc_ctl.failed to tell them apart.
bool kvc_expr_until(int terminator)
{
    kvc_ex.postponed.clear();
    kvc_ex.types.clear();
    kvc_ex.no_display = false;
    kvc_ex.comma = true;
    gather(terminator);
    if (failed()) return false;
    if (kvc_ex.toks.empty()) {
        kvc_expect(KT_ANY);
        return false;
    }
    if (!check_brackets()) return false;
    // A user break is polled once per expression, before any of its code is emitted.
    if (interp_poll_break()) {
        kvc_fail("--Break--");
        return false;
    }
    int a = 0;
    const int b = static_cast<int>(kvc_ex.toks.size());
    bool is_void = false;
    // A leading (void) is no operator: its three tokens are skipped and only recorded. Nothing
    // after it leaves an empty range, which compile_range refuses.
    if (b >= 3 && code_at(0) == '(' && code_at(1) == KW_VOID && code_at(2) == ')') {
        a = 3;
        is_void = true;
    }
    compile_range(a, b);
    if (failed()) return false;
    // A complete expression leaves exactly one type entry; any other count means that pushes and
    // pops did not balance.
    if (kvc_ex.types.size() != 1) {
        kvc_fail(("expr. stack misaligned, n=" + std::to_string(kvc_ex.types.size())).c_str());
        return false;
    }
    // The postponed changes run in the order they were written, after the code of the whole
    // expression, including a store made by an assignment.
    for (const auto &p : kvc_ex.postponed) {
        kvc_emit(p.second ? OP_INC_LOCAL : OP_DEC_LOCAL);
        kvc_emit(p.first);
    }
    return is_void || kvc_ex.no_display;
}
