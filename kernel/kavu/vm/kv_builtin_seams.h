// The dispatch table of Kavu built-ins by id. An id whose built-in this
// build lacks answers error 3996
// ("built-in unallocated"). Ids that belong to no name lead to the handlers
// of unassigned opcodes (3997) and of unallocated functions (3995).
#pragma once
#include <cstdint>

using kv_builtin_handler = void (*)(int32_t n, int32_t id);

// The handler of an id (every id from 0 to the table's largest has one).
kv_builtin_handler kv_builtin_for(int32_t id);
