// What the matrix language registers with the areas below it at start-up:
// the renumbering of its dataset views when the dataset store drops
// variables, its memory for debug, its part of discard, the checks of set
// maxvar (a running statement, objects still held), the natives of the Java
// bridge's Kavu class, its statement level for the PDF documents, and its
// error word for a Break inside a random-variate fill.
#pragma once

void kavu_register();
