// The SEM Builder's menu commands: File, Edit, Object, View and Help, the
// Estimation and Settings menus and the group box. Each command takes the
// frame's active canvas and then sends a signal to the model objects, asks
// the kernel to print or copy the diagram, opens a dialog by name through
// the dialog runtime, shows help, or changes a display setting of the
// canvas and repaints. The update handlers enable, check and retitle the
// commands from the active canvas.
#pragma once
#include <QString>

#include <string>

class QAction;
class QMenu;
class QUrl;
class QWidget;
class SemBuilderFrame;
struct gr_device;

// What the commands hand to the rest of the program; the defaults open the
// dialog (dlg_open_by_name), show a help topic of the Viewer by its command
// number (viewer_special_topic), open an address on the desktop
// (QDesktopServices), print and copy the diagram. Tests put recorders here.
struct sem_menu_hooks_t {
    int (*open_dialog)(const char *name, const char *instance, bool flag, const char *args, QWidget *owner);
    bool (*help_topic)(int id);
    bool (*open_url)(const QUrl &url);
    void (*print)(gr_device *dev);
    void (*copy)(gr_device *dev);
};
extern sem_menu_hooks_t sem_menu_hooks;

// Runs the command; false when it is none of the menus' commands.
bool sem_menu_command(SemBuilderFrame *frame, int id);
// The command's update handler (enabled, checked, text, tooltip); false
// when the command has none here.
bool sem_menu_update(SemBuilderFrame *frame, int id, QAction *action);

// Queues "sembuilder" with the path for the kernel (as typed, so that it
// is echoed and reviewed), the path quoted by the path helper; false for a
// path no command can carry whole, which is not queued.
bool sem_queue_sembuilder(const std::string &path);
// Fills the File menu's pop-up of recent diagrams (commands 8300 onward).
void sem_recent_menu_fill(QMenu *menu);

// The Estimation and Settings menus and the group box (33256): the same
// pair for their commands.
bool sem_estimation_command(SemBuilderFrame *frame, int id);
bool sem_estimation_update(SemBuilderFrame *frame, int id, QAction *action);
// The group box is enabled while the active canvas's model has groups.
void sem_group_box_update(SemBuilderFrame *frame);

// The Undo (Redo) text for an undo label: the "menu" text of EDIT_UNDO
// (EDIT_REDO), followed by " - label" when the label is not empty.
QString sem_undo_text(bool redo, const char *label);
// The Select All list: " n" for objects 0 to count - 1 while the text stays
// shorter than limit; how many numbers it holds.
int sem_select_all_count(int count, long long limit);
