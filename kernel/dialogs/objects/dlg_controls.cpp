// The control objects of a page, member by member in each class's order.
// Labels, error texts, tooltips and dialog titles are evaluated as dialog
// arguments; actions, options and filters are kept as written; defaults are
// evaluated for the controls whose default is a text to show (COMBOBOX,
// COLOR, VARLIST, BROWSE, EXP) and kept as written for the others.
#include "kernel/dialogs/objects/dlg_controls.h"

#include <cstdint>
#include <cstdio>

#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/lists/dlg_lists.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/programs/cls/cls_item.h"

namespace {

// Adds members in order, keeping the first failure.
struct ctl_builder {
    // Null until begin fills it through dlg_child_object, so the adders below may run only after
    // begin has returned 0.
    cls_item *obj = nullptr;
    // Once this is nonzero the adders do nothing, which lets a maker list its members without a
    // test after each one and return this at the end. Members set before the failure stay on the
    // object.
    int rc = 0;

    void text(const char *name, const char *value)
    {
        if (!rc)
            rc = dlg_set_string(obj, name, value);
    }
    // The early return also skips the evaluation itself, so no text is evaluated for a member that
    // would not be set. The evaluated text is built in a local buffer of DLG_TEXT_SIZE.
    void eval(const char *name, const char *value)
    {
        if (rc)
            return;
        char buf[DLG_TEXT_SIZE];
        rc = dlg_set_string(obj, name, dlg_arg_text(value, buf));
    }
    // Takes a double, so the int fields of the records are converted on the call. The value is
    // stored as given; flag is the one that reduces it to 0 or 1.
    void num(const char *name, double value)
    {
        if (!rc)
            rc = dlg_set_number(obj, name, value);
    }
    // Stores any nonzero value as 1, so a field holding 2 becomes 1. Use num for a field whose
    // actual value matters, such as align or mode.
    void flag(const char *name, uint8_t value) { num(name, value ? 1 : 0); }
};

// The members every control starts with: pos, _dlg_rsrcname (from the
// page) and, for VARLIST and VARNAME, the page's name and the control's
// index, then _dlg_tabstop.
int begin(ctl_builder &b, cls_item *page, const char *name, const char *klass, const dlg_pos &pos, int tabstop,
          cls_item **out, const dlg_ctl_varlist *varlist = nullptr)
{
    // This and the next two failures are returned without going into b.rc, so a maker must test
    // what begin returns and not rely on the builder alone.
    if (int rc = dlg_child_object(page, name, klass, &b.obj))
        return rc;
    // Handed out before any member is set: if a later step fails, the caller's pointer already
    // refers to a partly filled object. If dlg_child_object fails, *out is not written.
    if (out)
        *out = b.obj;
    if (int rc = dlg_put_blob(b.obj, DLG_POS, &pos, sizeof pos))
        return rc;
    // The name comes from the page object, so the page must have received its own copy before its
    // controls are made; dlg_make_page does it in that order. A page without that string adds
    // nothing here and is no error.
    if (int rc = dlg_copy_string_member(page, b.obj, DLG_RSRCNAME))
        return rc;
    // dlg_make_page writes page_name and control_index into the record just before it calls
    // dlg_make_control; a caller that makes a VARLIST control directly has to fill them first.
    if (varlist) {
        b.text(DLG_NAME, varlist->page_name);
        b.num(DLG_CONTROL_INDEX, varlist->control_index);
    }
    b.num(DLG_TABSTOP, tabstop);
    return b.rc;
}

// The exactly one of onselchange and onselchangelist that a list-like
// control gets.
void selection_action(ctl_builder &b, const char *onselchange, const char *onselchangelist)
{
    // The first character decides: a non-empty onselchange wins even when both are given, and with
    // both empty the control gets an empty onselchangelist. Both pointers must be valid strings,
    // since this one is read without a null test.
    if (onselchange[0])
        b.text("onselchange", onselchange);
    else
        b.text("onselchangelist", onselchangelist);
}

// contents_spec and values_spec as written, then contents and values as
// the contents-list builder rewrote them.
void contents_members(ctl_builder &b, cls_item *dialog, const char *contents, const char *values)
{
    // Working copies, because cr_lists rewrites the buffers it is given; the record keeps the text
    // of the definition.
    char c[DLG_LIST_REQUEST_SIZE], v[DLG_LIST_REQUEST_SIZE];
    // At most 256 characters are taken from each text, so a contents string of 300 characters
    // loses its last 44.
    std::snprintf(c, sizeof c, "%.256s", contents);
    std::snprintf(v, sizeof v, "%.256s", values);
    // The specs have to be stored before cr_lists runs, as afterwards c and v no longer hold the
    // text as written.
    b.text("contents_spec", c);
    b.text("values_spec", v);
    // text skips itself after a failure but cr_lists does not, so this test keeps the arrays from
    // being built under the dialog for a control that has already failed.
    if (b.rc)
        return;
    // The result goes into b.rc, so the members that the maker lists after this call are skipped
    // too and the maker returns this code.
    if ((b.rc = cr_lists(dialog, c, v, 0, nullptr, nullptr)) != 0)
        return;
    b.text("contents", c);
    b.text("values", v);
}

// Sets an empty selection at the start. The makers call it on every build, so a control built
// again over its object goes back to 0 and 0 as well.
void selection_range(ctl_builder &b)
{
    b.num("iStart", 0);
    b.num("iEnd", 0);
}

}  // namespace

