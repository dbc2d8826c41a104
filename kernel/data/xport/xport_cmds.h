// The transport-file commands.
//
//   fdasave [varlist using] file [if] [in] [, replace rename
//           vallabfile(xpf|sascode|both|none)]
//   fdause file [, clear replace member(name) novallabels]
//   fdadescribe file [, member(name)]
#pragma once

int cmd_fdasave(int arg);
int cmd_fdause(int arg);
int cmd_fdadescribe(int arg);
