// The definition listing and the busy box.
#include "kernel/dialogs/loader/dlg_dump.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/output/text/disp.h"

namespace {

// Writes a parsed definition to the Results as a labelled listing, and shows the error box for a
// busy interpreter. dlg_def_dump walks the record and hands each page to dlg_def_dump_page, which
// picks a printer by the control's kind; scripts, lists and programs share block. All listing text
// ends up in out, either directly or formatted by outf, and the record is only read. dlg_msg_busy
// shares none of this: it looks up two localized texts and passes them to a message box.
constexpr size_t BUSY_TEXT_SIZE = 1024;

// Text to the Results: the texts between line ends through the display
// routine, every line end as a raw line feed.
void out(const char *text)
{
    // For "a\n\nb" the loop shows "a", sends a line feed, sends a second one for the empty line,
    // then shows "b". An empty text prints nothing, and a null one must not be passed, because it
    // is dereferenced at once.
    const char *p = text;
    while (*p) {
        const char *nl = std::strchr(p, '\n');
        const size_t n = nl ? (size_t)(nl - p) : std::strlen(p);
        // The piece is copied because it ends at a line feed rather than at a terminator, and
        // disp_text takes a C string. The temporary lives until the call returns. Empty pieces are
        // skipped, so a blank line produces only its line feed.
        if (n > 0)
            disp_text(std::string(p, n).c_str());
        // The last piece has no line end, so the loop must stop before p is computed from a null
        // nl. A text that does end in a line feed leaves through the loop condition instead.
        if (!nl)
            break;
        disp_text_mode("\n", 1);
        p = nl + 1;
    }
}

// Formats in two passes, measuring first and then writing, so a line can have any length without a
// fixed buffer. The arguments must match fmt exactly, as with printf. A formatting error gives a
// negative length and prints nothing.
void outf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // The measuring pass uses up ap, so the copy for the second pass has to be taken before it.
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    // For a text of 5 bytes the string gets size 5 and vsnprintf is told 6: the terminator lands
    // on the string's own closing null.
    std::string s(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0)
        std::vsnprintf(s.data(), s.size() + 1, fmt, again);
    // The copy needs its own va_end, also when the second pass was skipped.
    va_end(again);
    out(s.c_str());
}

// A field line: the label, the value and a line end.
void field(const char *label, const char *value)
{
    // Label and value are passed on as plain text, not as a format, so a percent sign in a
    // dialog's label prints as it stands. Line ends within a value start new lines without a
    // label.
    out(label);
    out(value);
    out("\n");
}

// The uint8_t flags of the records promote to int and land here, so they print as digits rather
// than characters; the char arrays decay to pointers and take the text overload.
void field(const char *label, int value) { outf("%s%d\n", label, value); }

// Starts a control's entry. fmt must hold exactly one %s, for the name. A coordinate written "."
// shows as its stored marker: ". 10 . ." prints as 40000 10 40000 40000.
void title(const char *fmt, const char *name, const dlg_pos &p)
{
    outf(fmt, name);
    outf("%s%d %d %d %d\n", "    position:    ", p.x, p.y, p.cx, p.cy);
}

// Any value other than center or right reads as left, including one outside dlg_align.
const char *alignment(int32_t a) { return a == DLG_ALIGN_CENTER ? "center" : a == DLG_ALIGN_RIGHT ? "right" : "left"; }

