// Finding and running member programs.
#include "kernel/programs/cls/cls_member_prog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/programs/cls/dlg_member_table.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/flow/do_runner.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_define.h"
#include "kernel/programs/cls/cls_nested.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/cls/cls_style.h"
#include "kernel/programs/cls/cls_value.h"
#include "kernel/programs/store/program_store.h"

// Read afresh by dialog_class and control_class on each call, so a lookup filled in later takes
// effect at the next member search.
dlg_member_lookups dlg_member_table;

namespace {

// Returning 0 makes the member count as found and run; a member that is not found gives -1 in
// cls_run_member_program.
int does_nothing()
{
    return 0;
}

int null_new()
{
    return 0;
}

// Exact, case-sensitive comparison; an empty list gives false.
bool one_of(const char *name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

// The control classes whose programs are matched here by exact name.
cls_builtin_fn control_class(const char *cls_name, const char *name)
{
    // Doubles as a filter: a name missing from its class's row gives nullptr, so the search goes
    // on to stored programs and then to the inherited classes. "setfocus" is listed for d_button
    // but not for d_frame, so only the first is answered here.
    static const struct {
        const char *cls;
        std::initializer_list<const char *> names;
    } table[] = {
        {"d_browse",
         {"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition", "setvalue", "append",
          "prepend", "insert", "smartinsert", "setfilter", "formatfilter"}},
        {"d_button",
         {"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "formatlabel", "setposition",
          "setfocus"}},
        {"d_checkbox",
         {"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition", "seton", "setoff"}},
        {"d_color", {"new", "destructor", "enable", "disable", "show", "hide", "setposition", "setvalue"}},
        {"d_edit",
         {"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition", "setvalue", "setfocus",
          "append", "prepend", "insert", "smartinsert"}},
        {"d_exp",
         {"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition", "setvalue", "append",
          "prepend", "insert", "smartinsert"}},
        {"d_frame", {"new", "destructor", "enable", "disable", "show", "hide", "setposition"}},
        {"d_groupbox", {"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition"}},
        {"d_hyperlink", {"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition"}},
        {"d_radio", {"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition", "seton"}},
        {"d_spinner",
         {"new", "destructor", "enable", "disable", "show", "hide", "setposition", "setvalue", "setdefault",
          "setrange"}},
        {"d_varlist",
         {"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition", "setvalue", "setfocus",
          "append", "prepend", "insert", "smartinsert"}},
    };
    // The controls whose windows are built have lookups of their own.
    const struct {
        // Unlike the name table above, this one is not static: it copies the function pointers
        // from dlg_member_table as they stand at the time of the call.
        const char *cls;
        dlg_member_lookup lookup;
    } own[] = {
        {"d_button", dlg_member_table.button},
        {"d_checkbox", dlg_member_table.checkbox},
        {"d_edit", dlg_member_table.edit},
        {"d_frame", dlg_member_table.frame},
        {"d_groupbox", dlg_member_table.groupbox},
        {"d_radio", dlg_member_table.radio},
        {"d_spinner", dlg_member_table.spinner},
        {"d_hyperlink", dlg_member_table.hyperlink},
        {"d_browse", dlg_member_table.browse},
        {"d_exp", dlg_member_table.exp},
        {"d_color", dlg_member_table.color},
        {"d_varlist", dlg_member_table.varlist},
    };
    for (const auto &row : table) {
        if (std::strcmp(row.cls, cls_name) != 0)
            continue;
        if (!one_of(name, row.names))
            return nullptr;
        // A null lookup is passed over, and the name then goes to the shared control_routine. Once
        // a class's own lookup is set, its answer is final, even if that is no function.
        for (const auto &o : own)
            if (o.lookup && std::strcmp(o.cls, cls_name) == 0)
                return dlg_member_find(o.lookup, name);
        return dlg_member_find(dlg_member_table.control_routine, name);
    }
    return nullptr;
}

// Matches whole class names, so any other class that merely begins with "d" falls through to
// control_class and gets nullptr there.
cls_builtin_fn dialog_class(const char *c, const char *name)
{
    auto is = [&](const char *n) { return std::strcmp(c, n) == 0; };
    if (is("d_dialog") || is("d_resource"))
        return dlg_member_find(dlg_member_table.dialog, name);
    if (is("d_parent"))
        return dlg_member_find(dlg_member_table.callthru, name);
    if (is("d_boolean") || is("d_pboolean"))
        return dlg_member_find(dlg_member_table.boolean, name);
    if (is("d_double") || is("d_pdouble"))
        return dlg_member_find(dlg_member_table.number, name);
    if (is("d_string") || is("d_pstring"))
        return dlg_member_find(dlg_member_table.string, name);
    if (is("d_svector"))
        return dlg_member_find(dlg_member_table.vector, name);
    if (is("d_combobox"))
        return dlg_member_find(dlg_member_table.combobox, name);
    if (is("d_listbox"))
        return dlg_member_find(dlg_member_table.listbox, name);
    if (is("d_text") || is("d_textbox"))
        return dlg_member_find(dlg_member_table.textbox, name);
    if (is("d_treeview"))
        return dlg_member_find(dlg_member_table.treeview, name);
    if (is("d_child"))
        return dlg_member_find(dlg_member_table.child, name);
    if (is("d_control"))
        return dlg_member_find(dlg_member_table.control, name);
    // These classes answer just "new" and "destructor", both with a routine that does nothing;
    // other names are left to the rest of the search.
    if (is("d_child_cnt") || is("d_persistent") || is("d_position") || is("d_property") || is("d_rsrcbtn"))
        return cls_default_ctor(name);
    return control_class(c, name);
}

// Depth-first search, left to right: a class is tried before its parents, and one parent's whole
// ancestry before the next parent. If D inherits B and C, and both inherit A, the order is D, B,
// A, C. The class that supplies the program is left in cls.class_name, which the caller needs as
// the scope to run in.
bool search(const char *name, cls_item *ct, bool supers_only, cls_builtin_fn *builtin, int depth)
{
    // A null item has kind 0 and ends the search here too. The depth limit stops a chain of
    // classes that inherit from each other in a circle from recursing without end.
    if (cls_kind_of(ct) != CLS_CLASSTYPE || depth > 1000)
        return false;
    // Loading a class runs its file, which may free every item. The generation taken here shows
    // whether ct and the arrays below it still exist, and the name is copied so that it outlives
    // the item.
    const uint64_t gen = cls.generation;
    const std::string cname = cls_name_of(ct);
    // Only the starting class is skipped for a Super call; the recursion passes false, so each
    // parent is searched in full.
    if (!supers_only) {
        // A built-in wins over a stored program of the same class, but not over one in a derived
        // class, since that class was tried earlier.
        if (cls_builtin_fn fn = cls_builtin_program(name, cname.c_str())) {
            *builtin = fn;
            std::snprintf(cls.class_name, sizeof cls.class_name, "%s", cname.c_str());
            return true;
        }
        bool found = program_find_in_scope(name, cname.c_str()) != nullptr;
        // The file is run only when no program named after the class exists in the empty scope.
        // Once there is one, a lookup of a member the class lacks does not run the file again.
        if (!found && !program_find_in_scope(cname.c_str(), "")) {
            // The class's programs are not loaded yet: its file is run.
            if (cls_load_class(cname.c_str()) == 0)
                found = program_find_in_scope(name, cname.c_str()) != nullptr;
            // After a free-all ct points to freed memory, so the search must end before
            // inherits_array is read.
            if (gen != cls.generation)
                return false;
        }
        if (found) {
            *builtin = nullptr;
            std::snprintf(cls.class_name, sizeof cls.class_name, "%s", cname.c_str());
            return true;
        }
    }
    cls_item *inh = cls_ctype(ct)->inherits_array;
    const int n = cls_ctype(ct)->num_inherits;
    for (int k = 0; k < n; ++k) {
        // The elements are keys to the parent classtypes. The quiet follow leaves cls.holder and
        // the other side results of the last resolution as they were.
        if (search(name, cls_follow_quiet(cls_array_elem(inh, k)), false, builtin, depth + 1))
            return true;
        // A load deeper down may have freed everything, inh included, so the next element must not
        // be touched.
        if (gen != cls.generation)
            return false;
    }
    return false;
}

}  // namespace

cls_builtin_fn cls_default_ctor(const char *name)
{
    if (std::strcmp(name, "new") == 0 || std::strcmp(name, "destructor") == 0)
        return does_nothing;
    return nullptr;
}

// Gives nullptr for whatever has no built-in, which sends search on to the stored programs. An
// empty class name takes the default branch.
cls_builtin_fn cls_builtin_program(const char *name, const char *class_name)
{
    if (!name || !class_name)
        return nullptr;
    switch (class_name[0]) {
    case 'd':
        return dialog_class(class_name, name);
    case 'g':
        if (std::strcmp(class_name, "grid") == 0 && std::strcmp(name, "_shift_at") == 0)
            return grid_shift_at;
        return nullptr;
    case 'n':
        if (std::strcmp(class_name, "null") == 0 && std::strcmp(name, "new") == 0)
            return null_new;
        return nullptr;
    case 'o':
        if (std::strcmp(class_name, "odbc__info") == 0)
            return cls_default_ctor(name);
        return nullptr;
    case 's':
        if (std::strcmp(class_name, "style") != 0)
            return nullptr;
        if (std::strcmp(name, "new") == 0)
            return style_prog_new;
        if (std::strcmp(name, "setstyle") == 0)
            return style_prog_setstyle;
        if (one_of(name, {"setting", "snm", "stylename"}))
            return style_prog_setting;
        if (std::strcmp(name, "_reset_attrib") == 0)
            return style_prog_reset_attrib;
        if (std::strcmp(name, "_restyle") == 0)
            return style_prog_restyle;
        if (std::strcmp(name, "_unabbrev") == 0)
            return style_prog_unabbrev;
        return nullptr;
    default:
        return nullptr;
    }
}

// True with *builtin null means a stored program was found, to be run by name in the scope
// cls.class_name. A hit overwrites cls.class_name, so a caller that needs the old value must save
// it first.
bool cls_find_member_program(const char *name, cls_item *classtype, bool superclasses_only, cls_builtin_fn *builtin)
{
    *builtin = nullptr;
    return search(name, classtype, superclasses_only, builtin, 0);
}

// Three forms are accepted: "draw" searches from the object's class, "Super.draw" above the class
// of the running program, and "Super(base).draw" from base itself. The result is the program's
// own, or -1 when none is found.
int cls_run_member_program(const char *name, cls_item *object)
{
    // 1. The form of the name.
    std::string prog = name;
    cls_item *start = nullptr;
    bool supers_only = false;
    if (std::strncmp(name, "Super", 5) == 0 && name[5] == '.') {
        prog = text_trim(name + 6, TEXT_BLANKS_TABS);
        supers_only = true;
        // The search starts from the class that supplied the running program, not from the
        // object's class. If C inherits B and B's draw runs on a C object, "Super.draw" must look
        // above B; starting above C would find B's draw again and recurse. With no such class,
        // start stays null and the object's classtype is used.
        if (cls.class_name[0]) {
            int kind = CLS_CLASSTYPE;
            cls_find_global(cls.class_name, &kind, nullptr, &start);
        }
    } else if (std::strncmp(name, "Super", 5) == 0 && name[5] == '(' && std::strchr(name, ')')) {
        // For "Super(base).draw" the bracket is at index 10, so the class text is the 10 - 6 = 4
        // characters from index 6, and the program name begins two past the bracket, after the
        // dot. supers_only stays false, so base's own draw qualifies.
        const char *close = std::strchr(name, ')');
        std::string c = text_trim(std::string(name + 6, (size_t)(close - name - 6)), TEXT_BLANKS_TABS);
        if (c.size() > 128)
            c.resize(128);
        prog = std::strlen(close) >= 2 ? std::string(close + 2) : std::string();
        int kind = CLS_CLASSTYPE;
        if (!cls_find_global(c.c_str(), &kind, nullptr, &start))
            return err_report_with_prefix(c.c_str(), 4013, true);
    }
    // 2. and 3.
    cls_item *prev = cls.context;
    // Both must be read before cls_set_context switches to the new object, as they are what is put
    // back at the end.
    cls_item *prev_ct = cls.context_classtype;
    if (int rc = cls_set_context(object))
        return rc;
    if (!start)
        start = cls.context_classtype;
    // 4.
    char saved_name[sizeof cls.class_name];
    // Saved before the search, which overwrites the name on a hit; a later "Super." in the calling
    // program depends on getting it back.
    std::memcpy(saved_name, cls.class_name, sizeof saved_name);
    const uint64_t gen = cls.generation;
    // 5. and 7.
    int result = -1;
    cls_builtin_fn builtin = nullptr;
    if (cls_find_member_program(prog.c_str(), start, supers_only, &builtin)) {
        // Copied after the search, so the profiler is charged with the class that supplied the
        // program, which may be a parent of the object's class.
        if (setv.profiling)
            std::memcpy(cls.profiler_class, cls.class_name, sizeof cls.profiler_class);
        if (builtin) {
            result = builtin();
        } else {
            cls_line_guard guard;
            std::snprintf(interp.command_word, sizeof interp.command_word, "%s", prog.c_str());
            // The scope is the class where the program was found: a draw inherited from base runs
            // in scope "base".
            std::memcpy(interp.program_scope, cls.class_name, sizeof interp.program_scope);
            interp.running_program = nullptr;
            result = do_run(DO_MODE_PROGRAM, 1);
            interp.running_program = nullptr;
        }
    }
    // 8.
    if (gen == cls.generation) {
        // If the program freed all items, prev and prev_ct would dangle, so the context is then
        // left alone. The class name is plain text and is restored either way.
        cls.context = prev;
        cls.context_classtype = prev_ct;
    }
    std::memcpy(cls.class_name, saved_name, sizeof saved_name);
    return result;
}

int cls_run_member_program_noargs(const char *name, cls_item *object)
{
    // The guard is made before the parse position moves to the empty text. That text is a local
    // array, so nothing may keep parsing from it after this function returns.
    cls_line_guard guard;
    char empty[1] = {'\0'};
    parse_ctx_point(&interp.parse, empty);
    return cls_run_member_program(name, object);
}

int cls_run_oncopy(cls_item *object)
{
    // A class without an oncopy program gives -1, which is passed on unchanged.
    const int rc = cls_run_member_program_noargs("oncopy", object);
    interp.parse.pushed_back = 0;
    return rc;
}

int cls_define_class_program(const char *class_name)
{
    char saved[sizeof cls.class_name];
    std::memcpy(saved, cls.class_name, sizeof saved);
    // The class name is blank only while program_define_line runs; the saved copy goes back
    // whether or not the definition succeeds.
    cls.class_name[0] = '\0';
    const std::string line = std::string("_a_cls_msg ") + class_name;
    const int rc = program_define_line(class_name, line.c_str());
    std::memcpy(cls.class_name, saved, sizeof saved);
    return rc;
}

int set_profiling()
{
    // Parsed into a local, so a bad argument returns its error with the current profiling setting
    // unchanged.
    uint8_t flag = 0;
    if (int rc = set_on_off(&interp.parse, &flag, 1))
        return rc;
    setv.profiling = flag;
    // Created only when profiling is switched on and no item of that name exists, so switching it
    // on again keeps the existing object.
    if (flag && !cls_global("__profile"))
        return cls_new_global(nullptr, "__profile", "null", false);
    return 0;
}
