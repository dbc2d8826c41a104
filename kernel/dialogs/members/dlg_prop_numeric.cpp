// Creating properties, the helpers every property program shares, and the
// BOOLEAN and DOUBLE programs.
#include "kernel/dialogs/members/dlg_properties.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// 2 to the power 1023, about 8.99e307. As all values from here up count as missing, tests must use
// is_missing and not compare for equality with this one number.
constexpr double MISSING = 0x1p1023;   // ".": every value from here up is missing

bool is_missing(double x) { return x >= MISSING; }

// Reads the property's name from the command line and makes the property a member of the dialog in
// cls.context. A name already held by a property of the same class is not an error: that object is
// used again, its value stays, and only _parent is written anew.
int create_property(const char *klass)
{
    cls_item *dialog = cls.context;
    // Reading the name moves the parse position, so this must happen once and before the name is
    // used to look for the member.
    const std::string name = tok_next(&interp.parse, DLG_SEP_FULL);
    if (name.empty()) {
        dlg_debug(std::string("dlg_create missing name for ") + klass + "\n");
        return 198;
    }
    cls_item *prop = nullptr;
    if (cls_has_member(dialog, name.c_str())) {
        prop = cls_follow_quiet(cls_member(dialog, name.c_str()));
        // The kind is tested first, since a member may be a plain number or string and the class
        // name is compared only for an object. A d_string name asked for again as another class
        // ends with 4009.
        if (cls_kind_of(prop) != CLS_CLASS || std::strcmp(cls_class_name_of(prop), klass) != 0) {
            dlg_note_error("dialog error: " + name + " already used by a different object type\n");
            return 4009;
        }
    } else {
        // A new instance has its declared members: value 0 or empty, an
        // empty vector.
        if (int rc = cls_add_object_member(dialog, name.c_str(), klass, &prop))
            return rc;
        prop = cls_follow_quiet(prop);
    }
    // The property keeps the dialog's name as text in _parent, empty when the dialog has no such
    // string. withvalue finds the dialog again through it, and string_class_name hands it out.
    cls_item *rname = cls_follow_quiet(cls_member(dialog, "_dlg_rsrcname"));
    const char *parent = cls_kind_of(rname) == CLS_STRING ? cls_get_string(rname) : "";
    return dlg_set_string(prop, "_parent", parent);
}

// The shared last step of the programs that store a number. A missing member and a failed write
// are both reported as 111 under the calling program's name.
int set_own_number(const char *prog, double x)
{
    cls_item *value = dlg_prop::own("value");
    if (!value)
        return dlg_prop::fail(prog, "value not found", 111);
    return cls_set_double(value, x) ? dlg_prop::fail(prog, "value not found", 111) : 0;
}

int boolean_settrue() { return set_own_number("boolean_settrue", 1); }
int boolean_setfalse() { return set_own_number("boolean_setfalse", 0); }

// An object path of the name separator set; 198 when there is none.
int read_path(const char *prog, std::string *path)
{
    *path = tok_next(&interp.parse, DLG_SEP_NAME);
    if (path->empty())
        return dlg_prop::fail(prog, "object path not found", 198);
    return 0;
}

// Stores 1 when the path names an object and 0 when it does not. A path that leads nowhere is an
// answer here and not an error; only a path left out gives 198.
int boolean_exists()
{
    const char *prog = "boolean_storeClsObjectExists";
    cls_item *value = dlg_prop::own("value");
    if (!value)
        return dlg_prop::fail(prog, "value not found", 111);
    std::string path;
    if (int rc = read_path(prog, &path))
        return rc;
    return cls_set_double(value, dlg_find_object(path.c_str()) ? 1 : 0);
}

// The current value, 111 when the member is missing.
int own_number(const char *prog, double *x)
{
    cls_item *value = dlg_prop::own("value");
    if (!value)
        return dlg_prop::fail(prog, "value not found", 111);
    *x = cls_get_double(value);
    return 0;
}

int double_setvalue()
{
    double x = 0;
    if (int rc = dlg_prop::read_number("double_setvalue", "number", &x))
        return rc;
    return set_own_number("double_setvalue", x);
}

// value op number; a missing value or operand gives missing (never a sum
// with the missing value taken as a number).
enum arith { ADD, SUBTRACT, MULTIPLY, DIVIDE };

