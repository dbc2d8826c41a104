// What the matrix language registers with the areas below it at start-up:
// the renumbering of its dataset views when the data commands drop a
// variable, its memory for debug, its part of discard, the natives of the
// Java bridge's Kavu class, its statement level for the PDF documents, and
// its error word for a Break inside a random-variate fill.
#pragma once

void kavu_register();