// Labels carry their own indent, colon and padding, since field puts nothing between label and
// value. This one is 17 characters wide, so its value starts in column 18; a longer or shorter
// label shifts its value.
constexpr const char L_LABEL[] = "    label:       ";
constexpr const char L_ERROR[] = "    error:       ";
constexpr const char L_DEFAULT[] = "    default:     ";
// Heads the deflt field of list boxes and tree views; the other controls with a default print it
// under L_DEFAULT.
constexpr const char L_VDEFAULT[] = "    vdefault:    ";
constexpr const char L_NOMEMORY[] = "    nomemory:    ";
constexpr const char L_OPTION[] = "    option:      ";
constexpr const char L_TOOLTIP[] = "    tooltip:     ";
constexpr const char L_GROUPBOX[] = "    groupbox:    ";
constexpr const char L_ONCLICKON[] = "    onclickon:   ";
constexpr const char L_ONCLICKOFF[] = "    onclickoff:  ";
constexpr const char L_ONPUSH[] = "    onpush:      ";
constexpr const char L_ALIGNMENT[] = "    alignment:   ";
constexpr const char L_LOC[] = "    loc:         ";
constexpr const char L_ONCLICK[] = "    onclick:     ";
constexpr const char L_ONCHANGE[] = "    onchange:    ";
constexpr const char L_ONRETURNKEY[] = "    onreturnkey: ";
constexpr const char L_MAX[] = "    max:         ";
constexpr const char L_MIN[] = "    min:         ";
constexpr const char L_NUMONLY[] = "    numonly:     ";
constexpr const char L_PASSWORD[] = "    password:    ";
constexpr const char L_MULTILINE[] = "    multiline:    ";
constexpr const char L_CONTENTS[] = "    contents:    ";
constexpr const char L_VALUES[] = "    values:      ";
constexpr const char L_ONDBLCLICK[] = "    ondblclick:  ";
constexpr const char L_ONSELCHANGE[] = "    onselchange: ";
constexpr const char L_ONSELCHANGELIST[] = "    onselchangelist: ";
constexpr const char L_IDX_BY_PARENT[] = "    idx_by_parent:    ";
constexpr const char L_COLLAPSE[] = "    collapse:    ";
constexpr const char L_DROPDOWN[] = "    dropdown:    ";
// Fills the 17 characters without a closing blank, so the digit follows the colon directly.
constexpr const char L_DROPDOWNLIST[] = "    dropdownlist:";
constexpr const char L_APPEND[] = "    append:      ";
constexpr const char L_ALLOWCAT[] = "    allowcat:    ";
constexpr const char L_ALLOWTS[] = "    allowts:     ";
// Heads the flag single, not a name: 1 for a VARNAME control, 0 for a VARLIST.
constexpr const char L_VARNAME[] = "    varname:     ";
constexpr const char L_VTYPE[] = "    vtype:       ";
constexpr const char L_DIALOGTITLE[] = "    dialogtitle: ";
constexpr const char L_BUTTONWIDTH[] = "    buttonwidth: ";
constexpr const char L_SAVE[] = "    save:        ";
constexpr const char L_FILTER[] = "    filter:      ";
constexpr const char L_DEFEXT[] = "    defext:      ";
constexpr const char L_MODE[] = "    mode:    ";

template <class R>
void label_error(const R *c)
{
    field(L_LABEL, c->label);
    field(L_ERROR, c->error);
}

// The lines of a SCRIPT, LIST or PROGRAM block.
void block(const char *head, int i, const char *name, const char *count_label, char *const *lines, int32_t count)
{
    // Builds a heading such as "script 0: init", followed by the line count and the text between
    // BEGIN and END. The first count entries of lines must be non-null, because out reads them
    // without a check.
    outf("%s %d: ", head, i);
    outf("%s\n", name);
    outf("%s%d\n", count_label, count);
    out("    BEGIN\n");
    for (int32_t j = 0; j < count; ++j) {
        out("    ");
        out(lines[j]);
        out("\n");
    }
    out("    END\n");
    out("\n");
}

}  // namespace

void dlg_def_dump_checkbox(const dlg_ctl_checkbox *c)
{
    title("checkbox %s\n", c->name, c->pos);
    label_error(c);
    field(L_GROUPBOX, c->groupbox);
    field(L_DEFAULT, c->deflt);
    field(L_NOMEMORY, c->nomemory);
    field(L_OPTION, c->option);
    field(L_TOOLTIP, c->tooltip);
    field(L_ONCLICKON, c->onclickon);
    field(L_ONCLICKOFF, c->onclickoff);
}

void dlg_def_dump_radio(const dlg_ctl_radio *c)
{
    title("radio %s\n", c->name, c->pos);
    label_error(c);
    field(L_DEFAULT, c->deflt);
    field(L_NOMEMORY, c->nomemory);
    field(L_OPTION, c->option);
    field(L_TOOLTIP, c->tooltip);
    // Printed as the dlg_radio_loc number: 1 for the first button of a group, 2 for a middle one,
    // 3 for the last.
    field(L_LOC, c->loc);
    field(L_ONCLICKON, c->onclickon);
    field(L_ONCLICKOFF, c->onclickoff);
}

