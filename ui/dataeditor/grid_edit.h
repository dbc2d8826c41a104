// Edits in the grid become command lines: a value typed into a cell is
// turned into generate, replace, set obs and tostring lines that go into
// the keyboard ring with a carriage return, so that the kernel echoes,
// records and runs them like typed lines. The grid itself never writes a
// typed value into the dataset.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DataGrid;

// The typed text read as a value: numeric (a literal, a missing value, or
// empty) with its value, or text, whose double quotes are then removed.
bool dataed_parse_value(std::string *text, double *value);
// The commands for a text typed into the current cell, in order; empty
// when the edit makes none (browse mode, an unchanged value, a mismatch, a
// refusal). *mismatch is set for a text typed into a numeric variable that
// holds numbers, *refused for a text that no string literal of the line
// holds (cmd_quote_text).
std::vector<std::string> dataed_edit_commands(DataGrid *g, const char *text, bool *mismatch, bool *refused);
// Builds and submits the commands; true when commands were submitted.
bool dataed_commit(DataGrid *g, const char *text);
void dataed_enter(DataGrid *g, const char *text);
// Whether the cell being edited holds a typed text that differs from the
// cell's own: a change not yet entered.
bool dataed_typed_change(DataGrid *g);
// A typed change not yet entered, settled before anything moves the
// cursor off its cell or changes the data or the columns under it: the
// frame asks, and Yes (or the "do not ask again" answer) applies the
// change, any other answer drops it; without a frame to ask the change is
// applied. False only while that question is up (a second way of moving
// that its loop let through waits for the answer); true at once when
// nothing is pending.
bool dataed_settle_edit(DataGrid *g);
void dataed_set_editing(DataGrid *g, int on);
bool dataed_cur_locked(DataGrid *g);
void dataed_read_editor(DataGrid *g);
// The k-th free default name ("var" and a number) counting from the
// dataset's variable count.
std::string dataed_default_var_name(int k);
// The variable name of grid column c, or the default name for a column
// beyond the last one.
std::string dataed_col_var_name(DataGrid *g, int64_t c);
// Adds one variable of the type under the next default name, every
// observation missing; false when the name check or the addition fails.
bool dataed_new_missing_var(uint16_t type);
