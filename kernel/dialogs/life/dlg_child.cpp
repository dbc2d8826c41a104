// Child dialogs and the variable-list builders.
#include "kernel/dialogs/life/dlg_child.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/life/dlg_startup.h"
#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/dialogs/loader/dlg_dump.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// Creates child dialogs, links them to their parents and carries out the members a parent calls on
// its record of a child. Parent and child find each other by instance name: the parent's d_child
// record holds the name, and each operation looks the object up again from it. child_member picks
// the function for a member; that function takes its record from cls.context and its arguments
// from the tokens left in interp.parse. dlg_create_child_parse and dlg_varlist_child_open both end
// in dlg_create_child, which names, loads, links and then shows the child.
double number_of(cls_item *object, const char *name)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) == CLS_DOUBLE ? cls_get_double(m) : 0x1p1023;
}

// The limit is in bytes and null gives an empty string.
std::string cut(const char *text, size_t max = DLG_CHILD_NAME_MAX)
{
    std::string s = text ? text : "";
    if (s.size() > max)
        s.resize(max);
    return s;
}

// The end of the input comes back as an empty string, which the callers test for as a missing
// argument.
std::string next_token(const char *separators)
{
    const char *t = tok_next(&interp.parse, separators);
    return t ? t : "";
}

// A note shown always (an inconsistency of the dialog system) or only
// under set debug, and the code.
int fail_always(const std::string &note, int code)
{
    dlg_note_error(note);
    return code;
}

int fail_debug(const std::string &note, int code)
{
    dlg_debug(note);
    return code;
}

// The child object named by the current d_child record. 0 with *child set;
// 111 when the name is absent (note_absent under debug) or not a string;
// 111 when no object has it (note_missing under debug).
int record_child(const char *note_absent, const char *note_missing, cls_item **child)
{
    cls_item *m = cls_follow_quiet(cls_member(cls.context, DLG_RSRCNAME));
    if (!m)
        return note_absent ? fail_debug(note_absent, 111) : 111;
    // A name of the wrong kind fails without a note, even under debug.
    if (cls_kind_of(m) != CLS_STRING)
        return 111;
    *child = cls_follow_quiet(cls_find_simple(cls_get_string(m)));
    if (cls_kind_of(*child) != CLS_CLASS)
        return note_missing ? fail_debug(note_missing, 111) : 111;
    return 0;
}

// ---- the members of d_child -------------------------------------------------------

int child_create()
{
    // An absent name is tolerated at this point, unlike in record_child. The keyword and property
    // name are checked first, so a call with bad syntax gets 198 and only a well-formed one gets
    // 4010 for having no child.
    cls_item *m = cls_follow_quiet(cls_member(cls.context, DLG_RSRCNAME));
    if (m && cls_kind_of(m) != CLS_STRING)
        return 111;
    const std::string name = m ? cls_get_string(m) : "";
    cls_item *child = name.empty() ? nullptr : cls_follow_quiet(cls_find_simple(name.c_str()));
    if (cls_kind_of(child) != CLS_CLASS)
        child = nullptr;
    const std::string kind = next_token(DLG_SEP_FULL);
    const std::string prop = next_token(DLG_SEP_FULL);
    static const struct {
        const char *word, *klass, *note;
        bool text;
    } kinds[] = {
        // DOUBLE and PDOUBLE make the dialog's own numeric properties, as
        // the dialog's create does, so that their arithmetic members work.
        {"BOOLEAN", "d_boolean", "child_create missing name for BOOLEAN\n", false},
        {"PBOOLEAN", "d_pboolean", "child_create missing name for BOOLEAN\n", false},
        {"DOUBLE", "d_double", "child_create missing name for DOUBLE\n", false},
        {"PDOUBLE", "d_pdouble", "child_create missing name for DOUBLE\n", false},
        {"STRING", "d_string", "child_create missing name for STRING\n", true},
        {"PSTRING", "d_pstring", "child_create missing name for STRING\n", true},
    };
    for (const auto &k : kinds) {
        if (kind != k.word)
            continue;
        if (prop.empty())
            return fail_debug(k.note, 198);
        if (!child)
            return 4010;
        // A property that already exists keeps its class and value; only its _parent is written
        // again. For example "DOUBLE x" on a child without x adds a d_double with value 0, and a
        // second "DOUBLE x" leaves the value it has by then.
        cls_item *p = dlg_member_of(child, prop.c_str());
        if (!p) {
            cls_item *made = nullptr;
            if (int rc = cls_add_object_member(child, prop.c_str(), k.klass, &made))
                return rc;
            p = cls_follow_quiet(made);
            if (int rc = k.text ? dlg_set_string(p, "value", "") : dlg_set_number(p, "value", 0))
                return rc;
        }
        // The owner is stored as the child's instance name, not as a pointer.
        return dlg_set_string(p, "_parent", name.c_str());
    }
    if (kind == "LIST" || kind == "ARRAY") {
        if (prop.empty())
            return fail_debug("child_create missing name for LIST or ARRAY\n", 198);
        if (!child)
            return 4010;
        // Any member of that name, whatever its type, counts as already made and keeps its
        // contents.
        if (cls_member(child, prop.c_str()))
            return 0;
        return cls_add_array_member(child, prop.c_str());
    }
    return fail_debug("child_create missing or improper name\n", 198);
}

