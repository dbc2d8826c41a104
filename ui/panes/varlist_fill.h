// Reading the dataset's variable list for the panes that list variables,
// in place and without copying: the variable numbers in dataset order (the
// hidden estimation-sample variable "(e)" left out), and a variable's
// texts as views into the dataset and its label store. Each text is cut to
// the width a list row keeps, so that a match on the views answers as one
// on copied rows would. The views stay valid until the dataset or the
// variable's label changes; a caller that keeps a text copies it.
#pragma once
#include <cstdint>
#include <string_view>

// The widths a list row keeps (bytes, without the terminating NUL).
constexpr int VARLIST_NAME_MAX = 128;
constexpr int VARLIST_LABEL_MAX = 320;
constexpr int VARLIST_TYPE_MAX = 31;
constexpr int VARLIST_FORMAT_MAX = 56;
constexpr int VARLIST_VALLAB_MAX = 128;

// Writes the numbers (1-based) of the dataset's variables in order, "(e)"
// left out, at most cap of them, into out; returns how many were written.
int32_t varlist_numbers(int32_t *out, int32_t cap);

// Whether any variable has a label: when none has, a label need not be
// looked up variable by variable.
bool varlist_any_label();

// A variable's texts; every view is empty for a number outside the dataset.
std::string_view varlist_name(int32_t varnum);
std::string_view varlist_label(int32_t varnum);   // one look-up in the label store
std::string_view varlist_type(int32_t varnum);
std::string_view varlist_format(int32_t varnum);
std::string_view varlist_vallab(int32_t varnum);
