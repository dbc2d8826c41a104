// Dialog teardown and the parent linkage of child dialogs.
#include "kernel/dialogs/life/dlg_teardown.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/objects/dlg_life.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/objects/dlg_snapshot.h"
#include "kernel/dialogs/program/dlg_buttons.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// The object a global name denotes, or null.
cls_item *global_object(const char *name)
{
    // A missing or empty name counts as no object, so callers can pass a member's text straight in
    // without testing it first.
    if (!name || !*name)
        return nullptr;
    cls_item *it = cls_global(name);
    // A class definition can hold the same global name as an object; it is turned down here so
    // that callers get an instance or null.
    if (!it || cls_kind_of(it) == CLS_CLASSTYPE)
        return nullptr;
    it = cls_follow_quiet(it);
    return cls_kind_of(it) == CLS_CLASS ? it : nullptr;
}

// Drops a global object (a class definition of that name stays), after
// skipping leading "Global." qualifiers.
void drop_global(const char *name)
{
    if (!name)
        return;
    // Repeated qualifiers are all skipped: "Global.Global.d1" ends as "d1", the form in which the
    // name is looked up and dropped.
    while (std::strncmp(name, "Global.", 7) == 0)
        name += 7;
    cls_item *it = cls_global(name);
    if (it && cls_kind_of(it) != CLS_CLASSTYPE)
        cls_drop_global(name, false);
}

// The run-time object members of class klass (through keys), in member
// order: their names and objects.
std::vector<std::pair<std::string, cls_item *>> members_of_class(cls_item *dialog, const char *klass)
{
    // The list is collected before the caller acts on it, so a caller may drop members while
    // walking it. The names are copies, but the objects are plain pointers that hold no reference.
    std::vector<std::pair<std::string, cls_item *>> out;
    cls_item *obj = cls_follow_quiet(dialog);
    if (cls_kind_of(obj) != CLS_CLASS)
        return out;
    cls_instance *in = cls_inst(obj);
    for (int i = 0; i < in->num_dynamics; ++i) {
        cls_item *key = cls_array_elem(in->dynamic_array, i);
        cls_item *m = cls_follow_quiet(key);
        if (cls_kind_of(m) == CLS_CLASS && cls_isofclass(m, klass))
            out.emplace_back(cls_name_of(key), m);
    }
    return out;
}

// The child dialog's object named by a d_child record, or null.
cls_item *child_dialog(cls_item *record)
{
    return global_object(dlg_member_text(record, DLG_RSRCNAME));
}

// Runs in the context of the d_parent object. The parent is found by name, the rest of the command
// supplies the action text, and handle_message runs it with the parent as its dialog. The result
// is 0 once the action has been handed over; 111 means the name, the object or the text was not
// there.
int parent_callthru()
{
    cls_item *self = cls.context;
    const char *name = dlg_member_text(self, DLG_RSRCNAME);
    if (!name) {
        // When the object itself has no name text, the name is looked for through the surrounding
        // context, and accepted if it is a string.
        cls_item *m = cls_follow_quiet(cls_find_in_context(DLG_RSRCNAME));
        name = cls_kind_of(m) == CLS_STRING ? cls_get_string(m) : nullptr;
    }
    if (!name) {
        dlg_debug("parent dialog callthru rsrcname key not found\n");
        return 111;
    }
    cls_item *parent = cls_follow_quiet(cls_find_simple(name));
    if (cls_kind_of(parent) != CLS_CLASS) {
        dlg_debug("parent dialog callthru resource not found\n");
        return 111;
    }
    const std::string call = dlg_unquoted(tok_next(&interp.parse, TOK_SEP_COMMAND));
    if (call.empty()) {
        dlg_note_error("parent dialog callthru call not specified\n");
        return 111;
    }
    // With the parent in rck the action works on the parent's members, not on those of the child
    // that issued the command.
    ctrlinfo ci;
    ci.rck = parent;
    handle_message(&ci, call.c_str());
    return 0;
}

}  // namespace

