// The gprefs command: lists, changes and resets the graph-window settings
// and the custom graph colour schemes.
#pragma once

int cmd_gprefs(int);
