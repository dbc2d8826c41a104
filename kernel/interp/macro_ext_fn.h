// Extended macro functions: "local x : function ..." and "`:function ...'".
#pragma once

// Empties out (M bytes), reads the function word from the global parse
// context and runs the function; 0, or the code after its message.
int mac_ext_fn(char *out);