// Reads the current value, then the operand, and writes the result back at the end, so any error
// return leaves the value as it was. With a value of 10 and the operand 4, SUBTRACT stores 6.
int double_arith(const char *prog, arith op)
{
    double v = 0;
    if (int rc = own_number(prog, &v))
        return rc;
    double x = 0;
    if (int rc = dlg_prop::read_number(prog, "number", &x))
        return rc;
    // Tested before the missing check, so a missing value divided by 0 gives error 198 and not a
    // missing result.
    if (op == DIVIDE && x == 0)
        return dlg_prop::fail(prog, "- divisor is zero", 198);
    // The result starts as missing and is replaced only when both sides are numbers. All missing
    // values thus end as the one value ".".
    double r = MISSING;
    if (!is_missing(v) && !is_missing(x)) {
        switch (op) {
        case ADD: r = v + x; break;
        case SUBTRACT: r = v - x; break;
        case MULTIPLY: r = v * x; break;
        case DIVIDE: r = v / x; break;
        }
        // An overflow is no number either.
        if (!(r > -MISSING && r < MISSING))
            r = MISSING;
    }
    return set_own_number(prog, r);
}

int double_add() { return double_arith("double_add", ADD); }
int double_subtract() { return double_arith("double_subtract", SUBTRACT); }
int double_multiply() { return double_arith("double_multiply", MULTIPLY); }
int double_divide() { return double_arith("double_divide", DIVIDE); }

// No range check is needed after the step: near the upper limit doubles lie so far apart that
// adding 1 rounds back to the same number. A missing value stays missing.
int double_step(const char *prog, double by)
{
    double v = 0;
    if (int rc = own_number(prog, &v))
        return rc;
    return set_own_number(prog, is_missing(v) ? MISSING : v + by);
}

int double_increment() { return double_step("double_increment", 1); }
int double_decrement() { return double_step("double_decrement", -1); }

// Stores the number of elements, counted as highest index plus 1, so an array whose highest index
// is 4 gives 5. A path that finds no object is error 111 and leaves the value alone.
int double_array_size()
{
    const char *prog = "double_storeClsArraySize";
    cls_item *value = dlg_prop::own("value");
    if (!value)
        return dlg_prop::fail(prog, "value not found", 111);
    std::string path;
    if (int rc = read_path(prog, &path))
        return rc;
    cls_item *array = dlg_find_object(path.c_str());
    if (!array) {
        dlg_debug("Array key not found\n");
        return 111;
    }
    // The highest index + 1; -1 + 1 for an empty array or no array.
    return cls_set_double(value, cls_array_count(array) + 1);
}

int double_withvalue() { return dlg_prop::withvalue(true); }

int property_nothing() { return 0; }

using dlg_prop::entry;

const entry booleans[] = {
    {"settrue", boolean_settrue},
    {"setfalse", boolean_setfalse},
    {"storeClsObjectExists", boolean_exists},
};

const entry doubles[] = {
    {"setvalue", double_setvalue},   {"withvalue", double_withvalue},     {"add", double_add},
    {"subtract", double_subtract},   {"multiply", double_multiply},       {"divide", double_divide},
    {"increment", double_increment}, {"decrement", double_decrement},     {"storeClsArraySize", double_array_size},
};

}  // namespace

namespace dlg_prop {

// Searches a program table by exact name. The count is passed separately because the table arrives
// as a pointer and has no end mark.
dlg_member_fn lookup(const entry *table, size_t count, const char *name)
{
    if (!name)
        return nullptr;
    // Both names are answered before the table is searched, so every property class accepts them
    // without a row, and a row with one of these names would never be reached.
    if (std::strcmp(name, "new") == 0 || std::strcmp(name, "destructor") == 0)
        return property_nothing;
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, name) == 0)
            return table[i].fn;
    return nullptr;
}

// Works on the object in cls.context, the property whose program is running. Callers test the
// result, by null or by kind, before they use it.
cls_item *own(const char *name)
{
    return cls_follow_quiet(cls_member(cls.context, name));
}

// Hands code back unchanged, so that a caller can write the note and leave in one return
// statement.
int fail(const char *prog, const char *what, int code)
{
    dlg_debug(std::string(prog) + " " + what + "\n");
    return code;
}

// Takes the next word first only to see that there is one and that it is not quoted, then puts the
// parse position back and lets dlg_arg_double do the reading. On error *out is not written.
int read_number(const char *prog, const char *what, double *out)
{
    parse_ctx *pc = &interp.parse;
    const std::string word = tok_next(pc, DLG_SEP_FULL);
    if (word.empty())
        return fail(prog, (std::string(what) + " not found").c_str(), 198);
    if (word[0] == '"' || (word[0] == '`' && word.size() > 1 && word[1] == '"')) {
        dlg_debug("quotes found where DOUBLE expected\n");
        return 198;
    }
    // The word is read again by the evaluator (a sign, an expression).
    if (pc->token_start)
        pc->position = pc->token_start;
    char text[DLG_TEXT_SIZE];
    *out = dlg_arg_double(text);
    return 0;
}

