// Snapshots of dialog objects.
#include "kernel/dialogs/objects/dlg_snapshot.h"

#include <cstdio>
#include <string>

#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

constexpr size_t SVECTOR_TEXT_MAX = 5399;

// Copies the declared members' numbers and texts of from onto to (both of
// one class); other kinds stay as the new object has them.
void copy_declared(cls_item *from, cls_item *to)
{
    cls_instance *a = cls_inst(from), *b = cls_inst(to);
    const int n = a->num_attribs < b->num_attribs ? a->num_attribs : b->num_attribs;
    for (int i = 0; i < n; ++i) {
        cls_item *s = cls_follow_quiet(cls_array_elem(a->attrib_array, i));
        cls_item *d = cls_follow_quiet(cls_array_elem(b->attrib_array, i));
        if (cls_kind_of(s) == CLS_DOUBLE && cls_kind_of(d) == CLS_DOUBLE)
            cls_set_double(d, cls_get_double(s));
        else if (cls_kind_of(s) == CLS_STRING && cls_kind_of(d) == CLS_STRING)
            cls_set_string(d, cls_get_string(s));
    }
}

// Calls f(name, member) for every member added at run time to obj that is
// an object; stops at the first failure.
template <class F>
int each_object_member(cls_item *obj, F f)
{
    cls_instance *in = cls_inst(obj);
    for (int i = 0; i < in->num_dynamics; ++i) {
        cls_item *key = cls_array_elem(in->dynamic_array, i);
        cls_item *m = cls_follow_quiet(key);
        if (cls_kind_of(m) != CLS_CLASS)
            continue;
        const std::string name = cls_name_of(key);
        if (int rc = f(name, m))
            return rc;
    }
    return 0;
}

}  // namespace

int dlg_snapshot_name(char *out)
{
    for (int n = 0; n <= DLG_SNAPSHOT_LAST; ++n) {
        std::snprintf(out, 16, "_dlg__%d", n);
        if (!cls_global(out))
            return 0;
    }
    return 1;
}

cls_item *dlg_snapshot(cls_item *object, cls_item **target, const char *name)
{
    cls_item *src = cls_follow_quiet(object);
    if (cls_kind_of(src) != CLS_CLASS || !target)
        return nullptr;
    const std::string klass = cls_class_name_of(src);
    cls_item *copy = nullptr;
    if (!*target) {
        cls_item *key = nullptr;
        if (cls_new_global(&key, name, klass.c_str(), false) != 0)
            return nullptr;
        copy = cls_follow_quiet(key);
        *target = copy;
    } else if (cls_add_object_member(*target, name, klass.c_str(), &copy) != 0) {
        return nullptr;
    }
    copy = cls_follow_quiet(copy);
    if (cls_kind_of(copy) != CLS_CLASS)
        return nullptr;
    copy_declared(src, copy);
    if (cls_isofclass(src, "d_svector"))
        dlg_copy_svector_values(src, copy);
    const int rc = each_object_member(src, [&](const std::string &member, cls_item *m) {
        cls_item *t = copy;
        return dlg_snapshot(m, &t, member.c_str()) ? 0 : 1;
    });
    return rc ? nullptr : copy;
}

int dlg_copy_class_members(cls_item *from_in, cls_item *to_in, const char *classname)
{
    cls_item *from = cls_follow_quiet(from_in), *to = cls_follow_quiet(to_in);
    if (cls_kind_of(from) != CLS_CLASS || cls_kind_of(to) != CLS_CLASS)
        return 4010;
    return each_object_member(from, [&](const std::string &member, cls_item *m) {
        if (!cls_isofclass(m, classname))
            return 0;
        cls_item *d = cls_follow_quiet(cls_member(to, member.c_str()));
        if (!d) {
            if (int rc = cls_add_object_member(to, member.c_str(), cls_class_name_of(m), &d))
                return rc;
            d = cls_follow_quiet(d);
        }
        if (cls_kind_of(d) != CLS_CLASS || std::string(cls_class_name_of(d)) != cls_class_name_of(m))
            return 4015;
        copy_declared(m, d);
        dlg_copy_svector_values(m, d);
        return 0;
    });
}

void dlg_copy_svector_values(cls_item *from_in, cls_item *to_in)
{
    cls_item *from = cls_follow_quiet(from_in), *to = cls_follow_quiet(to_in);
    if (!cls_isofclass(from, "d_svector"))
        return;
    cls_item *src = cls_follow_quiet(cls_member(from, "values"));
    cls_item *dst = cls_follow_quiet(cls_member(to, "values"));
    if (cls_kind_of(src) != CLS_ARRAY || cls_kind_of(dst) != CLS_ARRAY)
        return;
    const int last = cls_array_count(src);
    for (int i = 0; i <= last; ++i) {
        cls_item *e = cls_follow_quiet(cls_array_elem(src, i));
        std::string text;
        if (cls_kind_of(e) == CLS_STRING) {
            text = cls_get_string(e);
            if (text.size() > SVECTOR_TEXT_MAX)
                text.resize(SVECTOR_TEXT_MAX);
        } else if (cls_kind_of(e) == CLS_DOUBLE) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", cls_get_double(e));
            text = buf;
        }
        cls_array_set_string(dst, i, text.c_str());
    }
}
