// The rename command (also _rename): rename oldname newname. Parses the two
// names and calls the variable-rename worker (var_rename).
#pragma once

// Gives variable i (1-based) the new name, carrying its variable label,
// its characteristics and the time-series settings along. 0, or the code
// of the new-name check (nothing changed then).
int var_rename(int i, const char *new_name);
