// Contents lists of LISTBOX, COMBOBOX and TREEVIEW controls: a contents
// list request names a LIST of the dialog or asks for a list built from
// the program's state (matrices, scalars, globals, constraints, held
// estimates, value labels, graph styles and schemes, graphs in memory, a
// characteristic, an e() result, the coefficient stripe's equations and
// variables, business calendars, interface languages, installed fonts).
// The built list is kept as array members of the dialog object: one array
// of texts to show and, for most keywords, one of values.
#pragma once

struct cls_item;

constexpr int DLG_LIST_REQUEST_SIZE = 257;          // a list-request buffer, 256 characters and the NUL
constexpr int DLG_LIST_MEMBERS = 300;       // private array names _dclst_0 .. _dclst_299
constexpr int DLG_SHARED_VERSION = 900;     // from this version on, keyword lists are shared

// Builds the arrays a list request asks for under the dialog object and
// rewrites the two list-request buffers (DLG_LIST_REQUEST_SIZE bytes each) into
// the names of the arrays that hold the items and their values. refresh 0
// when the control is being made; 1 to refill the arrays named
// cur_contents and cur_values. 0 or a return code: 111 without the
// dialog's version member, 133 for a function form other than e(), 4012
// when the style arrays are missing, 1001 when no private name is free,
// 909 when memory fails, or the code of an argument's parser or of the
// class system.
int cr_lists(cls_item *dialog, char *contents, char *values, int refresh, const char *cur_contents,
             const char *cur_values);
// cr_lists in refresh mode over copies of a control's list requests, so
// that the control's members stay as they are (the repopulate programs).
int cr_lists_call(cls_item *dialog, const char *contents_spec, const char *values_spec, const char *contents,
                  const char *values);
// Adds the first free member prefix0 .. prefix299 of the dialog object as
// an empty array; *out the array, name (at least 160 bytes) its name. 0 or
// 1001 when all 300 exist.
int dlg_new_list_member(cls_item *dialog, const char *prefix, cls_item **out, char *name);