int dlg_make_checkbox(const dlg_ctl_checkbox *r, cls_item *page, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_checkbox", r->pos, 1, out))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    b.flag("groupbox", r->groupbox);
    b.text("default", r->deflt);
    b.flag("nomemory", r->nomemory);
    b.text("altvalue", r->option);
    b.eval("tooltip", r->tooltip);
    b.text("onclickon", r->onclickon);
    b.text("onclickoff", r->onclickoff);
    // Written on each build, so a count left on the object by an earlier one starts again from 0.
    b.num("msgcount", 0);
    return b.rc;
}

int dlg_make_button(const dlg_ctl_button *r, cls_item *page, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_button", r->pos, 1, out))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    b.eval("tooltip", r->tooltip);
    b.text("onpush", r->onpush);
    return b.rc;
}

// Tab stop 0, as for the text and box controls, although it has an onpush action like a button.
int dlg_make_hyperlink(const dlg_ctl_hlink *r, cls_item *page, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_hyperlink", r->pos, 0, out))
        return rc;
    b.eval("label", r->label);
    b.num("align", r->alignment);
    b.text("onpush", r->onpush);
    return b.rc;
}

int dlg_make_text(const dlg_ctl_text *r, cls_item *page, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_text", r->pos, 0, out))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    b.num("align", r->alignment);
    return b.rc;
}

int dlg_make_textbox(const dlg_ctl_textbox *r, cls_item *page, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_textbox", r->pos, 0, out))
        return rc;
    b.eval("label", r->label);
    b.num("align", r->alignment);
    return b.rc;
}

int dlg_make_radio(const dlg_ctl_radio *r, cls_item *page, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_radio", r->pos, 1, out))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    b.text("default", r->deflt);
    b.flag("nomemory", r->nomemory);
    // Stored as a number and not through flag, so values above 1 reach the object unchanged.
    b.num("panebutton", r->panebutton);
    b.text("altvalue", r->option);
    b.eval("tooltip", r->tooltip);
    b.num("loc", r->loc);
    b.text("onclickon", r->onclickon);
    b.text("onclickoff", r->onclickoff);
    b.num("msgcount", 0);
    return b.rc;
}

namespace {

// Group boxes and frames share one record type and one list of members; klass is the only
// difference between them, so a member added here appears on both.
int make_box(const dlg_ctl_groupbox *r, cls_item *page, const char *klass, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, klass, r->pos, 0, out))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    return b.rc;
}

}  // namespace

int dlg_make_groupbox(const dlg_ctl_groupbox *r, cls_item *page, cls_item **out)
{
    return make_box(r, page, "d_groupbox", out);
}

int dlg_make_frame(const dlg_ctl_groupbox *r, cls_item *page, cls_item **out)
{
    return make_box(r, page, "d_frame", out);
}

int dlg_make_edit(const dlg_ctl_edit *r, cls_item *page, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_edit", r->pos, 1, out))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    b.text("default", r->deflt);
    b.flag("nomemory", r->nomemory);
    b.text("altvalue", r->option);
    b.eval("tooltip", r->tooltip);
    b.text("onclick", r->onclick);
    b.text("onchange", r->onchange);
    b.text("onreturnkey", r->onreturnkey);
    // -1 in the record means that no limit was given, and max is then not set. Any other value is
    // written, 0 included.
    if (r->max != -1)
        b.num("max", r->max);
    b.flag("numonly", r->numonly);
    b.flag("password", r->password);
    b.flag("multiline", r->multiline);
    selection_range(b);
    return b.rc;
}