// Acts on the first key of that name and does nothing when there is none. The key stays in the
// dynamic array, so the indexes of the other members do not shift.
void dlg_drop_member(cls_item *object, const char *name)
{
    cls_item *obj = cls_follow_quiet(object);
    if (cls_kind_of(obj) != CLS_CLASS)
        return;
    cls_instance *in = cls_inst(obj);
    for (int i = 0; i < in->num_dynamics; ++i) {
        cls_item *key = cls_array_elem(in->dynamic_array, i);
        if (cls_kind_of(key) != CLS_KEY || std::strcmp(cls_name_of(key), name) != 0)
            continue;
        cls_item *target = cls_key_target(key);
        // The key is cleared before the release, so it does not point at an object that the
        // release may destroy.
        cls_set_key_target(key, nullptr);
        if (target)
            cls_release(target);
        return;
    }
}

// Does nothing unless the dialog names a snapshot that still exists. The new copy is built under a
// temporary name and takes over the dialog's name last, because dropping that name can destroy the
// very object being copied.
void dlg_commit_snapshot(cls_item *dialog)
{
    const char *bck = dlg_member_text(dialog, DLG_CLSBCK);
    if (!bck || !global_object(bck))
        return;
    // The text belongs to a member, so a copy is kept for use across the drop.
    const std::string snapshot = bck;
    drop_global(snapshot.c_str());
    char temp[32];
    if (dlg_snapshot_name(temp) != 0)
        return;
    cls_item *copy = nullptr;
    if (!dlg_snapshot(dialog, &copy, temp))
        return;
    const char *rname = dlg_member_text(dialog, DLG_CLSRNAME);
    if (!rname || !*rname) {
        // Without a name to bind it to, the temporary copy would stay behind as a stray global
        // object.
        drop_global(temp);
        return;
    }
    // Copied first: the next line may free the dialog object, and rname with it. Neither dialog
    // nor rname is used after that.
    const std::string name = rname;
    drop_global(name.c_str());
    cls_rename_global(name.c_str(), temp);
}

// Without a snapshot the dialog keeps its current values.
void dlg_restore_snapshot(cls_item *dialog)
{
    const char *bck = dlg_member_text(dialog, DLG_CLSBCK);
    cls_item *snap = bck ? global_object(bck) : nullptr;
    if (!snap)
        return;
    const std::string snapshot = bck;
    const char *rname = dlg_member_text(dialog, DLG_CLSRNAME);
    if (rname) {
        // These members must move into the snapshot while the dialog object still exists; the drop
        // of its name below may end it.
        dlg_copy_class_members(dialog, snap, "d_persistent");
        dlg_copy_class_members(dialog, snap, "d_child");
    }
    if (!rname || !*rname)
        return;
    const std::string name = rname;
    // The name is freed before the copy is made under it, and the snapshot goes last because it is
    // the source of that copy.
    drop_global(name.c_str());
    cls_item *copy = nullptr;
    dlg_snapshot(snap, &copy, name.c_str());
    drop_global(snapshot.c_str());
}

// Called by dlg_teardown once the window is destroyed, so w serves as a handle to look things up
// by. Settling the snapshot can drop the dialog object, which is why the work on its members comes
// before it and obj is not touched afterwards.
int dlg_resource_on_destroy(dlg_window w, cls_item *dialog)
{
    cls_item *obj = cls_follow_quiet(dialog ? dialog : dlg_window_object(w));
    if (cls_kind_of(obj) != CLS_CLASS)
        return 0;
    // 1. The variables-window target goes back to the main window.
    cls_item *vw = dlg_member_of(obj, "_dlg_vwtarget");
    if (cls_kind_of(vw) == CLS_BLOB)
        dlg_store_dialog_state(cls_payload(vw), cls_length_of(vw));
    else
        dlg_store_dialog_state(nullptr, 0);
    dlg_drop_member(obj, "_dlg_vwtarget");
    // 2. The page windows, then the tab control; the windows are gone.
    for (auto &[name, page] : members_of_class(obj, "d_dialog")) {
        dlg_destroy_window(dlg_member_window(page, "_dlg_dwnd"));
        dlg_drop_member(page, "_dlg_dwnd");
    }
    dlg_destroy_window(dlg_member_window(obj, "_dlg_thwnd"));
    dlg_drop_member(obj, "_dlg_thwnd");
    // Asked while the dialog still has its window member, and kept for the last step.
    const bool top = dlg_is_top_window(w);
    dlg_drop_member(obj, DLG_HWND);
    // 3. The snapshot, by how the dialog ended.
    cls_item *todo = dlg_member_of(obj, DLG_CLSTODO);
    // A dialog that ended without a recorded button is treated as cancelled. A string other than
    // the two button names settles nothing and leaves the snapshot in place.
    if (cls_kind_of(todo) != CLS_STRING || std::strcmp(cls_get_string(todo), "_dlg_btncancel") == 0)
        dlg_restore_snapshot(obj);
    else if (std::strcmp(cls_get_string(todo), "_dlg_btnok") == 0)
        dlg_commit_snapshot(obj);
    // 4. The next window comes forward.
    if (top)
        dlg_activate_next(w);
    return 0;
}

