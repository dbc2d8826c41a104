// What the data area registers at start-up.
#pragma once

// Its shutdown piece (the open postfiles, snapshots and streams) and the
// layout of a business calendar read back from the swap file.
void data_register();
