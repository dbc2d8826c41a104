// Dialog object names, class kinds and member get-or-create.
#include "kernel/dialogs/dlg_find_object.h"

#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// The text of a string member of the current object, "" when it has none.
std::string member_text(const char *member)
{
    const char *t = cls_get_string(cls_member(cls.context, member));
    return t ? t : "";
}

}  // namespace

cls_item *dlg_find_object(const char *name)
{
    if (!name || !*name)
        return nullptr;
    std::string prefix;
    if (cls_item *cur = cls.context) {
        if (cls_isofclass(cur, "d_control") || cls_isofclass(cur, "d_dialog") || cls_isofclass(cur, "d_resource"))
            prefix = member_text("_dlg_rsrcname");
        else if (cls_isofclass(cur, "d_property") || cls_isofclass(cur, "d_child"))
            prefix = member_text("_parent");
    }
    if (!prefix.empty())
        if (cls_item *it = cls_find_simple((prefix + "." + name).c_str()))
            return it;
    return cls_find_simple(name);
}

namespace {

const struct {
    const char *cls;
    int kind;
} kinds[] = {
    {"d_checkbox", DLG_KIND_CHECKBOX}, {"d_button", DLG_KIND_BUTTON},     {"d_hyperlink", DLG_KIND_HYPERLINK},
    {"d_text", DLG_KIND_TEXT},         {"d_radio", DLG_KIND_RADIO},       {"d_groupbox", DLG_KIND_GROUPBOX},
    {"d_edit", DLG_KIND_EDIT},         {"d_listbox", DLG_KIND_LISTBOX},   {"d_combobox", DLG_KIND_COMBOBOX},
    {"d_color", DLG_KIND_COLOR},       {"d_varlist", DLG_KIND_VARLIST},   {"d_spinner", DLG_KIND_SPINNER},
    {"d_browse", DLG_KIND_BROWSE},     {"d_exp", DLG_KIND_EXP},           {"d_frame", DLG_KIND_FRAME},
    {"d_boolean", DLG_KIND_BOOLEAN},   {"d_pboolean", DLG_KIND_BOOLEAN},  {"d_string", DLG_KIND_STRING},
    {"d_pstring", DLG_KIND_STRING},    {"d_double", DLG_KIND_DOUBLE},     {"d_pdouble", DLG_KIND_DOUBLE},
    {"d_textbox", DLG_KIND_TEXTBOX},   {"d_treeview", DLG_KIND_TREEVIEW},
};

bool class_is(cls_item *item, const char *name)
{
    return std::strcmp(cls_class_name_of(item), name) == 0;
}

}  // namespace

int dlg_ctl_classname(cls_item *item)
{
    const char *name = cls_class_name_of(item);
    for (const auto &k : kinds)
        if (std::strcmp(k.cls, name) == 0)
            return k.kind;
    return DLG_KIND_NONE;
}

bool dlg_is_page(cls_item *item) { return class_is(item, "d_dialog"); }

bool dlg_is_barbutton(cls_item *item) { return class_is(item, "d_rsrcbtn"); }

int dlg_child_object(cls_item *parent, const char *member, const char *klass, cls_item **out)
{
    *out = nullptr;
    if (!cls_has_member(parent, member))
        return cls_add_object_member(parent, member, klass, out);
    cls_item *it = cls_follow_quiet(cls_member(parent, member));
    if (cls_kind_of(it) != CLS_CLASS || !class_is(it, klass))
        return err_report(4015);
    *out = it;
    return 0;
}

int dlg_set_string(cls_item *object, const char *member, const char *text)
{
    if (!cls_has_member(object, member))
        return cls_add_string_member(object, member, text ? text : "");
    return err_report(cls_set_string(cls_member(object, member), text ? text : ""));
}

int dlg_set_number(cls_item *object, const char *member, double value)
{
    if (!cls_has_member(object, member))
        return cls_add_double_member(object, member, value);
    return err_report(cls_set_double(cls_member(object, member), value));
}
