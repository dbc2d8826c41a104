// What the expression area registers at start-up.
#pragma once

// Its start-up and shutdown pieces: the string pools; the date formats
// and the string form of a display format for the number formatter.
void expr_register();
