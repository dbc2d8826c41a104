// Dialog member programs without the dialog runtime: the name lists are
// the runtime's; a routine changes nothing (no dialog window exists on the
// terminal host) and returns 0.
#include "kernel/dialogs/dlg_member_seams.h"

#include <cstring>

namespace {

// Looks up a dialog class's member routine by name for a host that has no windows to act on. Each
// class has its own table of name and routine pairs; the public calls at the end hand their table
// to find, which gives back the matching routine or null. The routines all go through no_window
// and so return 0, whatever the name promises. What sets them apart is their address, by which a
// caller can tell whether two names mean one routine. The tables are constant and the routines
// keep no state, so lookups and calls may come in any order.
int no_window()
{
    return 0;
}

// One routine per shared name, so that two names of one routine (setoption
// and setOption) give the same routine and different names different ones.
int r_new() { return no_window(); }
// Shared by the dialog, callthru, child and control tables. The property classes answer
// "destructor" with p_destructor, so the two groups give different pointers for the same name.
int r_destructor() { return no_window(); }
int r_enable() { return no_window(); }
int r_disable() { return no_window(); }
int r_show() { return no_window(); }
int r_hide() { return no_window(); }
int r_setlabel() { return no_window(); }
int r_formatlabel() { return no_window(); }
int r_setposition() { return no_window(); }
// The controls' setvalue only; the double and string tables map the same name to r_psetvalue.
int r_setvalue() { return no_window(); }
int r_setfocus() { return no_window(); }
int r_append() { return no_window(); }
int r_prepend() { return no_window(); }
int r_insert() { return no_window(); }
int r_smartinsert() { return no_window(); }
int r_setfilter() { return no_window(); }
int r_formatfilter() { return no_window(); }
int r_seton() { return no_window(); }
int r_setoff() { return no_window(); }
int r_setdefault() { return no_window(); }
int r_setrange() { return no_window(); }
int r_additem() { return no_window(); }
int r_delitem() { return no_window(); }
int r_clearlist() { return no_window(); }
int r_setcontentslist() { return no_window(); }
int r_setvalueslist() { return no_window(); }
int r_repopulate() { return no_window(); }
int r_forceselchange() { return no_window(); }
int r_loadfontstyles() { return no_window(); }
int r_setexpandat() { return no_window(); }
int r_postnew() { return no_window(); }
int r_withvalue() { return no_window(); }
// Reached by two spellings, setoption and setOption. Lookup is case-sensitive, so each spelling
// needs its own table row, and both rows must name this one routine to compare equal.
int r_setoption() { return no_window(); }
int r_settooltip() { return no_window(); }
int r_create() { return no_window(); }
int r_settitle() { return no_window(); }
int r_callthru() { return no_window(); }
int r_setexitstring() { return no_window(); }
int r_setexitaction() { return no_window(); }
int r_setokaction() { return no_window(); }
int r_setsubmitaction() { return no_window(); }
int r_settabtitle() { return no_window(); }
int r_setactive() { return no_window(); }
int r_setscale_hadj() { return no_window(); }
int r_ok() { return no_window(); }
int r_submit() { return no_window(); }
int r_cancel() { return no_window(); }
int r_reset() { return no_window(); }
int r_execute() { return no_window(); }
int r_getsubmit() { return no_window(); }
int r_savestate() { return no_window(); }
// Kept apart from r_new so that a property class's constructor never compares equal to a control's
// or a dialog's.
int p_new() { return no_window(); }
int p_destructor() { return no_window(); }
int r_settrue() { return no_window(); }
int r_setfalse() { return no_window(); }
int r_storeclsobjectexists() { return no_window(); }
int r_add() { return no_window(); }
int r_subtract() { return no_window(); }
int r_multiply() { return no_window(); }
int r_divide() { return no_window(); }
int r_increment() { return no_window(); }
int r_decrement() { return no_window(); }
int r_storeclsarraysize() { return no_window(); }
int r_format() { return no_window(); }
int r_tokenize() { return no_window(); }
int r_tokenizeonchars() { return no_window(); }
int r_tokenizeonstr() { return no_window(); }
int r_storeclsarraytoquotedstr() { return no_window(); }
int r_storedialogclassname() { return no_window(); }
int r_expandnumlist() { return no_window(); }
int r_store() { return no_window(); }
int r_copyfromarray() { return no_window(); }
int r_copytoarray() { return no_window(); }
int r_copytostring() { return no_window(); }
int r_dropall() { return no_window(); }
int r_findstr() { return no_window(); }
int r_swap() { return no_window(); }
// Answers both setvalue and setstring in the string table, and setvalue in the double table, so
// these three lookups yield one pointer.
int r_psetvalue() { return no_window(); }
int r_pwithvalue() { return no_window(); }
// The string class's append. It is separate from r_append, which the edit-like controls use to add
// to their contents list of names.
int r_pappend() { return no_window(); }

// One row of a lookup table. The name is compared byte for byte, so its capitals are part of the
// key.
struct entry {
    const char *name;
    dlg_member_fn fn;
};

// N is deduced from the array, so a table needs no end marker and no separate count; a row added
// to a table is searched at once. It takes real arrays only, since a plain pointer would lose the
// length.
template <size_t N>
dlg_member_fn find(const entry (&table)[N], const char *name)
{
    // strcmp must not be given a null pointer, so a null name is answered as an unknown one.
    if (!name)
        return nullptr;
    // Linear search in table order: were a name listed twice, the first row would win. The match
    // is exact, so "Ok" finds r_ok in the dialog table while "ok" finds nothing.
    for (const entry &e : table)
        if (std::strcmp(e.name, name) == 0)
            return e.fn;
    // Null means that the class has no such member. That differs from a member that does nothing,
    // which gives a callable routine returning 0.
    return nullptr;
}

// The widest control table: each name in the combobox, listbox, textbox and treeview tables also
// stands here with the same routine. A name added to one of those belongs here too if that is to
// stay true.
const entry control_routines[] = {
    {"new", r_new},
    {"destructor", r_destructor},
    {"enable", r_enable},
    {"disable", r_disable},
    {"show", r_show},
    {"hide", r_hide},
    {"setlabel", r_setlabel},
    {"formatlabel", r_formatlabel},
    {"setposition", r_setposition},
    {"setvalue", r_setvalue},
    {"setfocus", r_setfocus},
    {"append", r_append},
    {"prepend", r_prepend},
    {"insert", r_insert},
    {"smartinsert", r_smartinsert},
    {"setfilter", r_setfilter},
    {"formatfilter", r_formatfilter},
    {"seton", r_seton},
    {"setoff", r_setoff},
    {"setdefault", r_setdefault},
    {"setrange", r_setrange},
    {"additem", r_additem},
    {"delitem", r_delitem},
    {"clearlist", r_clearlist},
    {"setcontentslist", r_setcontentslist},
    {"setvalueslist", r_setvalueslist},
    {"repopulate", r_repopulate},
    {"forceselchange", r_forceselchange},
    {"loadfontstyles", r_loadfontstyles},
    {"setexpandat", r_setexpandat},
};

// Ok, Submit, Cancel, Reset, Execute, GetSubmit and SaveState start with a capital while the other
// names are lower case; the spelling must stay, as find does not fold case.
const entry dialog_routines[] = {
    {"new", r_new},           {"destructor", r_destructor},     {"create", r_create},
    {"settitle", r_settitle}, {"settabtitle", r_settabtitle},   {"setactive", r_setactive},
    {"setscale_hadj", r_setscale_hadj}, {"Ok", r_ok},           {"Submit", r_submit},
    {"Cancel", r_cancel},     {"Reset", r_reset},               {"Execute", r_execute},
    {"GetSubmit", r_getsubmit}, {"SaveState", r_savestate},
};

// Uses the controls' r_new and r_destructor, not the property pair.
const entry callthru_routines[] = {{"new", r_new}, {"destructor", r_destructor}, {"callthru", r_callthru}};

// One new and one destructor serve all the property classes.
const entry boolean_routines[] = {{"new", p_new},           {"destructor", p_destructor},
                                  {"settrue", r_settrue},   {"setfalse", r_setfalse},
                                  {"storeClsObjectExists", r_storeclsobjectexists}};

// setvalue and withvalue lead to the property versions, r_psetvalue and r_pwithvalue, which the
// string table shares. The arithmetic names occur in this table alone.
const entry double_routines[] = {
    {"new", p_new},           {"destructor", p_destructor}, {"setvalue", r_psetvalue},
    {"withvalue", r_pwithvalue}, {"add", r_add},            {"subtract", r_subtract},
    {"multiply", r_multiply}, {"divide", r_divide},         {"increment", r_increment},
    {"decrement", r_decrement}, {"storeClsArraySize", r_storeclsarraysize},
};

// setvalue and setstring are two names for one routine, so looking up either gives r_psetvalue.
// append gives r_pappend and not the controls' r_append.
const entry string_routines[] = {
    {"new", p_new},
    {"destructor", p_destructor},
    {"setvalue", r_psetvalue},
    {"setstring", r_psetvalue},
    {"withvalue", r_pwithvalue},
    {"append", r_pappend},
    {"format", r_format},
    {"tokenize", r_tokenize},
    {"tokenizeOnChars", r_tokenizeonchars},
    {"tokenizeOnStr", r_tokenizeonstr},
    {"storeClsArrayToQuotedStr", r_storeclsarraytoquotedstr},
    {"storeDialogClassName", r_storedialogclassname},
    {"expandNumlist", r_expandnumlist},
};

// There is no setvalue or append here: asking the vector class for either gives null, unlike the
// string class.
const entry vector_routines[] = {
    {"new", p_new},           {"destructor", p_destructor},   {"store", r_store},
    {"copyFromArray", r_copyfromarray}, {"copyToArray", r_copytoarray}, {"copyToString", r_copytostring},
    {"dropall", r_dropall},   {"findstr", r_findstr},         {"swap", r_swap},
};

// The control names without formatlabel, setfilter, formatfilter, seton, setoff, setdefault,
// setrange and setexpandat; for those eight a combobox lookup gives null though control_routine
// finds them.
const entry combobox_routines[] = {
    {"new", r_new},
    {"destructor", r_destructor},
    {"enable", r_enable},
    {"disable", r_disable},
    {"show", r_show},
    {"hide", r_hide},
    {"setlabel", r_setlabel},
    {"setposition", r_setposition},
    {"setvalue", r_setvalue},
    {"setfocus", r_setfocus},
    {"append", r_append},
    {"prepend", r_prepend},
    {"insert", r_insert},
    {"smartinsert", r_smartinsert},
    {"additem", r_additem},
    {"delitem", r_delitem},
    {"clearlist", r_clearlist},
    {"setcontentslist", r_setcontentslist},
    {"setvalueslist", r_setvalueslist},
    {"repopulate", r_repopulate},
    {"forceselchange", r_forceselchange},
    {"loadfontstyles", r_loadfontstyles},
};

// The combobox names less append, prepend, insert, smartinsert and loadfontstyles.
const entry listbox_routines[] = {
    {"new", r_new},
    {"destructor", r_destructor},
    {"enable", r_enable},
    {"disable", r_disable},
    {"show", r_show},
    {"hide", r_hide},
    {"setlabel", r_setlabel},
    {"setposition", r_setposition},
    {"setvalue", r_setvalue},
    {"setfocus", r_setfocus},
    {"additem", r_additem},
    {"delitem", r_delitem},
    {"clearlist", r_clearlist},
    {"setcontentslist", r_setcontentslist},
    {"setvalueslist", r_setvalueslist},
    {"repopulate", r_repopulate},
    {"forceselchange", r_forceselchange},
};

// No setvalue and no setfocus here, but formatlabel, which the combobox, listbox and treeview
// tables lack.
const entry textbox_routines[] = {
    {"new", r_new},     {"destructor", r_destructor}, {"enable", r_enable},
    {"disable", r_disable}, {"show", r_show},         {"hide", r_hide},
    {"setlabel", r_setlabel}, {"formatlabel", r_formatlabel}, {"setposition", r_setposition},
};

// The listbox names without additem and delitem, plus setexpandat. Items can thus be replaced as a
// list but not added singly by name.
const entry treeview_routines[] = {
    {"new", r_new},
    {"destructor", r_destructor},
    {"enable", r_enable},
    {"disable", r_disable},
    {"show", r_show},
    {"hide", r_hide},
    {"setlabel", r_setlabel},
    {"setposition", r_setposition},
    {"setvalue", r_setvalue},
    {"setfocus", r_setfocus},
    {"clearlist", r_clearlist},
    {"setcontentslist", r_setcontentslist},
    {"setvalueslist", r_setvalueslist},
    {"repopulate", r_repopulate},
    {"forceselchange", r_forceselchange},
    {"setexpandat", r_setexpandat},
};

// Takes create and settitle from the dialog's routines and callthru from the callthru table, so
// these compare equal across the classes. The setExit, setOk and setSubmit names are its own.
const entry child_routines[] = {
    {"new", r_new},
    {"destructor", r_destructor},
    {"create", r_create},
    {"settitle", r_settitle},
    {"callthru", r_callthru},
    {"setExitString", r_setexitstring},
    {"setExitAction", r_setexitaction},
    {"setOkAction", r_setokaction},
    {"setSubmitAction", r_setsubmitaction},
};

// Three members are listed in two spellings each: setoption, setdefault and settooltip.
// "setTooltip" and "settooltip" both give r_settooltip, but a third spelling such as "setToolTip"
// gives null.
const entry control_class_routines[] = {
    {"new", r_new},
    {"destructor", r_destructor},
    {"postnew", r_postnew},
    {"withvalue", r_withvalue},
    {"setoption", r_setoption},
    {"setOption", r_setoption},
    {"setdefault", r_setdefault},
    {"setDefault", r_setdefault},
    {"settooltip", r_settooltip},
    {"setTooltip", r_settooltip},
};

}  // namespace

