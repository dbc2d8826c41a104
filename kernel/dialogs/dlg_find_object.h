// Object names written in the dialog language: a name is looked up in the
// scope of the object whose member program is running (its dialog's
// object for a control or the dialog itself, its parent for a property or
// a child dialog) and then on its own.
#pragma once

struct cls_item;

// The object the name denotes, or nothing.
cls_item *dlg_find_object(const char *name);