int dlg_make_listbox(const dlg_ctl_listbox *r, cls_item *page, cls_item *dialog, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_listbox", r->pos, 1, out))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    b.text("default", r->deflt);
    b.flag("nomemory", r->nomemory);
    // Only exactly 1 turns this on: a record value of 2 gives 0 here, where flag would have given
    // 1.
    b.num("multiselect", r->multiselect == 1 ? 1 : 0);
    // Needs the dialog as well as the page, because the arrays belong to the dialog object while
    // the four members go on the control.
    contents_members(b, dialog, r->contents, r->values);
    b.text("altvalue", r->option);
    b.eval("tooltip", r->tooltip);
    b.text("ondblclick", r->ondblclick);
    selection_action(b, r->onselchange, r->onselchangelist);
    return b.rc;
}

int dlg_make_treeview(const dlg_ctl_treeview *r, cls_item *page, cls_item *dialog, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_treeview", r->pos, 1, out))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    b.text("default", r->deflt);
    b.flag("nomemory", r->nomemory);
    b.flag("idx_by_parent", r->idx_by_parent);
    b.flag("collapse", r->collapse);
    contents_members(b, dialog, r->contents, r->values);
    b.text("altvalue", r->option);
    b.eval("tooltip", r->tooltip);
    b.text("ondblclick", r->ondblclick);
    selection_action(b, r->onselchange, r->onselchangelist);
    return b.rc;
}

int dlg_make_combobox(const dlg_ctl_combobox *r, cls_item *page, cls_item *dialog, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_combobox", r->pos, 1, out))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    // Evaluated, unlike the default of the list box and the tree view, which is stored as written.
    b.eval("default", r->deflt);
    b.flag("nomemory", r->nomemory);
    b.text("altvalue", r->option);
    b.eval("tooltip", r->tooltip);
    contents_members(b, dialog, r->contents, r->values);
    b.flag("dropdown", r->dropdown);
    b.flag("dropdownlist", r->dropdownlist);
    // The record's append field is stored under the member name appendtxt.
    b.flag("appendtxt", r->append);
    b.flag("editreadonly", r->editreadonly);
    selection_action(b, r->onselchange, r->onselchangelist);
    selection_range(b);
    return b.rc;
}

// Label and error come after the default and the tooltip here, unlike in the other makers; keep
// that order when adding members.
int dlg_make_color(const dlg_ctl_color *r, cls_item *page, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_color", r->pos, 1, out))
        return rc;
    b.eval("default", r->deflt);
    b.flag("nomemory", r->nomemory);
    b.text("altvalue", r->option);
    b.eval("tooltip", r->tooltip);
    b.eval("label", r->label);
    b.eval("error", r->error);
    b.text("onchange", r->onchange);
    return b.rc;
}

int dlg_make_varlist(const dlg_ctl_varlist *r, cls_item *page, cls_item **out)
{
    ctl_builder b;
    // The record is passed a second time so that begin adds the page name and the control index
    // between the resource name and the tab stop.
    if (int rc = begin(b, page, r->name, "d_varlist", r->pos, 1, out, r))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    b.eval("default", r->deflt);
    b.flag("nomemory", r->nomemory);
    b.text("altvalue", r->option);
    b.eval("tooltip", r->tooltip);
    b.flag("allowcat", r->allowcat);
    b.flag("allowts", r->allowts);
    b.flag("fv", r->fv);
    b.flag("ts", r->ts);
    b.flag("fvanova", r->fvanova);
    b.num("vtype", r->vtype);
    // The record's single field is stored under the member name varname.
    b.flag("varname", r->single);
    selection_range(b);
    return b.rc;
}

int dlg_make_spinner(const dlg_ctl_spinner *r, cls_item *page, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_spinner", r->pos, 1, out))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    b.text("default", r->deflt);
    b.flag("nomemory", r->nomemory);
    b.text("altvalue", r->option);
    b.eval("tooltip", r->tooltip);
    b.text("onchange", r->onchange);
    // Both limits are written unconditionally. Unlike in dlg_make_edit, -1 is an ordinary limit
    // here and is stored.
    b.num("max", r->max);
    b.num("min", r->min);
    return b.rc;
}