void dlg_def_dump_edit(const dlg_ctl_edit *c)
{
    title("edit %s\n", c->name, c->pos);
    label_error(c);
    field(L_DEFAULT, c->deflt);
    field(L_NOMEMORY, c->nomemory);
    field(L_OPTION, c->option);
    field(L_TOOLTIP, c->tooltip);
    field(L_ONCLICK, c->onclick);
    field(L_ONCHANGE, c->onchange);
    field(L_ONRETURNKEY, c->onreturnkey);
    // Shows -1 when the option was not given.
    field(L_MAX, c->max);
    field(L_NUMONLY, c->numonly);
    field(L_PASSWORD, c->password);
    field(L_MULTILINE, c->multiline);
}

void dlg_def_dump_listbox(const dlg_ctl_listbox *c)
{
    title("listbox    %s\n", c->name, c->pos);
    label_error(c);
    field(L_VDEFAULT, c->deflt);
    field(L_NOMEMORY, c->nomemory);
    field(L_OPTION, c->option);
    field(L_TOOLTIP, c->tooltip);
    field(L_CONTENTS, c->contents);
    field(L_VALUES, c->values);
    field(L_ONDBLCLICK, c->ondblclick);
    field(L_ONSELCHANGE, c->onselchange);
    field(L_ONSELCHANGELIST, c->onselchangelist);
}

void dlg_def_dump_treeview(const dlg_ctl_treeview *c)
{
    title("treeview    %s\n", c->name, c->pos);
    label_error(c);
    field(L_VDEFAULT, c->deflt);
    field(L_NOMEMORY, c->nomemory);
    field(L_IDX_BY_PARENT, c->idx_by_parent);
    field(L_COLLAPSE, c->collapse);
    field(L_OPTION, c->option);
    field(L_TOOLTIP, c->tooltip);
    field(L_CONTENTS, c->contents);
    field(L_VALUES, c->values);
    field(L_ONDBLCLICK, c->ondblclick);
    field(L_ONSELCHANGE, c->onselchange);
    field(L_ONSELCHANGELIST, c->onselchangelist);
}

void dlg_def_dump_combobox(const dlg_ctl_combobox *c)
{
    title("combobox    %s\n", c->name, c->pos);
    label_error(c);
    field(L_DEFAULT, c->deflt);
    field(L_NOMEMORY, c->nomemory);
    field(L_OPTION, c->option);
    field(L_TOOLTIP, c->tooltip);
    field(L_CONTENTS, c->contents);
    field(L_VALUES, c->values);
    field(L_DROPDOWN, c->dropdown);
    field(L_DROPDOWNLIST, c->dropdownlist);
    field(L_APPEND, c->append);
    field(L_ONSELCHANGE, c->onselchange);
    field(L_ONSELCHANGELIST, c->onselchangelist);
}

void dlg_def_dump_varlist(const dlg_ctl_varlist *c)
{
    title("varlist     %s\n", c->name, c->pos);
    label_error(c);
    field(L_DEFAULT, c->deflt);
    field(L_NOMEMORY, c->nomemory);
    field(L_OPTION, c->option);
    field(L_TOOLTIP, c->tooltip);
    field(L_ALLOWCAT, c->allowcat);
    field(L_ALLOWTS, c->allowts);
    field(L_VARNAME, c->single);
    // Printed as the dlg_vtype number: 0 for any, 1 for numeric, 2 for string.
    field(L_VTYPE, c->vtype);
}

void dlg_def_dump_spinner(const dlg_ctl_spinner *c)
{
    title("spinner %s\n", c->name, c->pos);
    label_error(c);
    field(L_DEFAULT, c->deflt);
    field(L_NOMEMORY, c->nomemory);
    field(L_OPTION, c->option);
    field(L_TOOLTIP, c->tooltip);
    field(L_ONCHANGE, c->onchange);
    field(L_MIN, c->min);
    field(L_MAX, c->max);
}

