// What the data area registers at start-up.
#pragma once

// Its shutdown piece: the open postfiles, snapshots and streams.
void data_register();