// Like the calls below it, this does no more than choose the table, so the same name may be known
// to one class and null for another: "Ok" is found here and not by child_member.
dlg_member_fn dialog_member(const char *name) { return find(dialog_routines, name); }
dlg_member_fn callthru_member(const char *name) { return find(callthru_routines, name); }
dlg_member_fn boolean_member(const char *name) { return find(boolean_routines, name); }
dlg_member_fn double_member(const char *name) { return find(double_routines, name); }
dlg_member_fn string_member(const char *name) { return find(string_routines, name); }
dlg_member_fn vector_member(const char *name) { return find(vector_routines, name); }
dlg_member_fn combobox_member(const char *name) { return find(combobox_routines, name); }
dlg_member_fn listbox_member(const char *name) { return find(listbox_routines, name); }
dlg_member_fn textbox_member(const char *name) { return find(textbox_routines, name); }
dlg_member_fn treeview_member(const char *name) { return find(treeview_routines, name); }
dlg_member_fn child_member(const char *name) { return find(child_routines, name); }
// Searches the table of the control class itself, not the one of the control routines: "postnew"
// is found here and "additem" is not.
dlg_member_fn control_member(const char *name) { return find(control_class_routines, name); }
// The counterpart of control_member over the wide table: "additem" is found and "postnew" is not.
// Both know new, destructor and setdefault, and give the same routines for them.
dlg_member_fn control_routine(const char *name) { return find(control_routines, name); }
