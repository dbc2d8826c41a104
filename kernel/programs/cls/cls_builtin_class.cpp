// The table of built-in classes and the building of one on first use.
#include "kernel/programs/cls/cls_builtin_class.h"

#include <cstring>
#include <initializer_list>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/programs/cls/cls_define.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_member_prog.h"

namespace {

// Holds a table of built-in classes and turns a row into a class type when its name is asked for.
// cls_builtin_class looks the name up, builtin_class_build creates the type unless a global of
// that name exists, and build adds the row's own members before it inherits from the parents. The
// marker program is defined last, and also when the class was there already.
enum member_kind { M_DOUBLE, M_STRING, M_ARRAY };

// The value is used for M_DOUBLE members; string and array members are added without a default, so
// their 0 in the table has no effect.
struct member_spec {
    const char *name;
    member_kind kind;
    double value;   // default of a double member
};

// The two lists merely refer to their elements. Those last because the table is a namespace-scope
// constant; a row built as a temporary and kept would not be valid.
struct class_spec {
    const char *name;
    std::initializer_list<member_spec> members;
    std::initializer_list<const char *> parents;
};

// Default for the value of d_checkbox, d_radio and d_spinner, which thus start as missing and not
// as 0.
constexpr double MISSING = MATH_MISSING;

// Row order carries no meaning, since parents are fetched by name. Parent order does: d_pboolean
// inherits d_persistent first and then d_boolean, which brings its value member.
const class_spec classes[] = {
    {"d_persistent", {}, {}},
    {"d_property", {}, {}},
    {"d_dialog", {}, {}},
    {"d_resource", {}, {}},
    {"d_rsrcbtn", {}, {}},
    {"d_control", {{"disabled", M_DOUBLE, 0}, {"hidden", M_DOUBLE, 0}}, {}},
    {"d_position", {{"xloc", M_DOUBLE, 0}, {"yloc", M_DOUBLE, 0}}, {"d_persistent"}},
    {"d_child", {{"_dlg_rsrcname", M_STRING, 0}}, {}},
    {"d_child_cnt", {{"value", M_DOUBLE, 0}}, {"d_child"}},
    {"d_parent", {{"_dlg_rsrcname", M_STRING, 0}}, {"d_persistent"}},
    {"d_button", {}, {"d_control"}},
    {"d_frame", {}, {"d_control"}},
    {"d_groupbox", {}, {"d_control"}},
    {"d_hyperlink", {}, {"d_control"}},
    {"d_text", {}, {"d_control"}},
    {"d_textbox", {}, {"d_control"}},
    {"d_browse", {{"value", M_STRING, 0}}, {"d_control"}},
    {"d_color", {{"value", M_STRING, 0}}, {"d_control"}},
    {"d_combobox", {{"value", M_STRING, 0}}, {"d_control"}},
    {"d_edit", {{"value", M_STRING, 0}}, {"d_control"}},
    {"d_exp", {{"value", M_STRING, 0}}, {"d_control"}},
    {"d_listbox", {{"value", M_STRING, 0}}, {"d_control"}},
    {"d_treeview", {{"value", M_STRING, 0}}, {"d_control"}},
    {"d_varlist", {{"value", M_STRING, 0}}, {"d_control"}},
    {"d_checkbox", {{"value", M_DOUBLE, MISSING}}, {"d_control"}},
    {"d_radio", {{"value", M_DOUBLE, MISSING}}, {"d_control"}},
    {"d_spinner", {{"value", M_DOUBLE, MISSING}}, {"d_control"}},
    {"d_boolean", {{"value", M_DOUBLE, 0}}, {"d_property"}},
    {"d_double", {{"value", M_DOUBLE, 0}}, {"d_property"}},
    {"d_string", {{"value", M_STRING, 0}}, {"d_property"}},
    {"d_svector", {{"values", M_ARRAY, 0}, {"size", M_DOUBLE, 0}, {"position", M_DOUBLE, 0}}, {"d_property"}},
    {"d_pboolean", {}, {"d_persistent", "d_boolean"}},
    {"d_pdouble", {}, {"d_persistent", "d_double"}},
    {"d_pstring", {}, {"d_persistent", "d_string"}},
    {"d_psvector", {}, {"d_persistent", "d_svector"}},
    {"odbc__info", {{"TABLE", M_ARRAY, 0}, {"VARIABLES", M_ARRAY, 0}}, {}},
};

const class_spec *spec_of(const char *name)
{
    // A cheap first-letter test spares most other names the table walk. A new row whose name
    // starts with another letter would not be found until this test admits it.
    if (!name || (name[0] != 'd' && name[0] != 'o'))
        return nullptr;
    for (const class_spec &c : classes)
        if (std::strcmp(c.name, name) == 0)
            return &c;
    return nullptr;
}

// The members of the row, then its superclasses.
int build(cls_item *ct, const class_spec &spec)
{
    for (const member_spec &m : spec.members) {
        int rc = m.kind == M_DOUBLE   ? cls_add_double_attrib(ct, m.name, m.value)
                 : m.kind == M_STRING ? cls_add_string_attrib(ct, m.name)
                                      : cls_add_array_attrib(ct, m.name);
        if (rc)
            return rc;
    }
    for (const char *parent : spec.parents) {
        cls_item *p = nullptr;
        cls_get_classtype(&p, parent);
        // Whether the parent was obtained is judged by the pointer, and the message carries the
        // parent's name.
        if (!p)
            return err_report_with_prefix(parent, 4018, true);
        if (int rc = cls_inherit(ct, p))
            return rc;
    }
    return 0;
}

int builtin_class_build(const class_spec &spec)
{
    // 1. Built already: only the marker program is defined again.
    if (cls_global(spec.name)) {
        // Success is turned into -1, because 0 from cls_builtin_class means that the name is not
        // in the table.
        int rc = cls_define_class_program(spec.name);
        return rc ? rc : -1;
    }
    // 2. to 5.
    cls_item *ct = nullptr;
    if (int rc = cls_new_classtype(spec.name, &ct))
        return rc;
    if (int rc = build(ct, spec); rc > 0)
        return rc;
    if (int rc = cls_define_class_program(spec.name)) {
        // A class type without its marker program is not kept, so a later request can start over.
        cls_force_unlink(ct);
        return rc;
    }
    return -1;
}

}  // namespace

int cls_builtin_class(const char *name)
{
    const class_spec *spec = spec_of(name);
    if (!spec)
        return 0;
    return builtin_class_build(*spec);
}