void dlg_def_dump_browse(const dlg_ctl_browse *c)
{
    title("browse %s\n", c->name, c->pos);
    label_error(c);
    field(L_DIALOGTITLE, c->dialogtitle);
    // The width is a double in the record but was read as an integer, so it prints without
    // decimals: 80.0 gives 80.
    outf("%s%.0f\n", L_BUTTONWIDTH, c->buttonwidth);
    field(L_DEFAULT, c->deflt);
    field(L_NOMEMORY, c->nomemory);
    field(L_OPTION, c->option);
    field(L_TOOLTIP, c->tooltip);
    field(L_ONCHANGE, c->onchange);
    field(L_SAVE, c->save);
    field(L_FILTER, c->filter);
    field(L_DEFEXT, c->defext);
}

void dlg_def_dump_exp(const dlg_ctl_exp *c)
{
    title("exp %s\n", c->name, c->pos);
    label_error(c);
    field(L_DIALOGTITLE, c->dialogtitle);
    outf("%s%.0f\n", L_BUTTONWIDTH, c->buttonwidth);
    field(L_DEFAULT, c->deflt);
    field(L_NOMEMORY, c->nomemory);
    field(L_OPTION, c->option);
    field(L_TOOLTIP, c->tooltip);
    field(L_ONCHANGE, c->onchange);
    // Printed as the dlg_exp_mode number, for example 3 for DLG_EXP_SIMPLE and 0 when no mode is
    // set.
    field(L_MODE, c->mode);
}

void dlg_def_dump_page(const dlg_def_page *page)
{
    // Completes the line that dlg_def_dump began with "dialog 0: ", so the page name must come
    // first here.
    outf("%s\n", page->name);
    field(L_LABEL, page->title);
    field("    tabtitle: ", page->tabtitle);
    outf("    numcontrols: %d\n", page->count);
    for (int32_t i = 0; i < page->count; ++i) {
        const dlg_def_control &e = page->controls[i];
        // The record is untyped and kind alone decides the cast below. The two must agree, or a
        // printer would read the fields at another structure's offsets. A new kind needs its own
        // case with the matching dlg_ctl_ type.
        const void *r = e.record;
        switch (e.kind) {
        case DLG_KIND_CHECKBOX: dlg_def_dump_checkbox(static_cast<const dlg_ctl_checkbox *>(r)); break;
        case DLG_KIND_BUTTON: {
            auto *c = static_cast<const dlg_ctl_button *>(r);
            title("button %s\n", c->name, c->pos);
            label_error(c);
            field(L_ONPUSH, c->onpush);
            break;
        }
        case DLG_KIND_HYPERLINK: {
            auto *c = static_cast<const dlg_ctl_hlink *>(r);
            // Hyperlinks, TEXT and TEXTBOX controls all appear under the heading "text". Hyperlink
            // and textbox records have no error field, so these two cases print the label alone
            // instead of calling label_error.
            title("text %s\n", c->name, c->pos);
            field(L_LABEL, c->label);
            field(L_ALIGNMENT, alignment(c->alignment));
            break;
        }
        case DLG_KIND_TEXT: {
            auto *c = static_cast<const dlg_ctl_text *>(r);
            title("text %s\n", c->name, c->pos);
            label_error(c);
            field(L_ALIGNMENT, alignment(c->alignment));
            break;
        }
        case DLG_KIND_TEXTBOX: {
            auto *c = static_cast<const dlg_ctl_textbox *>(r);
            title("text %s\n", c->name, c->pos);
            field(L_LABEL, c->label);
            field(L_ALIGNMENT, alignment(c->alignment));
            break;
        }
        case DLG_KIND_RADIO: dlg_def_dump_radio(static_cast<const dlg_ctl_radio *>(r)); break;
        case DLG_KIND_GROUPBOX:
        case DLG_KIND_FRAME: {
            auto *c = static_cast<const dlg_ctl_groupbox *>(r);
            // Both kinds share one record type, so only the heading tells them apart.
            title(e.kind == DLG_KIND_FRAME ? "frame %s\n" : "groupbox %s\n", c->name, c->pos);
            label_error(c);
            break;
        }
        case DLG_KIND_EDIT: dlg_def_dump_edit(static_cast<const dlg_ctl_edit *>(r)); break;
        case DLG_KIND_LISTBOX: dlg_def_dump_listbox(static_cast<const dlg_ctl_listbox *>(r)); break;
        case DLG_KIND_TREEVIEW: dlg_def_dump_treeview(static_cast<const dlg_ctl_treeview *>(r)); break;
        case DLG_KIND_COMBOBOX: dlg_def_dump_combobox(static_cast<const dlg_ctl_combobox *>(r)); break;
        case DLG_KIND_COLOR: {
            auto *c = static_cast<const dlg_ctl_color *>(r);
            title("color %s\n", c->name, c->pos);
            label_error(c);
            field(L_DEFAULT, c->deflt);
            field(L_OPTION, c->option);
            field(L_TOOLTIP, c->tooltip);
            field(L_NOMEMORY, c->nomemory);
            field(L_ONCHANGE, c->onchange);
            break;
        }
        case DLG_KIND_VARLIST: dlg_def_dump_varlist(static_cast<const dlg_ctl_varlist *>(r)); break;
        case DLG_KIND_SPINNER: dlg_def_dump_spinner(static_cast<const dlg_ctl_spinner *>(r)); break;
        case DLG_KIND_BROWSE: dlg_def_dump_browse(static_cast<const dlg_ctl_browse *>(r)); break;
        case DLG_KIND_EXP: dlg_def_dump_exp(static_cast<const dlg_ctl_exp *>(r)); break;
        // The record is left unread, since its layout is not known for such a kind; only the
        // number is shown.
        default: outf("unknown type %d!", e.kind); break;
        }
    }
}

