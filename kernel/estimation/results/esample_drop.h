// Moving the e(sample) variable "(e)" out of the way of the ordinary
// variables, before a save or when the matrix language hands over the
// dataset's variables.
#pragma once

// Moves "(e)" behind every other variable; the number of ordinary variables.
int esample_var_drop();
