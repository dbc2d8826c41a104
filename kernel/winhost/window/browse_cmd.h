// The arguments of browse and edit, read by the one parser both the kernel
// command and the Data Editor use: [varlist] [if] [in] [, [no]label], from
// the interpreter's parse context into the global standard-syntax context.
#pragma once

// 0 or the parse's return code (its message printed); *show_labels is 1,
// or 0 for "nolabel".
int browse_parse_arguments(int *show_labels);
