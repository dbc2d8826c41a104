// What the data commands register with the areas below them at start-up:
// discard for the settings (set maxvar) and the package layer, the
// whole-dataset observation range for the file layer, the shutdown piece (the open postfiles, snapshots and streams), and
// the layout of a business calendar read back from the swap file.
#pragma once

void data_register();
