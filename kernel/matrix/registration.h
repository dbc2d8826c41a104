// What the matrix area registers at start-up.
#pragma once

// The dispatcher's reset of the matrix store before every command.
void matrix_register();
