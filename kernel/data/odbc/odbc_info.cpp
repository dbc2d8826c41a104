// The __ODBC_INFO object of the odbc commands.
#include "kernel/data/odbc/odbc_info.h"

#include "kernel/interp/core/err_msg.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

constexpr const char *INFO = "__ODBC_INFO";

void report(int rc)
{
    // Only positive codes are reported, so zero and negative results pass silently.
    if (rc > 0)
        err_report(rc);
}

}  // namespace

void odbc_info_ensure()
{
    // An existing object is left alone, so its message and lists survive from one command to the
    // next.
    if (!cls_global(INFO))
        cls_new_global(nullptr, INFO, "odbc__info", false);
}

void odbc_info_set_message(const std::string &text)
{
    cls_item *info = cls_global(INFO);
    if (!info) {
        report(4010);
        return;
    }
    // An existing member is overwritten in place. Only when it is missing does the code below
    // build a string and add it.
    if (cls_item *m = cls_member(info, "ODBC_ERR_MSG")) {
        report(cls_set_string(m, text.c_str()));
        return;
    }
    // The member must be added to the instance itself, so the reference is followed first and its
    // kind checked.
    cls_item *inst = cls_follow_quiet(info);
    if (cls_kind_of(inst) != CLS_CLASS) {
        report(4005);
        return;
    }
    cls_item *s = nullptr;
    if (int rc = cls_new_string(nullptr, text.c_str(), &s)) {
        report(rc);
        return;
    }
    report(cls_add_member(inst, s, "ODBC_ERR_MSG", false));
}

cls_item *odbc_info_reset(const char *name)
{
    cls_item *info = cls_global(INFO);
    if (!info) {
        report(4010);
        return nullptr;
    }
    cls_item *a = cls_follow_quiet(cls_member(info, name));
    if (!a) {
        if (int rc = cls_add_array_member(info, name)) {
            report(rc);
            return nullptr;
        }
        // Looked up again because cls_add_array_member returns only a code, not the new array.
        a = cls_follow_quiet(cls_member(info, name));
    }
    if (cls_kind_of(a) != CLS_ARRAY) {
        report(4020);
        return nullptr;
    }
    while (cls_array_count(a) >= 0)
        cls_array_pop(a);
    return a;
}

void odbc_info_push(cls_item *array, const std::string &text)
{
    // A null array, as odbc_info_reset returns on failure, makes this a no-op, so callers need not
    // test for it.
    if (array)
        report(cls_array_push_string(array, text.c_str()));
}

void odbc_info_set(cls_item *array, int i, const std::string &text)
{
    if (array)
        report(cls_array_set_string(array, i, text.c_str()));
}