// The buffer out must hold DLG_TEXT_SIZE bytes. It is emptied first, so a missing argument leaves
// an empty text along with 198 and *found false; the vector programs rely on this and do not look
// at the return code.
int read_text(const char *separators, char *out, bool *found)
{
    parse_ctx *pc = &interp.parse;
    out[0] = '\0';
    const std::string word = tok_next(pc, separators);
    *found = !word.empty();
    if (word.empty())
        return 198;
    // A quoted word is taken as it stands, without its quotes and cut to the buffer. An unquoted
    // word is evaluated instead by dlg_arg_value, after the parse position is put back to its
    // start.
    if (word[0] == '"' || (word[0] == '`' && word.size() > 1 && word[1] == '"')) {
        std::snprintf(out, DLG_TEXT_SIZE, "%s", dlg_unquoted(word.c_str()));
        return 0;
    }
    if (pc->token_start)
        pc->position = pc->token_start;
    dlg_arg_value(word.c_str(), out);
    return 0;
}

// Runs the rest of the line as a message, with the first "@" replaced by the property's value.
// With the value 5, the rest "x.setvalue @" becomes "x.setvalue 5". A later "@" stays in the text
// as it is.
int withvalue(bool number)
{
    const char *prog = number ? "double_withvalue" : "string_withvalue";
    cls_item *value = own("value");
    const int want = number ? CLS_DOUBLE : CLS_STRING;
    // This covers a missing member too, as a missing item is not of the wanted kind. The kind has
    // to be right before the value is read as a number or a string further down.
    if (cls_kind_of(value) != want) {
        char note[64];
        std::snprintf(note, sizeof note, "type mismatch (%d) in property_withvalue\n", cls_kind_of(value));
        dlg_debug(note);
        return 109;
    }
    parse_ctx *pc = &interp.parse;
    // A word that was read and pushed back lies before the current position. Going back to its
    // start keeps it in the text copied below, which is taken raw from the line.
    if (pc->pushed_back) {
        pc->pushed_back = 0;
        if (pc->token_start)
            pc->position = pc->token_start;
    }
    const char *from = pc->position ? pc->position : "";
    while (*from == ' ')
        ++from;
    // The text is copied before the position moves to the end of the line. The line then counts as
    // used up, even when one of the checks below fails.
    const std::string rest = from;
    if (pc->position)
        pc->position += std::strlen(pc->position);
    const size_t at = rest.find('@');
    if (at == std::string::npos)
        return fail(prog, "substitution character not found", 111);
    cls_item *self = cls.context;
    if (!cls_isofclass(self, "d_property")) {
        dlg_debug("not a valid property\n");
        return 111;
    }
    cls_item *parent = own("_parent");
    if (cls_kind_of(parent) != CLS_STRING) {
        dlg_debug("Unable to obtain parents name\n");
        return 111;
    }
    // The message is handled on behalf of the dialog that owns the property, so rck is the global
    // object named in _parent and dlg_ctrlinfo completes the rest from it.
    ctrlinfo ci;
    ci.rck = cls_follow_quiet(cls_global(cls_get_string(parent)));
    dlg_ctrlinfo(&ci, true);

    std::string vtext;
    if (number) {
        // The missing value is written as "." (not as its huge number).
        const double x = cls_get_double(value);
        // "%g" keeps six significant digits, so 1234567 is passed on as 1.23457e+06.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", x);
        vtext = is_missing(x) ? "." : buf;
    } else {
        vtext = cls_get_string(value);
    }
    // The "@" is dropped and a closing zero byte is added, so this is one byte more than needed.
    // For "a @ b" and "10" it gives 5 + 2 + 1 = 8, while "a 10 b" with its zero byte takes 7.
    const size_t size = rest.size() + vtext.size() + 1;
    char *action = static_cast<char *>(mem_alloc(size));
    if (!action)
        return fail(prog, "malloc failed", 909);
    std::snprintf(action, size, "%s%s%s", rest.substr(0, at).c_str(), vtext.c_str(), rest.c_str() + at + 1);
    dlg_debug_text(std::string(prog) + " calling |" + action + "|\n");
    const bool ok = handle_message(&ci, action);
    // The buffer belongs to this function and must outlive handle_message, so it is freed only
    // after the call and before the result is returned.
    mem_free(action);
    return ok ? 0 : 198;
}

}  // namespace dlg_prop

int dlg_create_numeric_property(const char *klass) { return create_property(klass); }
int dlg_create_string_property(const char *klass) { return create_property(klass); }
int dlg_create_vector_property(const char *klass) { return create_property(klass); }

dlg_member_fn boolean_member(const char *name) { return dlg_prop::lookup(booleans, std::size(booleans), name); }
dlg_member_fn double_member(const char *name) { return dlg_prop::lookup(doubles, std::size(doubles), name); }
