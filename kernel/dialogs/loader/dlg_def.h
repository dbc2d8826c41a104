// The definition record of a dialog file: what the loader reads out of a
// .dlg file (and the .idlg files it includes) before the dialog's objects
// are made from it. One record per load, zero-filled by the caller, which
// fills the file name and the dialog name; everything it points at is
// allocated with mem_alloc and released by dlg_def_free.
#pragma once
#include <cstdint>

#include "kernel/dialogs/dlg_kinds.h"
#include "kernel/interp/core/textfile_reader.h"

struct cls_item;
struct parse_ctx;
struct dlg_define_index;

// Limits of a definition.
constexpr int DLG_READERS_MAX = 10;        // open files: the definition and its INCLUDEs
constexpr int DLG_PAGES_MAX = 25;
constexpr int DLG_SCRIPTS_MAX = 1000;
constexpr int DLG_LISTS_MAX = 300;
constexpr int DLG_PROGRAMS_MAX = 1000;
constexpr int DLG_CONTROLS_MAX = 500;      // controls on one page
constexpr int DLG_SCRIPT_LINES_MAX = 400;
constexpr int DLG_SCRIPT_LINE_MAX = 1023;  // bytes of one script line
constexpr int DLG_LIST_ENTRIES_MAX = 150;
constexpr int DLG_LIST_ENTRY_MAX = 511;    // bytes of one evaluated list entry
constexpr int DLG_PROGRAM_LINES_MAX = 500;
constexpr int DLG_PROGRAM_LINE_MAX = 5000; // bytes of one program line
constexpr int DLG_NAME_CHARS_MAX = 32;     // characters of a statement's name
constexpr int32_t DLG_POS_UNSET = 40000;   // a position number written "."

// Version numbers (release times 100) a definition may name.
constexpr int32_t DLG_VERSION_MIN = 100;
constexpr int32_t DLG_VERSION_MAX = 1510;

// Bar buttons, in the order of the record's arrays.
enum dlg_barbutton_index : int {
    DLG_BTN_OK = 0,
    DLG_BTN_CANCEL = 1,
    DLG_BTN_SUBMIT = 2,
    DLG_BTN_RESET = 3,
    DLG_BTN_HELP = 4,
    DLG_BTN_COPY = 5,
    DLG_BTN_COUNT = 6,
};

// Parse states of a record.
enum dlg_parse_state : int32_t {
    DLG_ST_VERSION = 1,        // before VERSION
    DLG_ST_TOP = 2,            // top level
    DLG_ST_SCRIPT_BEGIN = 3,   // SCRIPT header read, BEGIN expected
    DLG_ST_SCRIPT = 4,
    DLG_ST_LIST_BEGIN = 5,
    DLG_ST_LIST = 6,
    DLG_ST_PROGRAM_BEGIN = 7,
    DLG_ST_PROGRAM = 8,
    DLG_ST_DIALOG_BEGIN = 9,
    DLG_ST_DIALOG = 10,
};

// Control alignments (HLINK, TEXT, TEXTBOX).
enum dlg_align : int32_t { DLG_ALIGN_LEFT = 0, DLG_ALIGN_CENTER = 1, DLG_ALIGN_RIGHT = 2 };

// Radio button places in their group.
enum dlg_radio_loc : int32_t { DLG_RADIO_FIRST = 1, DLG_RADIO_MIDDLE = 2, DLG_RADIO_LAST = 3 };

// VARLIST value types.
enum dlg_vtype : int32_t { DLG_VTYPE_ANY = 0, DLG_VTYPE_NUMERIC = 1, DLG_VTYPE_STRING = 2 };

// EXP modes.
enum dlg_exp_mode : int32_t {
    DLG_EXP_NONE = 0, DLG_EXP_PARAMETER = 1, DLG_EXP_MATRIXONLY = 2, DLG_EXP_SIMPLE = 3,
    DLG_EXP_BAYES = 4, DLG_EXP_BAYESSUM = 5,
};

// LISTBOX multiselect state when the option is absent.
constexpr uint8_t DLG_MULTISELECT_ABSENT = 11;

// A position in dialog units; DLG_POS_UNSET for a coordinate written ".".
struct dlg_pos {
    int32_t x, y, cx, cy;
};

// ---- control records ---------------------------------------------------------
// Text fields hold the option's argument (at most the field size less one
// byte), empty when the option is absent. The default option's field is
// called deflt.

struct dlg_ctl_checkbox {
    char name[132];
    dlg_pos pos;
    uint8_t groupbox;
    char label[256];
    char error[256];
    char deflt[321];
    char onclickon[1024];
    char onclickoff[1024];
    char option[129];
    char tooltip[512];
    uint8_t nomemory;
};

struct dlg_ctl_button {
    char name[132];
    dlg_pos pos;
    char label[256];
    char error[256];
    char onpush[1024];
    char tooltip[512];
};

