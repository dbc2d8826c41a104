// What the list-like controls share: their lists found by name, the list
// argument of their member programs, and a control's record from its
// object while its dialog may have no windows.
#include <cstring>
#include <string>

#include "kernel/dialogs/controls/dlg_list_controls.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// The longest list name or text a quoted argument gives.
constexpr size_t SPEC_BYTES = 5399;

}  // namespace

cls_item *dlg_control_list(const ctrlinfo *ci, const char *member)
{
    const char *name = dlg_member_text(ci->cck, member);
    if (!name || !*name)
        return nullptr;
    cls_item *a = ci->rck ? dlg_member_of(ci->rck, name) : nullptr;
    if (!a)
        a = cls_follow_quiet(dlg_find_object(name));
    return cls_kind_of(a) == CLS_ARRAY ? a : nullptr;
}

cls_item *dlg_dialog_list(const ctrlinfo *ci, const char *member)
{
    const char *name = dlg_member_text(ci->cck, member);
    if (!name || !*name || !ci->rck)
        return nullptr;
    cls_item *a = dlg_member_of(ci->rck, name);
    return cls_kind_of(a) == CLS_ARRAY ? a : nullptr;
}

int dlg_list_size(cls_item *array)
{
    // The class system counts an array by its highest index.
    const int highest = cls_array_count(array);
    return highest < 0 ? 0 : highest + 1;
}

bool dlg_list_string(cls_item *array, int k, std::string *out)
{
    if (k < 0)
        return false;
    cls_item *e = cls_follow_quiet(cls_array_elem(array, k));
    if (cls_kind_of(e) != CLS_STRING)
        return false;
    *out = cls_get_string(e);
    return true;
}

std::string dlg_list_spec_argument()
{
    parse_ctx *pc = &interp.parse;
    const std::string word = tok_next(pc, DLG_SEP_FULL);
    if (!word.empty() && (word[0] == '"' || (word[0] == '`' && word.size() > 1 && word[1] == '"'))) {
        std::string text = dlg_unquoted(word.c_str());
        if (text.size() > SPEC_BYTES)
            text.resize(SPEC_BYTES);
        return text;
    }
    if (word.empty())
        return std::string();
    if (pc->token_start)
        pc->position = pc->token_start;
    char text[DLG_TEXT_SIZE];
    dlg_arg_value(word.c_str(), text);
    return text;
}

ctrlinfo dlg_control_info(cls_item *control, dlg_window w)
{
    ctrlinfo ci;
    ci.cck = control;
    ci.hc = w;
    dlg_ctrlinfo(&ci, true);
    if (!ci.rck) {
        // A closed dialog: its object by the name the control keeps.
        if (const char *name = dlg_member_text(control, "_dlg_rsrcname"); name && *name)
            ci.rck = cls_follow_quiet(cls_global(name));
    }
    return ci;
}

int dlg_set_list_members(const char *list, const char *named_by, const std::string &no_list,
                         const std::string &no_named_by)
{
    cls_item *control = cls.context;
    cls_item *a = dlg_member_of(control, list);
    if (!a) {
        dlg_debug(no_list);
        return 111;
    }
    cls_item *b = dlg_member_of(control, named_by);
    if (!b) {
        dlg_debug(no_named_by);
        return 111;
    }
    const std::string text = dlg_list_spec_argument();
    if (int rc = cls_set_string(a, text.c_str()))
        return rc;
    return cls_set_string(b, text.c_str());
}