int child_dlg_settitle()
{
    const std::string rest = dlg_unquoted(next_token("").c_str());
    char title[DLG_TEXT_SIZE];
    dlg_arg_text(rest.c_str(), title);
    cls_item *m = cls_follow_quiet(cls_member(cls.context, DLG_RSRCNAME));
    if (cls_kind_of(m) != CLS_STRING)
        return fail_debug("Unable to obtain resource name\n", 111);
    cls_item *child = cls_follow_quiet(cls_find_simple(cls_get_string(m)));
    // The title can be set only while the child has a window; without one, nothing is stored on
    // the object either.
    dlg_window w = dlg_object_window(child);
    if (!w)
        return fail_debug("child_dlg_settitle handle for resource not found\n", 111);
    // The title goes to both the object and the window, so the stored text and the one on screen
    // agree.
    dlg_set_title_text(child, title);
    dlg_set_window_text(w, title);
    return 0;
}

// setExitString, setExitAction, setOkAction and setSubmitAction.
int exit_member(const char *which, const char *m1, const char *m2)
{
    const std::string w = which;
    cls_item *child = nullptr;
    if (int rc = record_child(("child dialog " + w + " rsrcname key not found\n").c_str(),
                              ("child dialog " + w + " CLSRNAME not found\n").c_str(), &child))
        return rc;
    const std::string value = dlg_unquoted(next_token(DLG_SEP_FULL).c_str());
    // An empty value is refused with a note even outside debug, so these members can replace a
    // setting but not clear it.
    if (value.empty())
        return fail_always("child dialog " + w + " value not found\n", 111);
    // The members are written in turn: if m1 fails, m2 is left alone, and if m2 fails, m1 keeps
    // the new value.
    if (int rc = dlg_set_string(child, m1, value.c_str()))
        return rc;
    return m2 ? dlg_set_string(child, m2, value.c_str()) : 0;
}

int child_set_exit_string() { return exit_member("setExitString", "_dlg_cmdExitString", nullptr); }
// Sets the OK and Submit actions together. A later setOkAction or setSubmitAction then replaces
// just its own half.
int child_set_exit_action()
{
    return exit_member("setExitAction", "_dlg_cmdOkAction", "_dlg_cmdSubmitAction");
}
int child_set_ok_action() { return exit_member("setOkAction", "_dlg_cmdOkAction", nullptr); }
int child_set_submit_action() { return exit_member("setSubmitAction", "_dlg_cmdSubmitAction", nullptr); }

int child_callthru()
{
    cls_item *child = nullptr;
    if (int rc = record_child("child dialog callthru rsrcname key not found\n",
                              "child dialog callthru resource not found\n", &child))
        return rc;
    const std::string call = dlg_unquoted(next_token(DLG_SEP_FULL).c_str());
    if (call.empty())
        return fail_always("child dialog callthru call not specified\n", 111);
    ctrlinfo ci;
    // rck is the dialog a message is handled for, so the call runs against the child and not
    // against the dialog that issued it.
    ci.rck = child;
    // The outcome of the message is not passed back; the caller gets 0 once the call has been
    // handed over.
    handle_message(&ci, call.c_str());
    return 0;
}

}  // namespace

