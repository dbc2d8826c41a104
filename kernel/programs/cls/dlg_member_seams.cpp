// Control and property member programs without the dialog runtime: the
// name lists are the runtime's; a routine changes nothing (no dialog
// window exists on the terminal host) and returns 0.
#include "kernel/programs/cls/dlg_member_seams.h"

#include <cstring>
#include <initializer_list>

namespace {

// One routine per kind of program, so that two names of one routine
// (setoption and setOption) give the same routine.
int control_program() { return 0; }   // the programs of dialog controls
int property_program() { return 0; }  // the dialog properties
int property_new() { return 0; }      // the new and destructor all property classes share
int property_destructor() { return 0; }

struct family {
    std::initializer_list<const char *> names;
    dlg_member_fn fn;
};

dlg_member_fn find(const family &f, const char *name)
{
    if (!name)
        return nullptr;
    for (const char *n : f.names)
        if (std::strcmp(n, name) == 0)
            return f.fn;
    return nullptr;
}

// The property classes: their own programs, and the shared new and
// destructor.
dlg_member_fn property(const family &f, const char *name)
{
    if (name && std::strcmp(name, "new") == 0)
        return property_new;
    if (name && std::strcmp(name, "destructor") == 0)
        return property_destructor;
    return find(f, name);
}

const family controls{{"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "formatlabel",
                       "setposition", "setvalue", "setfocus", "append", "prepend", "insert", "smartinsert",
                       "setfilter", "formatfilter", "seton", "setoff", "setdefault", "setrange", "additem",
                       "delitem", "clearlist", "setcontentslist", "setvalueslist", "repopulate",
                       "forceselchange", "loadfontstyles", "setexpandat"},
                      control_program};
const family booleans{{"settrue", "setfalse", "storeClsObjectExists"}, property_program};
const family doubles{{"setvalue", "withvalue", "add", "subtract", "multiply", "divide", "increment", "decrement",
                      "storeClsArraySize"},
                     property_program};
const family strings{{"setvalue", "setstring", "withvalue", "append", "format", "tokenize", "tokenizeOnChars",
                      "tokenizeOnStr", "storeClsArrayToQuotedStr", "storeDialogClassName", "expandNumlist"},
                     property_program};
const family vectors{{"store", "copyFromArray", "copyToArray", "copyToString", "dropall", "findstr", "swap"},
                     property_program};
const family comboboxes{{"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition",
                         "setvalue", "setfocus", "append", "prepend", "insert", "smartinsert", "additem", "delitem",
                         "clearlist", "setcontentslist", "setvalueslist", "repopulate", "forceselchange",
                         "loadfontstyles"},
                        control_program};
const family listboxes{{"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition",
                        "setvalue", "setfocus", "additem", "delitem", "clearlist", "setcontentslist",
                        "setvalueslist", "repopulate", "forceselchange"},
                       control_program};
const family textboxes{{"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "formatlabel",
                        "setposition"},
                       control_program};
const family treeviews{{"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition",
                        "setvalue", "setfocus", "clearlist", "setcontentslist", "setvalueslist", "repopulate",
                        "forceselchange", "setexpandat"},
                       control_program};
const family control_class{{"new", "destructor", "postnew", "withvalue", "setoption", "setOption", "setdefault",
                            "setDefault", "settooltip", "setTooltip"},
                           control_program};

}  // namespace

dlg_member_fn boolean_member(const char *name) { return property(booleans, name); }
dlg_member_fn double_member(const char *name) { return property(doubles, name); }
dlg_member_fn string_member(const char *name) { return property(strings, name); }
dlg_member_fn vector_member(const char *name) { return property(vectors, name); }
dlg_member_fn combobox_member(const char *name) { return find(comboboxes, name); }
dlg_member_fn listbox_member(const char *name) { return find(listboxes, name); }
dlg_member_fn textbox_member(const char *name) { return find(textboxes, name); }
dlg_member_fn treeview_member(const char *name) { return find(treeviews, name); }

dlg_control_programs dlg_control_program;

dlg_member_fn control_member(const char *name)
{
    dlg_member_fn fn = find(control_class, name);
    if (!fn)
        return nullptr;
    auto is = [&](const char *a, const char *b = nullptr) {
        return std::strcmp(name, a) == 0 || (b && std::strcmp(name, b) == 0);
    };
    dlg_member_fn given = is("postnew")                    ? dlg_control_program.postnew
                          : is("withvalue")                ? dlg_control_program.withvalue
                          : is("setdefault", "setDefault") ? dlg_control_program.setdefault
                          : is("setoption", "setOption")   ? dlg_control_program.setoption
                          : is("settooltip", "setTooltip") ? dlg_control_program.settooltip
                                                           : nullptr;
    return given ? given : fn;
}

// The spinner's setdefault is the one every control inherits.
dlg_member_fn control_routine(const char *name)
{
    dlg_member_fn fn = find(controls, name);
    if (fn && std::strcmp(name, "setdefault") == 0 && dlg_control_program.setdefault)
        return dlg_control_program.setdefault;
    return fn;
}