int dlg_make_browse(const dlg_ctl_browse *r, cls_item *page, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_browse", r->pos, 1, out))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    b.eval("default", r->deflt);
    b.flag("nomemory", r->nomemory);
    b.text("altvalue", r->option);
    b.eval("tooltip", r->tooltip);
    b.text("onchange", r->onchange);
    b.num("buttonwidth", r->buttonwidth);
    b.eval("dialogtitle", r->dialogtitle);
    selection_range(b);
    b.flag("save", r->save);
    b.text("filter", r->filter);
    b.text("defext", r->defext);
    // Uses flag, so any nonzero value counts as on, while the list box accepts only 1.
    b.flag("multiselect", r->multiselect);
    b.flag("directory", r->directory);
    return b.rc;
}

int dlg_make_exp(const dlg_ctl_exp *r, cls_item *page, cls_item **out)
{
    ctl_builder b;
    if (int rc = begin(b, page, r->name, "d_exp", r->pos, 1, out))
        return rc;
    b.eval("label", r->label);
    b.eval("error", r->error);
    b.eval("default", r->deflt);
    b.flag("nomemory", r->nomemory);
    b.text("altvalue", r->option);
    b.eval("tooltip", r->tooltip);
    b.text("onchange", r->onchange);
    b.num("buttonwidth", r->buttonwidth);
    b.eval("dialogtitle", r->dialogtitle);
    selection_range(b);
    b.num("mode", r->mode);
    return b.rc;
}

// The kind alone tells which record type lies behind the untyped pointer, so kind and record must
// agree; a wrong pair would be read with the wrong layout and nothing here would notice.
int dlg_make_control(const dlg_def_control *c, cls_item *page, cls_item *dialog, cls_item **out)
{
    const void *r = c->record;
    // An entry without a record gets the same code as an unknown kind. In both cases *out is left
    // alone, and dlg_make_page returns the code before it runs postnew on the control.
    if (!r)
        return 9999;
    switch (c->kind) {
    case DLG_KIND_CHECKBOX: return dlg_make_checkbox(static_cast<const dlg_ctl_checkbox *>(r), page, out);
    case DLG_KIND_BUTTON: return dlg_make_button(static_cast<const dlg_ctl_button *>(r), page, out);
    case DLG_KIND_HYPERLINK: return dlg_make_hyperlink(static_cast<const dlg_ctl_hlink *>(r), page, out);
    case DLG_KIND_TEXT: return dlg_make_text(static_cast<const dlg_ctl_text *>(r), page, out);
    case DLG_KIND_TEXTBOX: return dlg_make_textbox(static_cast<const dlg_ctl_textbox *>(r), page, out);
    case DLG_KIND_RADIO: return dlg_make_radio(static_cast<const dlg_ctl_radio *>(r), page, out);
    case DLG_KIND_GROUPBOX: return dlg_make_groupbox(static_cast<const dlg_ctl_groupbox *>(r), page, out);
    // Frames are cast to the group box record, as they have no type of their own.
    case DLG_KIND_FRAME: return dlg_make_frame(static_cast<const dlg_ctl_groupbox *>(r), page, out);
    case DLG_KIND_EDIT: return dlg_make_edit(static_cast<const dlg_ctl_edit *>(r), page, out);
    // The three list-like kinds are the ones that also pass the dialog on, for their contents
    // arrays.
    case DLG_KIND_LISTBOX: return dlg_make_listbox(static_cast<const dlg_ctl_listbox *>(r), page, dialog, out);
    case DLG_KIND_TREEVIEW: return dlg_make_treeview(static_cast<const dlg_ctl_treeview *>(r), page, dialog, out);
    case DLG_KIND_COMBOBOX: return dlg_make_combobox(static_cast<const dlg_ctl_combobox *>(r), page, dialog, out);
    case DLG_KIND_COLOR: return dlg_make_color(static_cast<const dlg_ctl_color *>(r), page, out);
    case DLG_KIND_VARLIST: return dlg_make_varlist(static_cast<const dlg_ctl_varlist *>(r), page, out);
    case DLG_KIND_SPINNER: return dlg_make_spinner(static_cast<const dlg_ctl_spinner *>(r), page, out);
    case DLG_KIND_BROWSE: return dlg_make_browse(static_cast<const dlg_ctl_browse *>(r), page, out);
    case DLG_KIND_EXP: return dlg_make_exp(static_cast<const dlg_ctl_exp *>(r), page, out);
    default: return 9999;
    }
}