// Builds a child's name from the family's base name and its number: "regress_dlg" with 2 gives
// "regress_c2". The suffix "_dlg" is dropped only when its first occurrence is at the very end.
std::string dlg_child_instance_name(const char *base_in, int n)
{
    std::string base = cut(base_in);
    const size_t at = base.find("_dlg");
    if (at != std::string::npos && at + 4 == base.size())
        base.erase(at);
    // The base is already cut to the maximum, so the 32 extra bytes hold "_c", the longest int and
    // the final null.
    char out[DLG_CHILD_NAME_MAX + 32];
    std::snprintf(out, sizeof out, "%s_c%d", base.c_str(), n);
    return cut(out);
}

// Reads NAME, an optional AS designation and the options after a comma, then creates the child
// under the dialog in cls.context. The designation is the member name by which the parent will
// refer to the child.
int dlg_create_child_parse()
{
    const std::string defname = cut(next_token(DLG_SEP_FULL).c_str());
    if (defname.empty())
        return fail_debug("dlg_create missing name for CHILD\n", 198);
    // Without AS the child is known by the name of its definition.
    std::string designation = defname;
    bool modal = true;
    // Owned here and freed on return; dlg_create_child fills it in but does not keep ownership.
    std::unique_ptr<dlg_def> record(new dlg_def());
    std::string message;
    const std::string next = next_token(DLG_SEP_FULL);
    if (!next.empty()) {
        if (next == "AS") {
            designation = cut(next_token(DLG_SEP_FULL).c_str());
            if (designation.empty())
                return fail_always("dlg_create missing name designation for CHILDDLG\n", 198);
        } else if (next == ",") {
            // The option parser has to see the comma itself, so it goes back into the input.
            tok_push_back(&interp.parse);
        } else {
            return fail_debug("dlg_create invalid token where AS or , expected\n", 198);
        }
        if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED))
            return rc;
        parse_ctx tok{};
        syntax_ctx *sc = &syntax_global;
        record->allowsubmit = opt_switch(&tok, sc, "allowsubmit", 11, 0) == 1 ? 1 : 0;
        record->allowcopy = opt_switch(&tok, sc, "allowcopy", 9, 0) == 1 ? 1 : 0;
        // Children are modal unless nomodal is given.
        modal = opt_switch(&tok, sc, "nomodal", 7, 0) != 1;
        static char text[DLG_CHILD_MESSAGE_MAX + 1];
        // The buffer is static and still holds the message of an earlier call, so it is emptied
        // first.
        text[0] = 0;
        if (opt_string_arg_raw(&tok, sc, "message", 7, text, sizeof text))
            message = text;
        // Unknown options stop the command here, before a counter, record or child has been
        // touched.
        if (int rc = opt_report_leftover(&tok, sc))
            return rc;
    }
    return dlg_create_child(record.get(), cls.context, defname.c_str(), designation.c_str(), message.c_str(),
                            modal);
}

