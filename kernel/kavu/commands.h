// The commands of the Kavu system.
#pragma once

// The kavu command: one statement, or Kavu mode up to a line "end".
int kavu_command(int arg);
