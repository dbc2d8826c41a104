// What the matrix language registers with the areas below it at start-up.
#pragma once

// The renumbering of its dataset views when the data commands drop a
// variable.
void kavu_register();
