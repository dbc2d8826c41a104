// The serset transfers of the file command, which belong to the legacy
// graph engine's serset store. That store is not in this build: no serset
// is ever current, so the writer writes nothing, and the reader refuses a
// file as one that holds no serset it can read.
#pragma once

struct file_handle;

// Writes the current serset through the handle; with none current nothing
// is written. 0.
int serset_file_write(file_handle *h);
// Reads one serset from the handle; "serset file invalid" and 610 here.
int serset_file_read(file_handle *h);
