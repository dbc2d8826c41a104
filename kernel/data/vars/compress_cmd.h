// The commands compress (each variable to the smallest storage type that
// holds its values; strL values coalesced) and _recast (one variable to a
// named type). Both change types through var_recast (var_recast.h).
#pragma once

int cmd_compress(int);
int cmd_recast(int);
