// The lines of the running program, as the executor reads them.
#pragma once
#include <cstdint>

// The program interp.program_name names in interp.program_scope (among the
// visible ones when interp.private_lookup is set), or null; line_count
// receives its number of lines.
void *program_find_running(int32_t *line_count);