// Opens the child called designation under the parent, making its record on first use and reusing
// it later. Returns 0 when shown and also when the child is busy, so 0 does not prove that a new
// dialog was loaded. The links and modality are set before the instance is created, so they are in
// place when the dialog starts.
int dlg_create_child(dlg_def *record, cls_item *parent_in, const char *defname, const char *designation,
                     const char *message, bool modal)
{
    cls_item *parent = cls_follow_quiet(parent_in);
    // 1. The parent's name and window.
    const std::string parent_name = cut(dlg_member_text(parent, DLG_RSRCNAME));
    dlg_window parent_window = dlg_object_window(parent);
    // 2. The base parent of the family.
    cls_item *base = parent;
    std::string base_name = parent_name;
    // number_of gives 0x1p1023 for an absent member, which is not 0, so a parent without the flag
    // also takes this path and must have _dlg_baseParent.
    if (number_of(parent, DLG_IS_CHILD) != 0) {
        const char *b = dlg_member_text(parent, "_dlg_baseParent");
        if (!b)
            return fail_always("unexpected error, unable to obtain name of baseParent\n", 111);
        base_name = cut(b);
        base = cls_follow_quiet(cls_find_simple(b));
        if (cls_kind_of(base) != CLS_CLASS)
            return fail_always("unexpected error, unable to obtain key for base parent\n", 111);
    }
    // 3. The family's counter.
    cls_item *counter = dlg_member_of(base, "_dlg_childCount");
    if (!counter) {
        cls_item *made = nullptr;
        if (int rc = cls_add_object_member(base, "_dlg_childCount", "d_child_cnt", &made))
            return rc;
        counter = cls_follow_quiet(made);
        if (int rc = dlg_set_number(counter, "value", 0))
            return rc;
    }
    cls_item *count = dlg_member_of(counter, "value");
    // A count at or above 0x1p1023 is a missing value and cannot be turned into an int.
    if (cls_kind_of(count) != CLS_DOUBLE || cls_get_double(count) >= 0x1p1023)
        return fail_debug("dlg_create unable to get number of children\n", 111);
    const int n = (int)cls_get_double(count);
    // 4. The designation: a new child, or the one opened before.
    std::string instance;
    // The designation is looked up on the immediate parent, not on the base, so two parents may
    // use the same designation for different children.
    cls_item *rec = cls_follow_quiet(cls_member(parent, designation));
    if (!rec) {
        cls_item *made = nullptr;
        if (int rc = cls_add_object_member(parent, designation, "d_child", &made))
            return rc;
        rec = cls_follow_quiet(made);
        // The number is used up even if a later step fails; the next new designation gets the
        // following one.
        cls_set_double(count, n + 1);
        instance = dlg_child_instance_name(base_name.c_str(), n + 1);
        // The record names its child at once: a child refused as busy, or
        // whose definition fails to load, opens under this name next time.
        if (int rc = dlg_set_string(rec, DLG_RSRCNAME, instance.c_str()))
            return rc;
    } else if (cls_kind_of(rec) != CLS_CLASS || !cls_isofclass(rec, "d_child")) {
        return fail_always(std::string("dialog error: ") + designation + " already used by a different object type\n",
                           4009);
    } else {
        // Reopening takes the name from the record and leaves the counter alone, so one
        // designation keeps one instance name.
        const char *r = dlg_member_text(rec, DLG_RSRCNAME);
        if (!r)
            return fail_debug("dlg_create unable to get rsrcname", 111);
        instance = cut(r);
    }
    // 5. The definition, loaded as a child.
    std::snprintf(record->file_name, sizeof record->file_name, "%s", defname);
    // The file name selects the definition and the dialog name the instance, which lets several
    // children come from one definition.
    std::snprintf(record->dialog_name, sizeof record->dialog_name, "%s", instance.c_str());
    int rc = dlg_load_definition(record, false, true, true, message);
    // A busy child is told to the user over the parent's window and is not an error. The record
    // stays, so a later attempt uses the same name.
    if (rc == 9100) {
        dlg_msg_busy(parent_window);
        return 0;
    }
    if (rc)
        return fail_debug("Failed to load child dialog box\n", rc);
    // 6. The parent's record of the child.
    if ((rc = dlg_set_string(rec, DLG_RSRCNAME, instance.c_str())) != 0 ||
        (rc = dlg_set_string(rec, "_parent", parent_name.c_str())) != 0)
        return rc;
    // 7. and 8. The child's links.
    cls_item *child = cls_follow_quiet(cls_find_simple(instance.c_str()));
    // Loading must have registered an object under the instance name, since the steps below write
    // to it.
    if (cls_kind_of(child) != CLS_CLASS)
        return fail_always("dlg_create unable get key for" + instance + "\n", 111);
    // This flag is what step 2 reads when the child later opens a child of its own.
    if (dlg_set_number(child, DLG_IS_CHILD, 1))
        return fail_always("dlg_create unable to set child status\n", 111);
    if (record->varlist_child && dlg_set_number(child, DLG_IS_VLCHILD, 1))
        return fail_always("dlg_create unable to set vlchild status\n", 111);
    if (dlg_set_string(child, "_parent", parent_name.c_str()))
        return fail_always("dlg_create unable to set child parent name\n", 111);
    cls_item *link = nullptr;
    // The PARENT object inside the child carries the parent's name, which gives the child's own
    // code a way back to it.
    if ((rc = dlg_child_object(child, "PARENT", "d_parent", &link)) != 0)
        return rc;
    if ((rc = dlg_set_string(link, DLG_RSRCNAME, parent_name.c_str())) != 0)
        return rc;
    // The name comes from the base and not from the immediate parent, so a grandchild also points
    // straight at the top and step 2 needs no walk up the chain.
    const char *base_rsrc = dlg_member_text(base, DLG_RSRCNAME);
    if (!base_rsrc)
        return fail_always("dlg_create unable to get rsrcfname of base parent\n", 111);
    if (dlg_set_string(child, "_dlg_baseParent", std::string(base_rsrc).c_str()))
        return fail_always("dlg_create unable to set child base parent name\n", 111);
    // 9. Modality.
    if (modal) {
        // Modality is recorded on the object and in the definition record; for nomodal neither is
        // written here.
        if ((rc = dlg_set_number(child, DLG_MODAL, 1)) != 0)
            return rc;
        record->modal = 1;
    }
    // 10. On the screen.
    return dlg_instance_create(instance.c_str(), 0, parent_window, 0);
}

