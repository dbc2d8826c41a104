// What the matrix language registers with the areas below it at start-up.
#pragma once

// The renumbering of its dataset views when the data commands drop a
// variable, and the natives of the Java bridge's Kavu class.
void kavu_register();
