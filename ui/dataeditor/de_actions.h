// The Data Editor's actions on the current cell and the selection: the
// enable tests of the Data menu and the grid's context menu, and the
// launchers that open the generate, insert-observation, replace, sort,
// destring, tostring, encode and decode dialogs prefilled with what the
// selection names, or, for keep and drop, ask and then submit the command
// through the grid. Every function looks up the open Data Editor's grid and
// does nothing (a test answers false) without a ready one.
#pragma once
#include <string>

class QWidget;
struct DataGrid;

// How a dialog opens: definition, instance (null: the definition's name),
// argument text, owner. dlg_open_by_name unless replaced.
extern int (*de_actions_open_dialog)(const char *defname, const char *instance, const char *args, QWidget *owner);

bool gui_data_editor_can_replace();
bool gui_data_editor_can_sort();
bool gui_data_editor_can_keep();
bool gui_data_editor_can_drop();
bool gui_data_editor_can_destring();
bool gui_data_editor_can_tostring();
bool gui_data_editor_can_encode();
bool gui_data_editor_can_decode();
// The document's own tests of generate (selection a cell or whole columns)
// and of insert observations (a cell or whole rows), both in edit mode.
bool gui_data_editor_can_generate();
bool gui_data_editor_can_insert_obs();

void gui_data_editor_generate(int insert);
void gui_data_editor_insert_obs(int insert);
void gui_data_editor_replace();
void gui_data_editor_sort();
void gui_data_editor_destring();
void gui_data_editor_tostring();
void gui_data_editor_encode();
void gui_data_editor_decode();
void gui_data_editor_keep_drop(int keep);

// The argument texts the launchers hand to their dialogs (empty with
// nothing to hand over; the bool false when the launcher does nothing).
std::string de_action_insobs_args(DataGrid *g, int insert);
bool de_action_replace_args(DataGrid *g, std::string *out);
bool de_action_varlist_args(DataGrid *g, bool with_bounds, std::string *out);
std::string de_action_encode_args(DataGrid *g);

// Whether the selection is a block over every shown cell while no filter
// hides observations or variables (only then is "drop _all" offered).
bool de_action_whole_grid(DataGrid *g);

// Puts the tests and launchers into the grid windows' action hooks.
void de_actions_install();
void de_actions_remove();