void dlg_def_dump(const dlg_def *def)
{
    outf("resource %s, from %s\n", def->dialog_name, def->file_name);
    outf("%s%d %d %d %d\n", "    position: ", def->pos.x, def->pos.y, def->pos.cx, def->pos.cy);
    // %p requires a void pointer, hence the cast. The output is an address, whose form depends on
    // the platform.
    outf("%s%p\n", "    defck: ", static_cast<const void *>(def->define_obj));
    // The stored number is the version times 100, so VERSION 14.2 shows as 1420.
    outf("%s%d\n", "    version: ", def->version);
    outf("numdialogs: %d\n", def->page_count);
    // The counts cover completed blocks only. The slot at index page_count may hold a page whose
    // END was never read, so the loop stops before it; the loops over scripts, lists and programs
    // do the same.
    for (int32_t i = 0; i < def->page_count; ++i) {
        outf("dialog %d: ", i);
        dlg_def_dump_page(def->pages[i]);
        out("\n");
    }
    outf("numscripts: %d\n", def->script_count);
    for (int32_t i = 0; i < def->script_count; ++i) {
        const dlg_def_script *s = def->scripts[i];
        block("script", i, s->name, "    numactions: ", s->lines, s->count);
    }
    outf("numlists: %d\n", def->list_count);
    for (int32_t i = 0; i < def->list_count; ++i) {
        const dlg_def_list *l = def->lists[i];
        // The entries were evaluated while the file was read, so the listing shows the results and
        // not the expressions as written.
        block("list", i, l->name, "    numitems: ", l->entries, l->count);
    }
    outf("numpgms: %d\n", def->program_count);
    for (int32_t i = 0; i < def->program_count; ++i) {
        const dlg_def_program *p = def->programs[i];
        block("pgm", i, p->name, "    numplines: ", p->lines, p->count);
    }
}

int dlg_msg_busy(dlg_window owner)
{
    // The interface texts along the ado-path are gathered once per run.
    if (!l10n.resources_loaded)
        ui_resources_load();
    // Both buffers are arrays in this function, so sizeof passes their full 1024 bytes as the
    // limit; with pointers it would pass the pointer size.
    char text[BUSY_TEXT_SIZE], detail[BUSY_TEXT_SIZE];
    l10n_text("ui_ex", "PDIALOG_MSGBOX_KORVA_BUSY_1", text, sizeof text);
    l10n_text("ui_ex", "PDIALOG_MSGBOX_KORVA_BUSY_2", detail, sizeof detail);
    // The message box's result goes back to the caller unchanged.
    return dlg_msgbox(DLG_ICON_ERROR, owner, text, detail);
}
