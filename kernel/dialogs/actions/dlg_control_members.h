// The member programs every dialog control inherits from d_control:
// postnew (the control's default value once its object is made), withvalue,
// setdefault, setoption and settooltip. Each acts on the class system's
// current object, reads its arguments from the rest of the command line and
// returns a return code; their notes appear only under set debug.
#pragma once

struct cls_item;

// What the members need of the control windows, built elsewhere; unset,
// nothing is shown.
struct dlg_control_hooks {
    // Replaces the tooltip text of a control that has a window.
    void (*tooltip_update)(cls_item *control, const char *text) = nullptr;
};
extern dlg_control_hooks dlg_control_hook;

int control_postnew();
int control_withvalue();
int control_setdefault();
int control_setoption();
int control_settooltip();

// The default of one control object (what postnew does for the current
// object), by the control's kind; 0.
int control_apply_default(cls_item *control);

// Hands the member lookups of the controls and properties (these programs
// among them) to the class system's dispatch; the dialog area's
// registration calls it (more calls change nothing). In
// kernel/dialogs/members/dlg_member_lookups.cpp.
void dlg_actions_register();