struct dlg_ctl_hlink {
    char name[132];
    dlg_pos pos;
    char label[256];
    int32_t alignment;
    char onpush[1024];
};

struct dlg_ctl_text {
    char name[132];
    dlg_pos pos;
    char label[256];
    char error[256];
    int32_t alignment;
};

struct dlg_ctl_textbox {
    char name[132];
    dlg_pos pos;
    char label[2049];
    int32_t alignment;
};

struct dlg_ctl_radio {
    char name[132];
    dlg_pos pos;
    char label[256];
    char error[256];
    char deflt[321];
    int32_t loc;            // dlg_radio_loc
    char onclickon[1024];
    char onclickoff[1024];
    char option[129];
    char tooltip[512];
    uint8_t nomemory;
    uint8_t panebutton;
};

// GROUPBOX and FRAME.
struct dlg_ctl_groupbox {
    char name[132];
    dlg_pos pos;
    char label[256];
    char error[256];
};

struct dlg_ctl_edit {
    char name[132];
    dlg_pos pos;
    char label[256];
    char error[256];
    char deflt[321];
    char onclick[1024];
    char onchange[1024];
    char onreturnkey[1024];
    char option[129];
    char tooltip[512];
    int32_t max;            // -1 when not given
    uint8_t numonly, password, multiline, nomemory;
};

struct dlg_ctl_listbox {
    char name[132];
    dlg_pos pos;
    char label[256];
    char error[256];
    char deflt[321];
    char contents[5292];
    char values[129];
    char ondblclick[1024];
    char onselchange[1024];
    char onselchangelist[129];
    char option[129];
    char tooltip[512];
    uint8_t nomemory;
    uint8_t multiselect;    // 1 given, 0 negated, DLG_MULTISELECT_ABSENT
};

struct dlg_ctl_treeview {
    char name[132];
    dlg_pos pos;
    char label[256];
    char error[256];
    char deflt[321];
    char contents[5292];
    char values[129];
    char ondblclick[1024];
    char onselchange[1024];
    char onselchangelist[129];
    char option[129];
    char tooltip[512];
    uint8_t nomemory;
    uint8_t idx_by_parent;
    uint8_t collapse;
};

struct dlg_ctl_combobox {
    char name[132];
    dlg_pos pos;
    char label[256];
    char error[256];
    char deflt[321];
    char contents[5292];
    char values[129];
    uint8_t dropdown, dropdownlist, append, editreadonly;
    char onselchange[1024];
    char onselchangelist[129];
    char option[129];
    char tooltip[512];
    uint8_t nomemory;
};

struct dlg_ctl_color {
    char name[132];
    dlg_pos pos;
    char label[256];
    char error[256];
    char deflt[321];
    char option[129];
    char tooltip[512];
    char onchange[1024];
    uint8_t nomemory;
};

// VARLIST and VARNAME.
struct dlg_ctl_varlist {
    char name[132];
    dlg_pos pos;
    char label[256];
    char error[256];
    char deflt[321];
    char option[129];
    char tooltip[512];
    uint8_t allowcat, allowts, fv, ts, fvanova;
    uint8_t single;          // 1 for VARNAME
    uint8_t nomemory;
    char page_name[129];     // filled by the page builder
    int32_t control_index;   // filled by the page builder
    int32_t vtype;           // dlg_vtype
};

struct dlg_ctl_spinner {
    char name[132];
    dlg_pos pos;
    char label[256];
    char error[256];
    char deflt[321];
    char onchange[1024];
    char option[129];
    char tooltip[512];
    int32_t min;
    int32_t max;
    uint8_t nomemory;
};

// FILE and BROWSE. The button width is read as an integer and kept as the
// double that the dialog object's member holds.
struct dlg_ctl_browse {
    char name[136];
    double buttonwidth;
    dlg_pos pos;
    char label[256];
    char error[256];
    char dialogtitle[256];
    char deflt[321];
    char onchange[1024];
    char option[129];
    char tooltip[512];
    uint8_t save;
    char filter[5401];
    char defext[5287];
    uint8_t nomemory, multiselect, directory;
};

struct dlg_ctl_exp {
    char name[136];
    double buttonwidth;
    dlg_pos pos;
    char label[256];
    char error[256];
    char dialogtitle[256];
    char deflt[321];
    char onchange[1024];
    char option[129];
    char tooltip[512];
    uint8_t nomemory;
    int32_t mode;            // dlg_exp_mode
};

// ---- the definition record -----------------------------------------------------

// One control of a page: its kind code and its record (the dlg_ctl_* of
// the kind).
struct dlg_def_control {
    int32_t kind;
    void *record;
};

struct dlg_def_barbutton {
    char name[129];
    char label[256];
    char action[1024];   // the u-action, or for HELP the viewer command
    char target[1024];
};

struct dlg_def_page {
    char name[129];
    char title[256];
    char tabtitle[256];
    dlg_def_control controls[DLG_CONTROLS_MAX];
    int32_t count;
};

