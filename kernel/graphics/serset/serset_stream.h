// The serset stream inside graph files: signature "sersetreadwrite",
// versions 1 to 3, either byte order.
#pragma once

struct file_handle;

// Writes the current serset (version 3) through the handle; nothing with
// none current. 0, or 691 when the serset's own file could not be read.
int serset_file_write(file_handle *h);
// Finds the stream's version at the handle's position: 0 with *version set,
// or 9850, 9851, 610 after the message.
int serset_file_header(file_handle *h, int *version);
// Reads one serset stream into a new current serset; r(N), r(k), r(id).
// All or nothing: on a failure (after its message) no new serset is left
// and the serset that was current is current again.
int serset_file_read(file_handle *h);
