// What the language registers with the layers below it at start-up.
#pragma once

// The renderer's sources of help aliases and c() values.
void interp_register();
