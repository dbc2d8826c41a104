// What the language registers with the layers below it at start-up: the
// renderer's sources of help aliases and c() values; the settings' pieces of
// start-up and shutdown; the dispatcher's resets, the syntax parse, the di_g
// setting and brace blocks; the executor's macro expansion and its drop of a
// command's temporary variables.
#pragma once

void interp_register();