void dlg_close_children(cls_item *dialog, int mode)
{
    for (auto &[designation, record] : members_of_class(dialog, "d_child")) {
        const char *rname = dlg_member_text(record, DLG_RSRCNAME);
        cls_item *child = global_object(rname);
        if (!child)
            continue;
        // The name outlives the record and the object, both of which the child's actions may
        // remove; the child is found again by it after each step.
        const std::string name = rname;
        dlg_close_children(child, mode);
        child = global_object(name.c_str());
        if (!child)
            continue;
        ctrlinfo ci;
        ci.rck = child;
        dlg_ctrlinfo(&ci, true);
        if (mode == 0) {
            // The choice is recorded before the button's action runs, so that a teardown from
            // within that action settles as Cancel.
            dlg_set_string(child, DLG_CLSTODO, "_dlg_btncancel");
            if (process_btn(child, 2) != 0)
                return;
            child = global_object(name.c_str());
        }
        // Covers mode 1, and in mode 0 a child whose Cancel action succeeded but left its window
        // open.
        if (child && dlg_object_on_screen(child))
            dlg_teardown(child, DLG_CLOSE_CANCEL);
        if (mode == 1)
            drop_global(name.c_str());
    }
}

// Looks at direct children in member order and does not descend to theirs.
cls_item *dlg_find_open_child(cls_item *dialog)
{
    for (auto &[designation, record] : members_of_class(dialog, "d_child")) {
        cls_item *child = child_dialog(record);
        if (child && dlg_object_on_screen(child))
            return child;
    }
    return nullptr;
}

int dlg_teardown(cls_item *dialog, int how)
{
    cls_item *obj = cls_follow_quiet(dialog);
    if (cls_kind_of(obj) != CLS_CLASS || !dlg_object_on_screen(obj))
        return 0;
    dlg_window w = dlg_object_window(obj);
    // Cancel overrides a recorded choice, while OK fills in a missing one: closing as OK with
    // "_dlg_btncancel" already recorded still settles as Cancel.
    if (how == DLG_CLOSE_CANCEL || !dlg_member_text(obj, DLG_CLSTODO))
        dlg_set_string(obj, DLG_CLSTODO, how == DLG_CLOSE_OK ? "_dlg_btnok" : "_dlg_btncancel");
    // Children go before their parent, as the window layer destroys owned
    // windows first; each settles its own snapshot as a Cancel.
    for (auto &[designation, record] : members_of_class(obj, "d_child")) {
        cls_item *child = child_dialog(record);
        if (child && dlg_object_on_screen(child))
            dlg_teardown(child, DLG_CLOSE_CANCEL);
    }
    // The owner is read and the modal hold released while the window still exists.
    dlg_window parent = dlg_member_window(obj, DLG_PARENTHWND);
    dlg_modal_release(obj, parent);
    dlg_destroy_window(w);
    return dlg_resource_on_destroy(w, obj);
}

dlg_member_fn callthru_member(const char *name)
{
    if (std::strcmp(name, "callthru") == 0)
        return parent_callthru;
    if (std::strcmp(name, "new") == 0 || std::strcmp(name, "destructor") == 0)
        return dlg_member_does_nothing;
    return nullptr;
}