struct dlg_def_script {
    char name[136];
    char *lines[DLG_SCRIPT_LINES_MAX];
    int32_t count;
};

struct dlg_def_list {
    char name[136];
    char *entries[DLG_LIST_ENTRIES_MAX];   // already evaluated
    int32_t count;
};

struct dlg_def_program {
    char name[136];
    char *lines[DLG_PROGRAM_LINES_MAX];
    int32_t count;
};

using dlg_reader = textfile_reader;

// The counts of pages, scripts, lists and programs count completed blocks:
// a block's record sits in the slot at index "count" from its header on,
// and its END raises the count.
struct dlg_def {
    char file_name[132];     // base name without extension
    char dialog_name[132];   // the dialog object to create (the caller's)
    char *line;              // line buffer of the interpreter's line length
    dlg_reader *readers[DLG_READERS_MAX];
    dlg_reader *reader;      // top of the stack
    uint8_t end_flag;
    int32_t reader_count;
    int32_t state;           // dlg_parse_state
    int32_t version;         // VERSION times 100
    dlg_def_page *pages[DLG_PAGES_MAX];
    int32_t page_count;
    dlg_def_script *scripts[DLG_SCRIPTS_MAX];
    int32_t script_count;
    dlg_def_list *lists[DLG_LISTS_MAX];
    int32_t list_count;
    dlg_def_program *programs[DLG_PROGRAMS_MAX];
    int32_t program_count;
    dlg_pos pos;             // the POSITION statement
    uint8_t pos_seen;
    uint8_t bar_seen[DLG_BTN_COUNT];
    dlg_def_barbutton bar[DLG_BTN_COUNT];
    cls_item *define_obj;    // d_resource instance holding the DEFINE names during the parse
    dlg_define_index *define_index;  // those names with their members, made and dropped with define_obj
    uint8_t synchronous_only;
    uint8_t modal;
    uint8_t child;           // given by the loader's caller
    // Set by the child-dialog code before the objects are made; the parse
    // does not touch them.
    uint8_t allowsubmit, allowcopy, varlist_child;
    // The file (name and extension) that the last 601 looked for in vain,
    // for the message of a load that came from a command.
    char not_found[144];
};

// State the loader keeps between definitions.
struct dlg_loader_state {
    // The last position list read, kernel-wide and never reset: "@", "+n"
    // and "-n" in a position and "@x" ... in a DEFINE refer to it.
    dlg_pos last_pos{0, 0, 0, 0};
    // The operating-system family of the interface (1 here, always).
    int32_t os_family = 1;
};
extern dlg_loader_state dlg_loader;

// ---- interfaces ------------------------------------------------------------------

// The string member of the define object that an earlier DEFINE of name
// made, or null: found without walking the object's members.
cls_item *dlg_define_find(const dlg_def *def, const char *name);

// Loads the definition named by def->file_name into def, prints it when
// dump is set, makes the dialog object def->dialog_name from it and enters
// it into the loaded-dialog table. check_busy comes from the interface's
// entry and child dialogs; child is copied into the record; message is the
// text of the dialog's __MESSAGE object (may be null or empty). 0, 9100
// for a SYNCHRONOUS_ONLY dialog refused while the interpreter is busy, or
// the code of the first failure. The record's contents are freed either way.
int dlg_load_definition(dlg_def *def, bool dump, bool check_busy, bool child, const char *message);

// The parse of a load: resets the record (its names and the child-dialog
// flags stay), copies child into it, allocates its line buffer and parses
// the file with the interpreter's parse context saved and put back, the
// DEFINE object made and released around it. 0, or the code of the first
// failure with the record's contents freed.
int dlg_read_definition(dlg_def *def, bool child);

// Finds def->file_name along the ado-path, opens and parses it into def
// (the caller has set the parse state to 1 and points the interpreter's
// parse context at def->line). 0 or the code of the first failure; every
// file is closed either way.
int dlg_parse_file(dlg_def *def);

// Reads a position list (x y cx cy) from pc: DEFINE names of
// def (dlg_define_find), "." (unset), "@" (the previous list's coordinate),
// "+n" and "-n" (added to it) or an integer each. On success the four
// values go to *out and become the previous list. 0 or 198.
int dlg_def_position(parse_ctx *pc, dlg_pos *out, dlg_def *def);

// Parses one control statement of a DIALOG block into entry; the keyword
// is the token just read from pc. 0 or the code (198 for a keyword that is
// no control).
int dlg_stmt_control(parse_ctx *pc, dlg_def_control *entry, dlg_def *def);

// Releases everything the record owns (pages with their control records,
// script, list and program texts, readers still open, the line buffer)
// and resets its counts. The define object is not touched.
void dlg_def_free(dlg_def *def);

// The name and the position of a control record of any kind (null for an
// unknown kind).
const char *dlg_control_name(const dlg_def_control *c);
const dlg_pos *dlg_control_pos(const dlg_def_control *c);
