// The loaded-dialog table.
#include "kernel/dialogs/objects/dlg_table.h"

#include <cstring>

#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/programs/cls/cls_item.h"

dlg_table_state dlg_table;

namespace {

void copy_name(char *slot, const char *name)
{
    std::strncpy(slot, name, DLG_NAME_SIZE - 1);
    slot[DLG_NAME_SIZE - 1] = '\0';
}

// The dialog object of entry i, or null when it is gone.
cls_item *entry_object(int i)
{
    cls_item *it = cls_global(dlg_table.names[i]);
    if (!it || cls_kind_of(it) == CLS_CLASSTYPE)
        return nullptr;
    cls_item *obj = cls_follow_quiet(it);
    return cls_kind_of(obj) == CLS_CLASS ? obj : nullptr;
}

}  // namespace

int dlg_table_limit()
{
    const int n = perm_settings.maxdb;
    return n < 1 ? 1 : n > DLG_TABLE_SLOTS ? DLG_TABLE_SLOTS : n;
}

int dlg_table_find(const char *name)
{
    if (!name)
        return -1;
    for (int i = 0; i < dlg_table.count; ++i)
        if (std::strncmp(dlg_table.names[i], name, DLG_NAME_SIZE) == 0)
            return i;
    return -1;
}

bool dlg_table_has(const char *name)
{
    return dlg_table_find(name) >= 0;
}

int dlg_table_register(const char *name)
{
    if (!name || dlg_table_has(name))
        return 0;
    if (dlg_table.count >= dlg_table_limit()) {
        int victim = -1;
        for (int i = 0; i < dlg_table.count && victim < 0; ++i) {
            cls_item *obj = entry_object(i);
            if (obj && !dlg_object_on_screen(obj))
                victim = i;
        }
        if (victim < 0) {
            // The object builder refuses a new dialog before this can
            // happen; should it happen anyway, the table keeps its limit.
            dlg_msgbox(DLG_ICON_ERROR, nullptr, "This error box should never appear.",
                       "Every loaded dialog is on the screen. Please report dialog error 1057.");
            return 1000;
        }
        dlg_table_drop(victim);
    }
    copy_name(dlg_table.names[dlg_table.count], name);
    ++dlg_table.count;
    return 0;
}

void dlg_table_drop(int i)
{
    if (i < 0 || i >= dlg_table.count)
        return;
    cls_item *it = cls_global(dlg_table.names[i]);
    if (it && cls_kind_of(it) != CLS_CLASSTYPE)
        cls_drop_global(dlg_table.names[i], false);
    for (int k = i; k + 1 < dlg_table.count; ++k)
        std::memcpy(dlg_table.names[k], dlg_table.names[k + 1], DLG_NAME_SIZE);
    --dlg_table.count;
    std::memset(dlg_table.names[dlg_table.count], 0, DLG_NAME_SIZE);
}

int dlg_table_on_screen_count()
{
    int n = 0;
    for (int i = 0; i < dlg_table.count; ++i)
        if (cls_item *obj = entry_object(i); obj && dlg_object_on_screen(obj))
            ++n;
    return n;
}

void dlg_table_clear()
{
    std::memset(dlg_table.names, 0, sizeof dlg_table.names);
    dlg_table.count = 0;
}
