// Dialog start-up: the PREINIT actions, the scale factors, the pages, the
// place and size of the window, the window, and the POSTINIT actions.
#include "kernel/dialogs/life/dlg_startup.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/interp/settings/settings_bound.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

dlg_startup_state dlg_startup;

namespace {

constexpr double MISSING = 0x1p1023;

cls_item *member(cls_item *object, const char *name)
{
    return cls_follow_quiet(cls_member(object, name));
}

// A double member's value; missing when absent or of another kind.
double number_of(cls_item *object, const char *name)
{
    cls_item *m = member(object, name);
    return cls_kind_of(m) == CLS_DOUBLE ? cls_get_double(m) : MISSING;
}

bool is_string(cls_item *object, const char *name)
{
    return cls_kind_of(member(object, name)) == CLS_STRING;
}

// Lets the actions of a synchronous dialog opened by the dialog command
// run commands at once: both busy bytes are cleared for the duration.
struct busy_release {
    bool active = false;
    uint8_t busy = 0, main_busy = 0;
    explicit busy_release(cls_item *dialog)
    {
        if (number_of(dialog, DLG_CMD_CALL) == 1 && number_of(dialog, DLG_ASYNCHRONOUS) == 0) {
            active = true;
            busy = interp.busy;
            main_busy = interp.main_busy;
            interp.busy = interp.main_busy = 0;
        }
    }
    ~busy_release()
    {
        if (active) {
            interp.busy = busy;
            interp.main_busy = main_busy;
        }
    }
};

void run_action(cls_item *dialog, dlg_window window, const std::string &action)
{
    ctrlinfo ci;
    ci.rck = dialog;
    ci.hr = window;
    handle_message(&ci, action.c_str());
}

// The three actions of one stage: "script X", "script X_SCRIPT",
// "program X_PROGRAM".
void run_stage(cls_item *dialog, dlg_window window, const std::string &stage)
{
    // After an action whose command emptied the class system the dialog
    // object is gone: the later actions have nothing to run in.
    const uint64_t generation = cls.generation;
    for (const std::string &action : {"script " + stage, "script " + stage + "_SCRIPT", "program " + stage + "_PROGRAM"}) {
        if (cls.generation != generation)
            return;
        run_action(dialog, window, action);
    }
}

// Centred over the owner (the main window when there is none); lift moves
// it up by that many pixels.
dlg_point centred(dlg_window owner, int32_t cx, int32_t cy, int32_t lift)
{
    dlg_rect r;
    if (!dlg_window_rect(owner ? owner : dlg_main_window(), &r))
        r = dlg_rect{};
    return dlg_point{r.left + (r.right - cx - r.left) / 2, r.top + (r.bottom - cy - r.top - lift) / 2};
}

bool page_names(cls_item *dialog, std::vector<std::string> *names, cls_item **first)
{
    cls_instance *in = cls_inst(dialog);
    for (int i = 0; i < in->num_dynamics; ++i) {
        cls_item *key = cls_array_elem(in->dynamic_array, i);
        cls_item *m = cls_follow_quiet(key);
        if (!dlg_is_page(m))
            continue;
        if (!*first)
            *first = m;
        names->push_back(cls_name_of(key));
    }
    return !names->empty();
}

}  // namespace

cls_item *dlg_first_page(cls_item *dialog)
{
    cls_item *obj = cls_follow_quiet(dialog);
    if (cls_kind_of(obj) != CLS_CLASS)
        return nullptr;
    cls_instance *in = cls_inst(obj);
    for (int i = 0; i < in->num_dynamics; ++i) {
        cls_item *m = cls_follow_quiet(cls_array_elem(in->dynamic_array, i));
        if (dlg_is_page(m))
            return m;
    }
    return nullptr;
}

const char *dlg_title_text(cls_item *dialog)
{
    cls_item *label = member(dlg_first_page(dialog), "label");
    return cls_kind_of(label) == CLS_STRING ? cls_get_string(label) : "";
}

int dlg_set_title_text(cls_item *dialog, const char *text)
{
    cls_item *page = dlg_first_page(dialog);
    if (!page)
        return 111;
    return dlg_set_string(page, "label", text ? text : "");
}

bool dlg_position_fetch(cls_item *dialog, dlg_point *out)
{
    cls_item *p = member(dialog, "_dlg_POSITION");
    if (cls_kind_of(p) != CLS_CLASS)
        return false;
    const double x = number_of(p, "xloc"), y = number_of(p, "yloc");
    if (x >= MISSING || y >= MISSING || (x == -1 && y == -1))
        return false;
    out->x = (int32_t)x;
    out->y = (int32_t)y;
    return true;
}

