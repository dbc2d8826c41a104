// The families of Kavu built-in handlers, each a table of (name, handler)
// rows ending with a row whose name is null. kv_builtin_families lists them
// (ending with null); the dispatch table is filled from it on first use.
#pragma once
#include "kernel/kavu/vm/kv_builtins.h"

// Machine and call conventions: opcount().
extern const KavuBuiltinImpl kbi_family_machine[];
// Matrix utilities: constructors and reshaping; sums and extremes; truth
// and missing tests; in-place edits; value queries.
extern const KavuBuiltinImpl kbi_family_construct[];
extern const KavuBuiltinImpl kbi_family_sums[];
extern const KavuBuiltinImpl kbi_family_truth[];
extern const KavuBuiltinImpl kbi_family_edit[];
extern const KavuBuiltinImpl kbi_family_queries[];
// Selection and ordering; symmetry, epsilon and minindex; banded storage;
// vec and pattern matrices.
extern const KavuBuiltinImpl kbi_family_select[];
extern const KavuBuiltinImpl kbi_family_symmetry[];
extern const KavuBuiltinImpl kbi_family_banded[];
extern const KavuBuiltinImpl kbi_family_vec[];

// Run-time queries, Break and more control, exit and errors, binary
// buffers, directories, matrix keys, timers.
extern const KavuBuiltinImpl kbi_family_runtime[];
extern const KavuBuiltinImpl kbi_family_control[];
extern const KavuBuiltinImpl kbi_family_buffers[];
extern const KavuBuiltinImpl kbi_family_dirs[];
extern const KavuBuiltinImpl kbi_family_keys[];
extern const KavuBuiltinImpl kbi_family_timers[];
// Spreadsheet workbooks: workbook handles, sheets, formats and fonts;
// cell and column writers and readers.
extern const KavuBuiltinImpl kbi_family_xlbook[];
extern const KavuBuiltinImpl kbi_family_xlcells[];
// Sheet layout; column letters and cell labels.
extern const KavuBuiltinImpl kbi_family_xlsheet[];
// Format and font setters, cell formats.
extern const KavuBuiltinImpl kbi_family_xlfmt[];
// Typed and forced column reads.
extern const KavuBuiltinImpl kbi_family_xlread[];

extern const KavuBuiltinImpl *const kv_builtin_families[];
