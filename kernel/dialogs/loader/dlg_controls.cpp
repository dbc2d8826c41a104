// The control statements of a DIALOG block: KEYWORD name x y cx cy
// [, options]. Each keyword has its record and its options, fetched in a
// fixed order; what a statement does not fetch is refused.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/dialogs/loader/dlg_stmt.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/mem_block.h"

namespace {

// The system missing value and what lies above it.
constexpr double MISSING = 0x1p1023;
constexpr int DEFAULT_BUTTONWIDTH = 80;
constexpr int SPINNER_MIN = 0;
constexpr int SPINNER_MAX = 100;
constexpr int ONE_WORD = 1;

template <size_t N>
void text(dlg_opts &o, const char *name, int min, char (&dst)[N], int words = 1 << 30)
{
    o.text(name, min, dst, (int)N, words);
}

// The options every kind that has them fetches first, in this order.
template <class R>
void label_error(dlg_opts &o, R *r)
{
    text(o, "label", 1, r->label);
    text(o, "error", 1, r->error);
}

template <class R>
void memory(dlg_opts &o, R *r)
{
    r->nomemory = o.onoff("memory", 3, 1) == 0 ? 1 : 0;
}

template <class R>
void option_tooltip(dlg_opts &o, R *r)
{
    text(o, "option", 2, r->option);
    text(o, "tooltip", 1, r->tooltip);
}

// label, error, default, memory, option, tooltip.
template <class R>
void common(dlg_opts &o, R *r)
{
    label_error(o, r);
    text(o, "default", 7, r->deflt);
    memory(o, r);
    option_tooltip(o, r);
}

template <class R>
void clicks(dlg_opts &o, R *r)
{
    text(o, "onclickon", 9, r->onclickon);
    if (!r->onclickon[0])
        text(o, "clickon", 7, r->onclickon);
    text(o, "onclickoff", 10, r->onclickoff);
    if (!r->onclickoff[0])
        text(o, "clickoff", 8, r->onclickoff);
}

// The first of left, center and right that is given; the others are then
// not fetched, so a second alignment is refused.
int alignment(dlg_opts &o)
{
    if (o.given("left", 4))
        return DLG_ALIGN_LEFT;
    if (o.given("center", 6))
        return DLG_ALIGN_CENTER;
    if (o.given("right", 5))
        return DLG_ALIGN_RIGHT;
    return DLG_ALIGN_LEFT;
}

uint8_t flag(dlg_opts &o, const char *name, int min) { return o.onoff(name, min, 0) == 1 ? 1 : 0; }

template <class R>
void lists(dlg_opts &o, R *r)
{
    text(o, "contents", 4, r->contents);
    text(o, "values", 3, r->values, ONE_WORD);
}

template <class R>
void selections(dlg_opts &o, R *r)
{
    text(o, "ondblclick", 10, r->ondblclick);
    text(o, "onselchange", 11, r->onselchange);
    if (!r->onselchange[0])
        text(o, "onselchangelist", 15, r->onselchangelist, ONE_WORD);
}

// A SPINNER bound: the argument evaluated as a number, truncated.
int spinner_bound(dlg_opts &o, const char *name, int dflt)
{
    char arg[DLG_TEXT_SIZE];
    o.text(name, 3, arg, (int)sizeof arg);
    if (!arg[0])
        return dflt;
    static char shown[DLG_TEXT_SIZE];
    const double v = dlg_eval_double_saved(arg, shown);
    if (!(v < MISSING))
        return dflt;
    const double t = std::trunc(v);
    if (t < -2147483648.0)
        return INT32_MIN;
    if (t > 2147483647.0)
        return INT32_MAX;
    return (int)t;
}

int opts_checkbox(dlg_opts &o, dlg_ctl_checkbox *r)
{
    common(o, r);
    r->groupbox = flag(o, "groupbox", 8);
    clicks(o, r);
    return 0;
}

int opts_button(dlg_opts &o, dlg_ctl_button *r)
{
    label_error(o, r);
    text(o, "onpush", 6, r->onpush);
    // onpush98 belongs to the legacy family of Windows; it is read and
    // ignored here.
    char ignored[1024];
    text(o, "onpush98", 8, ignored);
    char push[1024];
    text(o, "push", 4, push);
    if (!r->onpush[0])
        std::snprintf(r->onpush, sizeof r->onpush, "%s", push);
    text(o, "tooltip", 1, r->tooltip);
    return 0;
}

int opts_hlink(dlg_opts &o, dlg_ctl_hlink *r)
{
    text(o, "label", 1, r->label);
    r->alignment = alignment(o);
    text(o, "onpush", 6, r->onpush);
    return 0;
}

int opts_text(dlg_opts &o, dlg_ctl_text *r)
{
    label_error(o, r);
    r->alignment = alignment(o);
    return 0;
}

int opts_textbox(dlg_opts &o, dlg_ctl_textbox *r)
{
    text(o, "label", 1, r->label);
    r->alignment = alignment(o);
    return 0;
}

int opts_radio(dlg_opts &o, dlg_ctl_radio *r)
{
    common(o, r);
    r->panebutton = (uint8_t)o.onoff("panebutton", 4, 0);
    if (o.given("first", 1))
        r->loc = DLG_RADIO_FIRST;
    else if (o.given("last", 2))
        r->loc = DLG_RADIO_LAST;
    else {
        o.given("middle", 1);
        r->loc = DLG_RADIO_MIDDLE;
    }
    clicks(o, r);
    return 0;
}

int opts_groupbox(dlg_opts &o, dlg_ctl_groupbox *r)
{
    label_error(o, r);
    return 0;
}

int opts_edit(dlg_opts &o, dlg_ctl_edit *r)
{
    common(o, r);
    r->max = o.integer("max", 3, -1);
    r->numonly = flag(o, "numonly", 7);
    r->password = flag(o, "password", 8);
    r->multiline = flag(o, "multiline", 9);
    text(o, "onclick", 7, r->onclick);
    text(o, "onchange", 8, r->onchange);
    text(o, "onreturnkey", 11, r->onreturnkey);
    return 0;
}

int opts_listbox(dlg_opts &o, dlg_ctl_listbox *r)
{
    label_error(o, r);
    text(o, "default", 7, r->deflt);
    memory(o, r);
    r->multiselect = (uint8_t)o.onoff("multiselect", 5, DLG_MULTISELECT_ABSENT);
    option_tooltip(o, r);
    lists(o, r);
    selections(o, r);
    return 0;
}

int opts_treeview(dlg_opts &o, dlg_ctl_treeview *r)
{
    label_error(o, r);
    text(o, "default", 7, r->deflt);
    memory(o, r);
    r->idx_by_parent = (uint8_t)o.onoff("idx_by_parent", 13, 0);
    r->collapse = (uint8_t)o.onoff("collapse", 8, 0);
    option_tooltip(o, r);
    lists(o, r);
    selections(o, r);
    return 0;
}

int opts_combobox(dlg_opts &o, dlg_ctl_combobox *r)
{
    label_error(o, r);
    option_tooltip(o, r);
    lists(o, r);
    text(o, "default", 7, r->deflt);
    r->editreadonly = (uint8_t)o.onoff("editreadonly", 12, 0);
    // The style: dropdownlist ends the style options; otherwise dropdown
    // or the plain style, each of which may append.
    if (o.given("dropdownlist", 9)) {
        r->dropdownlist = 1;
    } else {
        if (o.given("dropdown", 8))
            r->dropdown = 1;
        else
            o.given("regular", 7);
        r->append = o.given("append", 6) ? 1 : 0;
    }
    memory(o, r);
    text(o, "onselchange", 11, r->onselchange);
    if (!r->onselchange[0])
        text(o, "onselchangelist", 15, r->onselchangelist, ONE_WORD);
    return 0;
}

int opts_color(dlg_opts &o, dlg_ctl_color *r)
{
    common(o, r);
    text(o, "onchange", 8, r->onchange);
    return 0;
}

int opts_varlist(dlg_opts &o, dlg_ctl_varlist *r, bool varname)
{
    common(o, r);
    if (!varname)
        r->allowcat = flag(o, "allowcat", 8);
    r->allowts = flag(o, "allowts", 7);
    r->fv = flag(o, "fv", 2);
    r->ts = flag(o, "ts", 2);
    r->fvanova = flag(o, "fvanova", 7);
    const bool numeric = o.given("numeric", 7);
    const bool string = o.given("string", 6);
    if (numeric && string) {
        err_print("-string- and -numeric- may not be specified together\n");
        return 198;
    }
    r->vtype = numeric ? DLG_VTYPE_NUMERIC : string ? DLG_VTYPE_STRING : DLG_VTYPE_ANY;
    r->single = varname ? 1 : 0;
    return 0;
}

int opts_spinner(dlg_opts &o, dlg_ctl_spinner *r)
{
    label_error(o, r);
    option_tooltip(o, r);
    text(o, "onchange", 8, r->onchange);
    r->min = spinner_bound(o, "min", SPINNER_MIN);
    r->max = spinner_bound(o, "max", SPINNER_MAX);
    if (r->max < r->min)
        r->max = r->min;
    text(o, "default", 7, r->deflt);
    if (!r->deflt[0])
        std::snprintf(r->deflt, sizeof r->deflt, "%s %d", "literal", r->min);
    memory(o, r);
    return 0;
}

int opts_browse(dlg_opts &o, dlg_ctl_browse *r)
{
    common(o, r);
    r->buttonwidth = o.integer("buttonwidth", 7, DEFAULT_BUTTONWIDTH);
    text(o, "dialogtitle", 8, r->dialogtitle);
    r->save = flag(o, "save", 4);
    text(o, "filter", 6, r->filter);
    text(o, "defext", 6, r->defext);
    text(o, "onchange", 8, r->onchange);
    r->multiselect = flag(o, "multiselect", 5);
    r->directory = flag(o, "directory", 3);
    return 0;
}

int opts_exp(dlg_opts &o, dlg_ctl_exp *r)
{
    common(o, r);
    r->buttonwidth = o.integer("buttonwidth", 7, DEFAULT_BUTTONWIDTH);
    text(o, "dialogtitle", 8, r->dialogtitle);
    text(o, "onchange", 8, r->onchange);
    static const struct {
        const char *name;
        int min;
        int32_t mode;
    } modes[] = {{"parameter", 5, DLG_EXP_PARAMETER}, {"matrixonly", 7, DLG_EXP_MATRIXONLY},
                 {"simple", 5, DLG_EXP_SIMPLE},       {"bayes", 5, DLG_EXP_BAYES},
                 {"bayessum", 6, DLG_EXP_BAYESSUM}};
    int count = 0;
    r->mode = DLG_EXP_NONE;
    for (const auto &m : modes)
        if (o.given(m.name, m.min) && ++count == 1)
            r->mode = m.mode;
    return count > 2 ? 198 : 0;
}

// The keywords, their kinds and record sizes.
struct keyword {
    const char *word;
    int32_t kind;
    size_t size;
};

const keyword KEYWORDS[] = {
    {"CHECKBOX", DLG_KIND_CHECKBOX, sizeof(dlg_ctl_checkbox)}, {"BUTTON", DLG_KIND_BUTTON, sizeof(dlg_ctl_button)},
    {"HLINK", DLG_KIND_HYPERLINK, sizeof(dlg_ctl_hlink)},          {"HYPERLINK", DLG_KIND_HYPERLINK, sizeof(dlg_ctl_hlink)},
    {"TEXT", DLG_KIND_TEXT, sizeof(dlg_ctl_text)},             {"TEXTBOX", DLG_KIND_TEXTBOX, sizeof(dlg_ctl_textbox)},
    {"RADIO", DLG_KIND_RADIO, sizeof(dlg_ctl_radio)},          {"GROUPBOX", DLG_KIND_GROUPBOX, sizeof(dlg_ctl_groupbox)},
    {"FRAME", DLG_KIND_FRAME, sizeof(dlg_ctl_groupbox)},       {"EDIT", DLG_KIND_EDIT, sizeof(dlg_ctl_edit)},
    {"LISTBOX", DLG_KIND_LISTBOX, sizeof(dlg_ctl_listbox)},    {"TREEVIEW", DLG_KIND_TREEVIEW, sizeof(dlg_ctl_treeview)},
    {"COMBOBOX", DLG_KIND_COMBOBOX, sizeof(dlg_ctl_combobox)}, {"COLOR", DLG_KIND_COLOR, sizeof(dlg_ctl_color)},
    {"VARLIST", DLG_KIND_VARLIST, sizeof(dlg_ctl_varlist)},    {"VARNAME", DLG_KIND_VARLIST, sizeof(dlg_ctl_varlist)},
    {"SPINNER", DLG_KIND_SPINNER, sizeof(dlg_ctl_spinner)},    {"FILE", DLG_KIND_BROWSE, sizeof(dlg_ctl_browse)},
    {"BROWSE", DLG_KIND_BROWSE, sizeof(dlg_ctl_browse)},       {"EXP", DLG_KIND_EXP, sizeof(dlg_ctl_exp)},
};

int parse_options(dlg_opts &o, const keyword &k, void *rec)
{
    switch (k.kind) {
    case DLG_KIND_CHECKBOX: return opts_checkbox(o, static_cast<dlg_ctl_checkbox *>(rec));
    case DLG_KIND_BUTTON: return opts_button(o, static_cast<dlg_ctl_button *>(rec));
    case DLG_KIND_HYPERLINK: return opts_hlink(o, static_cast<dlg_ctl_hlink *>(rec));
    case DLG_KIND_TEXT: return opts_text(o, static_cast<dlg_ctl_text *>(rec));
    case DLG_KIND_TEXTBOX: return opts_textbox(o, static_cast<dlg_ctl_textbox *>(rec));
    case DLG_KIND_RADIO: return opts_radio(o, static_cast<dlg_ctl_radio *>(rec));
    case DLG_KIND_GROUPBOX:
    case DLG_KIND_FRAME: return opts_groupbox(o, static_cast<dlg_ctl_groupbox *>(rec));
    case DLG_KIND_EDIT: return opts_edit(o, static_cast<dlg_ctl_edit *>(rec));
    case DLG_KIND_LISTBOX: return opts_listbox(o, static_cast<dlg_ctl_listbox *>(rec));
    case DLG_KIND_TREEVIEW: return opts_treeview(o, static_cast<dlg_ctl_treeview *>(rec));
    case DLG_KIND_COMBOBOX: return opts_combobox(o, static_cast<dlg_ctl_combobox *>(rec));
    case DLG_KIND_COLOR: return opts_color(o, static_cast<dlg_ctl_color *>(rec));
    case DLG_KIND_VARLIST: return opts_varlist(o, static_cast<dlg_ctl_varlist *>(rec), std::strcmp(k.word, "VARNAME") == 0);
    case DLG_KIND_SPINNER: return opts_spinner(o, static_cast<dlg_ctl_spinner *>(rec));
    case DLG_KIND_BROWSE: return opts_browse(o, static_cast<dlg_ctl_browse *>(rec));
    case DLG_KIND_EXP: return opts_exp(o, static_cast<dlg_ctl_exp *>(rec));
    default: return 198;
    }
}

// The name field and the position of a record (FILE and EXP keep their
// button width between the two).
char *name_field(int32_t kind, void *rec, size_t *size)
{
    if (kind == DLG_KIND_BROWSE) {
        *size = sizeof(dlg_ctl_browse::name);
        return static_cast<dlg_ctl_browse *>(rec)->name;
    }
    if (kind == DLG_KIND_EXP) {
        *size = sizeof(dlg_ctl_exp::name);
        return static_cast<dlg_ctl_exp *>(rec)->name;
    }
    *size = sizeof(dlg_ctl_button::name);
    // Every other record begins with its 132-byte name.
    return static_cast<char *>(rec);
}

}  // namespace

