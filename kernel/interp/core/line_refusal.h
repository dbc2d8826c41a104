// A typed or piped line that was refused whole (longer than the line
// buffer): the line reader hands the executor an empty line and the code
// it was refused with, and the executor reports that code as the line's
// result instead of running anything.
#pragma once

// Marks the line just read as refused with rc (1004 for a line too long).
void line_refuse(int rc);
// The refusal of the line just read, or 0; the reader clears it whenever it
// starts on a new line.
int line_refusal();
// Takes the refusal of the line just read (0 when it was not refused).
int line_refusal_take();
