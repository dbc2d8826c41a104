// The dialog object tree: a parsed definition becomes one global object of
// class d_resource named after the dialog, with one d_rsrcbtn member per
// bar button, one d_dialog member per page (each holding one member per
// control, of its control class), the SCRIPT, LIST and PROGRAM arrays and
// the contents-list arrays. The objects outlive the definition record and
// the windows: a dialog shown again finds its controls' last values.
#pragma once
#include <cstdint>

#include "kernel/dialogs/loader/dlg_def.h"

struct cls_item;

// ---- member names ----------------------------------------------------------------
// On the dialog object.
constexpr const char DLG_CMD_CALL[] = "_dlg_dialog_cmd_call";
constexpr const char DLG_ASYNCHRONOUS[] = "_dlg_asynchronous";
constexpr const char DLG_MODAL[] = "_dlg_modal";
constexpr const char DLG_IS_CHILD[] = "_dlg_isChild";
constexpr const char DLG_IS_VLCHILD[] = "_dlg_isVLChild";
constexpr const char DLG_RSRCNAME[] = "_dlg_rsrcname";
constexpr const char DLG_RSRCFNAME[] = "_dlg_rsrcfname";
constexpr const char DLG_VERSION[] = "_dlg_version";
constexpr const char DLG_MESSAGE[] = "__MESSAGE";
constexpr const char DLG_CLSRNAME[] = "_dlg_CLSRNAME";
constexpr const char DLG_RESET[] = "_dlg_reset";
constexpr const char DLG_CLSBCK[] = "_dlg_CLSBCK";
constexpr const char DLG_PARENTHWND[] = "_dlg_parenthwnd";
// The window of a dialog (and of a page): a dialog is on the screen while
// its object has this blob member.
constexpr const char DLG_HWND[] = "_dlg_hwnd";
// The members naming the bar buttons, in the order OK, CANCEL, SUBMIT,
// RESET, HELP, COPY (the order of the definition record's buttons).
constexpr int DLG_BARBUTTONS = 6;
extern const char *const dlg_barbutton_members[DLG_BARBUTTONS];
// On a page.
constexpr const char DLG_RESOURCE[] = "_dlg_resource";
constexpr const char DLG_NUMCONTROLS[] = "_dlg_numcontrols";
// On a control.
constexpr const char DLG_TABSTOP[] = "_dlg_tabstop";
constexpr const char DLG_NAME[] = "_dlg_name";
constexpr const char DLG_CONTROL_INDEX[] = "_dlg_control_index";
// The position blob of the dialog and of every control.
constexpr const char DLG_POS[] = "pos";

static_assert(sizeof(dlg_pos) == 16, "a position is four 32-bit integers");

// ---- the tree ------------------------------------------------------------------------
// Builds the object tree of a parsed definition (called by the loader after
// a successful parse, before the record is freed). check_busy selects the
// message box form of the too-many-dialogs report and the value of
// _dlg_dialog_cmd_call; message is the __MESSAGE text or null. 0 or a
// return code: 1000 when maxdb dialogs are on the screen, 110 for a SCRIPT,
// LIST or PROGRAM whose name is already a member, 9999 for a control of an
// unknown kind, or the class system's code.
int dlg_objects_from_definition(dlg_def *def, int check_busy, const char *message);
// One bar button's object under the dialog object.
int dlg_make_barbutton(const dlg_def_barbutton *button, cls_item *dialog);
// One page's object under the dialog object, with all its controls.
int dlg_make_page(dlg_def_page *page, cls_item *dialog);

// ---- screen state ----------------------------------------------------------------------
// True when the dialog object (a global name) exists and has its window
// member: the dialog is on the screen.
bool dlg_on_screen(const char *name);
bool dlg_object_on_screen(cls_item *dialog);
// The window the dialog object holds, or null.
void *dlg_object_window(cls_item *dialog);
