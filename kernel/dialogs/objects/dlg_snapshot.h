// Snapshots of dialog objects: a deep copy under a global name
// "_dlg__N" (the first free N from 0 to 100,000), from which Cancel and
// Reset restore the dialog.
#pragma once

struct cls_item;

constexpr int DLG_SNAPSHOT_LAST = 100000;

// 0 when out (at least 16 bytes) holds a free snapshot name, 1 when all
// are taken (out then holds the last name tried).
int dlg_snapshot_name(char *out);
// Copies object: target null makes a new global object called name (the
// copy is stored in *target); otherwise the copy becomes member name of
// *target. The copy, or null on failure.
cls_item *dlg_snapshot(cls_item *object, cls_item **target, const char *name);
// Copies the run-time object members of from that are of classname (or a
// subclass) onto to, adding those to lacks.
int dlg_copy_class_members(cls_item *from, cls_item *to, const char *classname);
// Copies the values list of a d_svector onto that of to.
void dlg_copy_svector_values(cls_item *from, cls_item *to);
