// Control resolution, error names of controls, quoted lists, the report of
// a label too wide for its control and the box of a dialog that failed to
// open.
#include "kernel/dialogs/actions/dlg_ctrlinfo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

constexpr size_t ERROR_PATH_MAX = 649;   // characters of a path that name its page
constexpr size_t DIALOG_NAME_MAX = 128;
constexpr int QUOTE_LIMIT = DLG_TEXT_SIZE;

cls_item *window_object(dlg_window w) { return dlg_window_object(w); }
dlg_window window_parent(dlg_window w) { return dlg_window_parent(w); }

// The value of a blob member (after key references), 0 when the member is
// absent or no blob.
uint64_t blob_member(cls_item *object, const char *name)
{
    uint64_t v = 0;
    cls_item *m = cls_follow_quiet(cls_member(object, name));
    if (cls_kind_of(m) != CLS_BLOB || !cls_get_blob(m, &v))
        return 0;
    return v;
}

const char *string_member(cls_item *object, const char *name)
{
    cls_item *m = cls_follow_quiet(cls_member(object, name));
    return cls_kind_of(m) == CLS_STRING ? cls_get_string(m) : nullptr;
}

bool is_object(cls_item *it)
{
    return cls_kind_of(cls_follow_quiet(it)) == CLS_CLASS;
}

// The dialog object whose address a page keeps in its _dlg_resource blob.
// The address is taken only when it is the global object that the page's
// _dlg_rsrcname names, so that a stale or forged address is never followed.
cls_item *page_dialog(cls_item *page)
{
    const uint64_t address = blob_member(page, "_dlg_resource");
    const char *name = string_member(page, "_dlg_rsrcname");
    if (!address || !name || !*name)
        return nullptr;
    cls_item *dialog = cls_follow_quiet(cls_global(name));
    if (!dialog || (uint64_t)(uintptr_t)dialog != address)
        return nullptr;
    return dialog;
}

}  // namespace

void dlg_ctrlinfo(ctrlinfo *ci, bool quiet)
{
    if (!ci->cck && ci->hc)
        ci->cck = window_object(ci->hc);
    if (!ci->hc && ci->cck)
        ci->hc = (dlg_window)(uintptr_t)blob_member(ci->cck, "cwnd");
    if (!ci->hp && ci->hc) {
        ci->hp = window_parent(ci->hc);
        // A field inside its control's own window (a combo box's edit
        // field) has the control's page above that window.
        if (ci->hp && ci->cck && window_object(ci->hp) == ci->cck)
            ci->hp = window_parent(ci->hp);
    }
    if (!ci->dck && ci->hp)
        ci->dck = window_object(ci->hp);
    if (!ci->hr && ci->hp)
        ci->hr = window_parent(ci->hp);
    if (!ci->rck && ci->hr)
        ci->rck = window_object(ci->hr);
    if (!ci->hr && ci->rck)
        ci->hr = (dlg_window)(uintptr_t)blob_member(ci->rck, "_dlg_hwnd");
    if (!ci->rck && ci->dck)
        ci->rck = page_dialog(ci->dck);
    if (!ci->hp && ci->dck)
        ci->hp = (dlg_window)(uintptr_t)blob_member(ci->dck, "_dlg_dwnd");
    if (ci->kind == 0 && ci->cck)
        ci->kind = dlg_ctl_classname(ci->cck);
    if (ci->ctlid == 0 && ci->hc)
        ci->ctlid = dlg_window_id(ci->hc);

    const bool complete = is_object(ci->cck) && is_object(ci->dck) && is_object(ci->rck) && ci->hc && ci->hp && ci->hr;
    if (complete || quiet)
        return;
    char detail[256];
    std::snprintf(detail, sizeof detail, "cck=%p dck=%p rck=%p hc=%p hp=%p hr=%p", (void *)ci->cck,
                  (void *)ci->dck, (void *)ci->rck, ci->hc, ci->hp, ci->hr);
    dlg_msgbox(DLG_ICON_ERROR, nullptr, l10n_ui_ex(0, "ctrlinfo couldn't fully resolve!"), detail);
}

std::string dlg_control_error_name(cls_item *start, const char *path, std::string *tabtitle)
{
    if (tabtitle)
        tabtitle->clear();
    if (!path)
        return "";
    cls_item *control = cls_find_from(start, path);
    if (!control)
        return "";
    std::string p = path;
    if (p.size() > ERROR_PATH_MAX)
        p.resize(ERROR_PATH_MAX);
    if (size_t dot = p.find('.'); dot != std::string::npos && tabtitle) {
        cls_item *page = cls_find_from(start, p.substr(0, dot).c_str());
        if (const char *t = string_member(page, "tabtitle"))
            *tabtitle = t;
    }
    if (const char *e = string_member(control, "error"); e && *e)
        return e;
    const char *label = string_member(control, "label");
    if (!label)
        return "";
    // A copy loses the colon: the label keeps its text for later showings.
    std::string name = label;
    if (!name.empty() && name.back() == ':')
        name.pop_back();
    return name;
}

int quote_compound(cls_item *array, std::string *out)
{
    out->clear();
    const int count = cls_array_count(array);
    for (int i = 0; i <= count; ++i) {
        cls_item *el = cls_follow_quiet(cls_array_elem(array, i));
        if (cls_kind_of(el) != CLS_STRING)
            continue;
        const std::string text = cls_get_string(el);
        if (text.size() + out->size() + 4 > (size_t)QUOTE_LIMIT)
            return 912;
        const bool compound = text.find_first_of("\"()") != std::string::npos;
        const char *open = compound ? "`\"" : "\"";
        const char *close = compound ? "\"'" : "\"";
        if (count != 0) {
            if (i != 0)
                *out += ' ';
            *out += open;
            *out += text;
            *out += close;
        } else if (compound) {
            *out += "`\"" + text + "\"'";
        } else {
            *out += text;
        }
    }
    return 0;
}

void dlg_trace_member(const char *what, const char *text, dlg_window page_window)
{
    ctrlinfo ci;
    ci.hp = page_window;
    dlg_ctrlinfo(&ci, true);
    std::string name;
    if (const char *n = string_member(ci.rck, "_dlg_CLSRNAME"); n && *n) {
        name = n;
        if (name.size() > DIALOG_NAME_MAX)
            name.resize(DIALOG_NAME_MAX);
        // Dialog object names end in "_dlg".
        if (name.size() > 4)
            name.resize(name.size() - 4);
    } else {
        name = "\t";
    }
    // Shown even under quietly and capture.
    const uint8_t quiet = interp.quiet_level;
    const uint8_t level = interp.output_level;
    interp.quiet_level = 3;
    interp.output_level = DLG_LEVEL_ERROR;
    for (const std::string &piece : {std::string(what ? what : ""), std::string(" :: "), name, std::string(" :: "),
                                     std::string(text ? text : ""), std::string("\n")}) {
        disp_kmcl_header();
        disp_text(piece.c_str());
    }
    interp.output_level = level;
    interp.quiet_level = quiet;
}

int dlg_open_error_box(int rc, const char *name)
{
    if (rc == 1000 || rc == 301)
        return rc;
    const char *text = l10n_ui_ex_format(0, "PDIALOG_MSGBOX_UNABLE_TO_OPEN_DIALOG_FMT", "%s", name ? name : "");
    const char *detail = l10n_ui_ex_format(1, "MSGBOX_ERROR_FMT", "%d", rc);
    dlg_msgbox(DLG_ICON_ERROR, nullptr, text ? text : "", detail ? detail : "");
    return rc;
}
