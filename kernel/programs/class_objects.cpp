// The class system is not part of this build: there are no global class
// objects, so lookups find nothing and members cannot be made.
#include "kernel/programs/class_objects.h"

cls_object *cls_global_find(const char *name)
{
    (void)name;
    return nullptr;
}

cls_object *cls_member_object(cls_object *object, const char *name)
{
    (void)object;
    (void)name;
    return nullptr;
}

bool cls_member_double(cls_object *object, const char *name, double *value)
{
    (void)object;
    (void)name;
    (void)value;
    return false;
}

int cls_member_set_double(cls_object *object, const char *name, double value)
{
    (void)object;
    (void)name;
    (void)value;
    return 4050;
}

int cls_new_global(const char *name, const char *class_name)
{
    (void)name;
    (void)class_name;
    return 4050;
}

cls_item *cls_find_in_context(const char *reference)
{
    (void)reference;
    return nullptr;
}

std::string cls_item_write_text(cls_item *item)
{
    (void)item;
    return std::string();
}
