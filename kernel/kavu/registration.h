// What the matrix language registers with the areas below it at start-up.
#pragma once

// The renumbering of its dataset views when the data commands drop a
// variable, its memory for debug, the natives of the Java bridge's Kavu
// class, and its statement level for the PDF documents.
void kavu_register();
