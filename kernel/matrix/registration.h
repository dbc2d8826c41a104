// What the matrix area registers at start-up.
#pragma once

// The dispatcher's reset of the matrix store before every command, and the
// plug-ins' slots of global matrices.
void matrix_register();
