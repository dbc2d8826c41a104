#include "kernel/dialogs/dlg_find_object.h"

#include <string>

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
