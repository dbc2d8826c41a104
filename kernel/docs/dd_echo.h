// The echo of a command line in the Results, as a command (level 4) that
// restarts the page count. The closing tag of a dynamic-document code
// block is not echoed: it only ends the line in progress.
#pragma once

// 0 for the closing tag or a gated echo, else the Break flag.
int disp_command_echo(const char *line);
