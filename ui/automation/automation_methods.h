// The routines behind the automation object's methods, by topic, and the
// rules they share. Each routine has the shape auto_method_fn: the
// arguments as the bus delivered them, the result code, the value in *out.
#pragma once
#include <cstdint>
#include <string>

#include <QString>
#include <QVariant>

// ---- commands, macros, scalars, stored results (automation_commands.cpp)

// Commands longer than this, in UTF-16 code units after stripping, are
// refused with 1004; their UTF-8 form is cut after as many bytes.
constexpr int AUTO_COMMAND_MAX = 8192;
// The codes the command methods give themselves.
constexpr int AUTO_RC_TOO_LONG = 1004;
constexpr int AUTO_RC_REFUSED = 10001;

// A word abbreviates full with at least the minimum: it begins with
// minimum and full begins with it (case-sensitive).
bool auto_abbreviates(const std::string &word, const char *full, const char *minimum);
// The stripped command text begins a program definition ("program define
// NAME" and its abbreviations down to "pro" and "de"; blanks alone
// separate the words).
bool auto_is_program_define(const std::string &text);
// The first word of the stripped command text abbreviates "input" (at
// least "inp").
bool auto_is_input(const std::string &text);

int am_do_command(const QVariantList &args, QVariant *out);
int am_do_command_async(const QVariantList &args, QVariant *out);
int am_macro_value(const QVariantList &args, QVariant *out);
int am_scalar_type(const QVariantList &args, QVariant *out);
int am_scalar_numeric(const QVariantList &args, QVariant *out);
int am_scalar_string(const QVariantList &args, QVariant *out);
int am_scalar_byte_array(const QVariantList &args, QVariant *out);
int am_kr_return_type(const QVariantList &args, QVariant *out);
int am_kr_return_numeric(const QVariantList &args, QVariant *out);
int am_kr_return_string(const QVariantList &args, QVariant *out);

// ---- matrices, variables, value labels (automation_tables.cpp) ----------

// The variables a client sees: the current dataset's in dataset order
// without the hidden estimation-sample variable "(e)", numbered from 1.
// Every method that names a variable by index, or lists them all, counts
// them so; one map serves one method call (the dataset does not change
// inside it).
struct auto_var_map {
    int64_t count = 0;   // the client's variables
    int hidden = 0;      // the dataset's number of "(e)", 0 when there is none
    // The dataset's number of the client's variable v (1..count).
    int store(int64_t v) const { return (int)(hidden > 0 && v >= hidden ? v + 1 : v); }
    bool has(int64_t v) const { return v >= 1 && v <= count; }
};
auto_var_map auto_var_map_now();

// The variable lookup by name: the client's 1-based index of the
// variable whose name equals the stripped text byte for byte, -111 when
// none has it, -198 when the text is not a valid name (so also for "(e)").
int auto_variable_lookup(const QString &name);
// The storage-type code that VariableType gives for a storage type (the
// width of str1..str244, 244 for longer strings and strL, 255..251 for
// double, float, long, int and byte and their legacy codes, else 0).
int auto_type_code(uint16_t storage);

int am_matrix_data(const QVariantList &args, QVariant *out);
int am_matrix_data_variants(const QVariantList &args, QVariant *out);
int am_matrix_row_names(const QVariantList &args, QVariant *out);
int am_matrix_col_names(const QVariantList &args, QVariant *out);
int am_matrix_row_names_variants(const QVariantList &args, QVariant *out);
int am_matrix_col_names_variants(const QVariantList &args, QVariant *out);
int am_matrix_row_dim(const QVariantList &args, QVariant *out);
int am_matrix_col_dim(const QVariantList &args, QVariant *out);
int am_kr_variable_index(const QVariantList &args, QVariant *out);
int am_variable_label(const QVariantList &args, QVariant *out);
int am_variable_label_array(const QVariantList &args, QVariant *out);
int am_variable_label_variants(const QVariantList &args, QVariant *out);
int am_kr_variable_name(const QVariantList &args, QVariant *out);
int am_variable_name_array(const QVariantList &args, QVariant *out);
int am_variable_name_variants(const QVariantList &args, QVariant *out);
int am_variable_type(const QVariantList &args, QVariant *out);
int am_variable_type_array(const QVariantList &args, QVariant *out);
int am_variable_type_variants(const QVariantList &args, QVariant *out);
int am_variable_val_label(const QVariantList &args, QVariant *out);
int am_variable_val_label_array(const QVariantList &args, QVariant *out);
int am_variable_val_label_variants(const QVariantList &args, QVariant *out);
int am_val_label_count(const QVariantList &args, QVariant *out);
int am_val_label_for_value(const QVariantList &args, QVariant *out);
int am_val_label_label_array(const QVariantList &args, QVariant *out);
int am_val_label_label_variants(const QVariantList &args, QVariant *out);
int am_val_label_value_array(const QVariantList &args, QVariant *out);
int am_val_label_value_variants(const QVariantList &args, QVariant *out);

