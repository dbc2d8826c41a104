// The graph editor's Object and Graph menus, its Rename and Apply Scheme
// items and its Help items: most become command lines for the graph's
// class objects or open a dialog of the graph commands, on the active graph.
#pragma once
#include <string>

class GraphFrame;
class QWidget;
struct graph_cmd_ui;

// Runs a command of these menus; false when id is not one of them.
bool graph_editor_menu_command(GraphFrame *frame, int id);
// Its update; false when id is not one of them.
bool graph_editor_menu_update(GraphFrame *frame, int id, bool bar_control, graph_cmd_ui *ui);

// Runs the extra context-menu item of the active view that stands for the
// Object menu command id (only while editing).
void graph_run_object_menu_entry(GraphFrame *frame, int id);

// The dialog name a Graph menu command opens and its argument; false when
// id is none of them or there is no graph.
bool graph_menu_dialog(const char *graph, int id, std::string *name, std::string *arg);

// Opens a dialog by name with its argument over the frame. The tests put
// their own in place.
extern void (*graph_editor_open_dialog_fn)(const std::string &name, const std::string &arg, QWidget *owner);

// Sends a Help command to the main window's help actions.
extern void (*graph_editor_help_fn)(int main_command);