const char *dlg_control_name(const dlg_def_control *c)
{
    if (!c || !c->record)
        return nullptr;
    size_t size = 0;
    return name_field(c->kind, c->record, &size);
}

const dlg_pos *dlg_control_pos(const dlg_def_control *c)
{
    if (!c || !c->record)
        return nullptr;
    void *r = c->record;
    switch (c->kind) {
    case DLG_KIND_CHECKBOX: return &static_cast<dlg_ctl_checkbox *>(r)->pos;
    case DLG_KIND_BUTTON: return &static_cast<dlg_ctl_button *>(r)->pos;
    case DLG_KIND_HYPERLINK: return &static_cast<dlg_ctl_hlink *>(r)->pos;
    case DLG_KIND_TEXT: return &static_cast<dlg_ctl_text *>(r)->pos;
    case DLG_KIND_TEXTBOX: return &static_cast<dlg_ctl_textbox *>(r)->pos;
    case DLG_KIND_RADIO: return &static_cast<dlg_ctl_radio *>(r)->pos;
    case DLG_KIND_GROUPBOX:
    case DLG_KIND_FRAME: return &static_cast<dlg_ctl_groupbox *>(r)->pos;
    case DLG_KIND_EDIT: return &static_cast<dlg_ctl_edit *>(r)->pos;
    case DLG_KIND_LISTBOX: return &static_cast<dlg_ctl_listbox *>(r)->pos;
    case DLG_KIND_TREEVIEW: return &static_cast<dlg_ctl_treeview *>(r)->pos;
    case DLG_KIND_COMBOBOX: return &static_cast<dlg_ctl_combobox *>(r)->pos;
    case DLG_KIND_COLOR: return &static_cast<dlg_ctl_color *>(r)->pos;
    case DLG_KIND_VARLIST: return &static_cast<dlg_ctl_varlist *>(r)->pos;
    case DLG_KIND_SPINNER: return &static_cast<dlg_ctl_spinner *>(r)->pos;
    case DLG_KIND_BROWSE: return &static_cast<dlg_ctl_browse *>(r)->pos;
    case DLG_KIND_EXP: return &static_cast<dlg_ctl_exp *>(r)->pos;
    default: return nullptr;
    }
}

int dlg_stmt_control(parse_ctx *pc, dlg_def_control *entry, dlg_def *def)
{
    const keyword *k = nullptr;
    for (const keyword &w : KEYWORDS)
        if (std::strcmp(pc->token, w.word) == 0)
            k = &w;
    if (!k)
        return 198;
    void *rec = mem_alloc(k->size);
    if (!rec)
        return 909;
    std::memset(rec, 0, k->size);
    dlg_def_control made{k->kind, rec};

    const std::string name = tok_next(pc, DLG_SEP_STMT);
    int rc = dlg_name_valid(name.c_str()) ? 0 : 198;
    if (!rc) {
        size_t size = 0;
        char *field = name_field(k->kind, rec, &size);
        std::snprintf(field, size, "%s", name.c_str());
        rc = dlg_def_position(pc, const_cast<dlg_pos *>(dlg_control_pos(&made)), def);
    }
    if (!rc) {
        dlg_opts o;
        rc = o.parse(pc);
        if (!rc)
            rc = parse_options(o, *k, rec);
        if (!rc)
            rc = o.leftover();
    }
    if (rc) {
        mem_free(rec);
        return rc;
    }
    *entry = made;
    return 0;
}