// ---- dataset values (automation_data.cpp) --------------------------------

// Observation numbers passed as doubles: rounded to the nearest whole
// number, halves upward; false when the result lies beyond ±(2^40 - 1)
// (or the number is not finite).
bool auto_round_obs(double x, int64_t *out);

// One variable (the client's index) over observations first..last (1-based, both
// included) as the reply's value: doubles (QList<double>) or texts
// (QStringList), or, with variants, each element wrapped (QVariantList).
int auto_variable_data(int64_t var, int64_t first, int64_t last, bool variants, QVariant *out);
// Variables first_var..last_var over the observations: one element per
// variable, each its auto_variable_data value.
int auto_variables_data(int64_t first_var, int64_t last_var, int64_t first, int64_t last, bool variants,
                        QVariant *out);

int am_variable_data(const QVariantList &args, QVariant *out);
int am_variable_data_variants(const QVariantList &args, QVariant *out);
int am_variable_data_from_name(const QVariantList &args, QVariant *out);
int am_variable_data_from_name_variants(const QVariantList &args, QVariant *out);
int am_variables_data(const QVariantList &args, QVariant *out);
int am_variables_data_variants(const QVariantList &args, QVariant *out);
int am_variables_all_data(const QVariantList &args, QVariant *out);
int am_variables_all_data_variants(const QVariantList &args, QVariant *out);
int am_variable_data_strl_from_name(const QVariantList &args, QVariant *out);
int am_variable_data_strl(const QVariantList &args, QVariant *out);
int am_variable_is_strl_from_name(const QVariantList &args, QVariant *out);
int am_variable_is_strl(const QVariantList &args, QVariant *out);
int am_var_data_big_obs(const QVariantList &args, QVariant *out);
int am_var_data_big_obs_variants(const QVariantList &args, QVariant *out);
int am_var_data_big_obs_from_name(const QVariantList &args, QVariant *out);
int am_var_data_big_obs_from_name_variants(const QVariantList &args, QVariant *out);
int am_vars_data_big_obs(const QVariantList &args, QVariant *out);
int am_vars_data_big_obs_variants(const QVariantList &args, QVariant *out);
int am_vars_all_data_big_obs(const QVariantList &args, QVariant *out);
int am_vars_all_data_big_obs_variants(const QVariantList &args, QVariant *out);
int am_var_data_big_obs_strl(const QVariantList &args, QVariant *out);
int am_var_data_big_obs_strl_from_name(const QVariantList &args, QVariant *out);

// ---- the Util methods (automation_util.cpp; the event one is the
// server's, automation_server.cpp) --------------------------------------

// The kernel is free: no unread byte in the keyboard ring, no line being
// executed, no command of the main loop running (main thread).
bool auto_kernel_free();

int am_util_is_free(const QVariantList &args, QVariant *out);
int am_util_is_free_event(const QVariantList &args, QVariant *out);
int am_util_is_missing(const QVariantList &args, QVariant *out);
int am_util_get_missing(const QVariantList &args, QVariant *out);
int am_util_set_break(const QVariantList &args, QVariant *out);
int am_util_show(const QVariantList &args, QVariant *out);
int am_util_error_code(const QVariantList &args, QVariant *out);
int am_util_authenticate(const QVariantList &args, QVariant *out);