// Picks the builder definition from the control's flags, or null when none applies. Factor
// variables take precedence: ts with fv or fvanova gives "_vl_fvts_internal", and fvanova wins
// over fv when ts is off. varname matters only with ts alone, where it selects "_vn_ts_internal".
const char *dlg_varlist_builder(bool ts, bool fv, bool fvanova, bool varname)
{
    if (fv || fvanova)
        return ts ? "_vl_fvts_internal" : fvanova ? "_vl_fvanova_internal" : "_vl_fv_internal";
    if (ts)
        return varname ? "_vn_ts_internal" : "_vl_ts_internal";
    return nullptr;
}

// Opens the builder that suits a variable-list control and tells it which window to serve. True
// means the builder is open and its target stored; false without a note can simply mean that the
// control needs no builder.
bool dlg_varlist_child_open(const ctrlinfo *ci)
{
    cls_item *control = cls_follow_quiet(ci->cck);
    // A flag counts only when it is exactly 1, so an absent member is off.
    auto on = [&](const char *name) { return number_of(control, name) == 1; };
    const char *defname = dlg_varlist_builder(on("ts"), on("fv"), on("fvanova"), on("varname"));
    if (!defname)
        return false;
    const char *cname = dlg_member_text(control, DLG_NAME);
    if (!cname) {
        dlg_note_error("An error occurred while looking up varlist tab name.\n");
        return false;
    }
    const double index = number_of(control, DLG_CONTROL_INDEX);
    // Name and index together give each control its own builder: "vl_x" with index 3 becomes
    // "vl_x_vc3".
    std::string designation = std::string(cname) + "_vc" + std::to_string((long long)index);
    if (designation.size() > DLG_CHILD_NAME_MAX)
        designation = designation.substr(designation.size() - DLG_CHILD_NAME_MAX);
    cls_item *dialog = cls_follow_quiet(ci->rck);
    std::unique_ptr<dlg_def> record(new dlg_def());
    // varlist_child makes dlg_create_child set the DLG_IS_VLCHILD flag on the new dialog.
    record->allowsubmit = record->allowcopy = record->varlist_child = 1;
    // The control's present text goes in as the child's message, or an empty one if it has no
    // text.
    const char *value = dlg_member_text(control, "value");
    if (dlg_create_child(record.get(), dialog, defname, designation.c_str(), value ? value : "", true) != 0) {
        dlg_note_error("An error occurred while loading an internal varlist dialog\n");
        return false;
    }
    // The instance name is not returned by dlg_create_child, so it is read back from the record
    // made under the designation.
    cls_item *rec = dlg_member_of(dialog, designation.c_str());
    const char *instance = dlg_member_text(rec, DLG_RSRCNAME);
    cls_item *child = instance ? cls_follow_quiet(cls_find_simple(instance)) : nullptr;
    // A busy child also yields 0 above, so the object may not exist and is checked before it is
    // written to.
    if (cls_kind_of(child) != CLS_CLASS)
        return false;
    // Stays 0 when the control has no window blob, and that 0 is then stored as the target.
    uint64_t h = 0;
    cls_item *cw = dlg_member_of(control, "cwnd");
    if (cls_kind_of(cw) == CLS_BLOB)
        cls_get_blob(cw, &h);
    return dlg_put_blob(child, "_dlg_vl_target", &h, sizeof h) == 0;
}

// Finds the function for a d_child member by exact, case-sensitive name; null when there is none.
// The name must not be null, since it goes straight to strcmp.
dlg_member_fn child_member(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"new", dlg_member_does_nothing},
        {"destructor", dlg_member_does_nothing},
        {"create", child_create},
        {"settitle", child_dlg_settitle},
        {"setExitString", child_set_exit_string},
        {"setExitAction", child_set_exit_action},
        {"setOkAction", child_set_ok_action},
        {"setSubmitAction", child_set_submit_action},
        {"callthru", child_callthru},
    };
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return nullptr;
}