int dlg_position_store(cls_item *dialog, int32_t x, int32_t y)
{
    cls_item *p = nullptr;
    if (int rc = dlg_child_object(dialog, "_dlg_POSITION", "d_position", &p))
        return rc;
    if (int rc = dlg_set_number(p, "xloc", x))
        return rc;
    return dlg_set_number(p, "yloc", y);
}

dlg_window dlg_create_resource(cls_item *dialog, dlg_window owner, int recentre)
{
    cls_item *obj = cls_follow_quiet(dialog);
    if (cls_kind_of(obj) != CLS_CLASS)
        return nullptr;
    // An action may run a command that empties the class system (discard,
    // run at once while the busy bytes are released): the dialog object is
    // gone then, and nothing more is made from it.
    const uint64_t generation = cls.generation;
    auto gone = [generation] { return cls.generation != generation; };
    dlg_startup_state &st = dlg_startup;
    // 1. The scale factors.
    st.sy = dlg_screen_scale(0);
    st.sx = dlg_screen_scale(1);
    st.ay = st.sy;
    st.ax = st.sx;
    // 2. and 3. The dialog's PREINIT, then its own scale adjustments.
    {
        busy_release release(obj);
        run_stage(obj, nullptr, "PREINIT");
        if (gone())
            return nullptr;
        // A factor that cannot be read is the missing value, which would
        // make every size meaningless: it adjusts nothing.
        const double fx = number_of(obj, "scale_adj_x"), fy = number_of(obj, "scale_adj_y");
        if (fx < MISSING)
            st.ax *= fx;
        if (fy < MISSING)
            st.ay *= fy;
    }
    // 5. The pages.
    if (cls_add_array_member(obj, "_dlg_tablist") != 0)
        return nullptr;
    cls_item *tablist = member(obj, "_dlg_tablist");
    std::vector<std::string> pages;
    cls_item *first = nullptr;
    const bool any = page_names(obj, &pages, &first);
    for (const std::string &n : pages)
        if (cls_array_push_string(tablist, n.c_str()) != 0)
            return nullptr;
    if (dlg_set_number(obj, "_dlg_tabcount", (double)pages.size()) != 0 ||
        dlg_set_number(obj, "_dlg_activetab", 0) != 0 || !any)
        return nullptr;
    // 6. The pages' PREINIT, in page order.
    {
        busy_release release(obj);
        for (const std::string &n : pages) {
            run_stage(obj, nullptr, n + "_PREINIT");
            if (gone())
                return nullptr;
        }
    }
    // 7. The extra heights.
    int32_t M, T;
    if (pages.size() == 1) {
        M = (int32_t)(8 * st.ay);
        T = 3 + (int32_t)(10 * st.ay);
    } else {
        M = 8 + (int32_t)(23 * st.ay);
        T = (int32_t)(10 * st.ay);
    }
    // 8. The definition's position and size.
    cls_item *posm = member(obj, DLG_POS);
    dlg_pos pos{};
    if (cls_kind_of(posm) != CLS_BLOB || cls_length_of(posm) < sizeof pos)
        return nullptr;
    std::memcpy(&pos, cls_payload(posm), sizeof pos);
    // 9. The default place. A place computed now is where the dialog
    // goes (the first dialog opens centred); the next ones cascade from it.
    const bool fresh = recentre || (st.last_pos.x == -1 && st.last_pos.y == -1);
    if (fresh)
        st.last_pos = centred(owner, pos.cx, pos.cy, 100);
    dlg_point P = st.last_pos;
    // 10. A remembered place, or the parent's.
    bool remembered = dlg_position_fetch(obj, &P);
    const bool child = number_of(obj, DLG_IS_CHILD) == 1;
    cls_item *parent = nullptr;
    if (is_string(obj, "_parent"))
        parent = cls_follow_quiet(cls_find_simple(cls_get_string(member(obj, "_parent"))));
    if (!remembered) {
        dlg_position_store(obj, -1, -1);
        dlg_point pp;
        if (child && cls_kind_of(parent) == CLS_CLASS && dlg_position_fetch(parent, &pp))
            P = pp;
    }
    // 11. and 12. The bar and the title.
    int32_t B = 0;
    for (const char *b : dlg_barbutton_members)
        if (is_string(obj, b))
            B = (int32_t)(30 * st.ay);
    const std::string title = dlg_title_text(obj);
    // 13. Cascade.
    if (!remembered && number_of(obj, DLG_RESET) != 1) {
        dlg_rect at{P.x, P.y, P.x + pos.cx, P.y + pos.cy}, work{};
        dlg_work_area(&at, &work);
        dlg_point next;
        if (P.x + pos.cx / 2 + 25 < work.right - 25 && P.y + pos.cy / 2 + B + T + 55 < work.bottom - 25 &&
            P.x >= work.left && P.y >= work.top)
            next = fresh ? P : dlg_point{P.x + 25, P.y + 25};
        else
            next = dlg_point{work.left, work.top};
        if (owner && dlg_is_graph_editor(owner)) {
            if (st.last_pos_graph.y == DLG_POS_UNSET)
                st.last_pos_graph = centred(owner, pos.cx, pos.cy, 0);
            next = st.last_pos_graph;
        } else if (owner && dlg_is_sem_builder(owner)) {
            if (st.last_pos_sem.y == DLG_POS_UNSET)
                st.last_pos_sem = centred(owner, pos.cx, pos.cy, 0);
            next = st.last_pos_sem;
        } else if (!child) {
            st.last_pos = next;
        }
        P = next;
    }
    // 14. The size.
    const int32_t W = (int32_t)(pos.cx * st.ax), H = (int32_t)(pos.cy * st.ay);
    const int32_t cxborder = dlg_system_metric(DLG_METRIC_CXBORDER);
    dlg_window_request req;
    req.width = 2 * (2 * cxborder + 8) + 1 + W;
    req.height = H + dlg_system_metric(DLG_METRIC_CYBORDER) + dlg_system_metric(DLG_METRIC_CYCAPTION) + B + T + M;
    // 15. The owner.
    if (!owner)
        owner = gui_prefs.floatwindows ? dlg_main_window() : nullptr;
    {
        const uint64_t h = (uint64_t)(uintptr_t)owner;
        if (dlg_put_blob(obj, DLG_PARENTHWND, &h, sizeof h) != 0)
            return nullptr;
    }
    // 16. The style; a modal child is owned by its parent's window.
    if (!child) {
        req.style = DLG_STYLE_MINIMIZE_BOX;
    } else {
        req.style = DLG_STYLE_MODAL_FRAME;
        if (number_of(obj, DLG_MODAL) == 1) {
            ctrlinfo pci;
            pci.rck = parent;
            if (parent)
                dlg_ctrlinfo(&pci, true);
            owner = pci.hr ? pci.hr : dlg_object_window(parent);
        } else {
            // A child that is not modal floats like a top-level dialog.
            owner = gui_prefs.floatwindows ? dlg_main_window() : nullptr;
        }
    }
    // A modal dialog says so: the window it is shown in offers no minimise
    // (hidden, it would take the windows it holds back with it).
    if (number_of(obj, DLG_MODAL) == 1)
        req.style |= DLG_STYLE_MODAL;
    if (settings_bound.dlgcert)
        req.style |= DLG_STYLE_MINIMIZED;
    // 17. An explicit position of the definition wins.
    req.x = pos.x != DLG_POS_UNSET ? pos.x - (2 * cxborder + 8) : P.x;
    req.y = pos.y != DLG_POS_UNSET ? pos.y : P.y;
    req.title = title.c_str();
    req.owner = owner;
    req.object = obj;
    // 18. and 19. The window.
    dlg_window w = dlg_create_dialog_window(&req);
    if (!w) {
        const std::string text = l10n_ui_ex(0, "PDIALOG_MSGBOX_INSUFFICIENT_RESOURCES");
        dlg_msgbox(DLG_ICON_ERROR, owner, text.c_str(), "");
        return nullptr;
    }
    // 20. The window knows it is a dialog and what came after it.
    {
        const uint64_t h = (uint64_t)(uintptr_t)w;
        if (!dlg_object_on_screen(obj))
            dlg_put_blob(obj, DLG_HWND, &h, sizeof h);
    }
    dlg_set_window_prop(w, "dialog", 1);
    dlg_set_window_prop(w, "parent", (uintptr_t)dlg_next_window(w));
    dlg_bring_to_top(w);
    // 21. and 22. The POSTINIT actions, pages first.
    {
        busy_release release(obj);
        for (const std::string &n : pages) {
            run_stage(obj, w, n + "_POSTINIT");
            if (gone())
                return nullptr;
        }
        run_stage(obj, w, "POSTINIT");
        if (gone())
            return nullptr;
        if (dlg_set_number(obj, DLG_CMD_CALL, 0) != 0)
            dlg_debug("create_resource unable to set dialog_cmd_call\n");
    }
    // 23.
    dlg_top_windows_changed();
    return w;
}
