#pragma once
// _asis save filename [, replace] and _asis use|using filename: save the
// current graph's recorded drawing as an as-is graph file, and show such a
// file again exactly as it was drawn.
#include <cstdint>
#include <vector>

struct gr_device;

// The bytes the device has recorded so far, without disturbing a list
// that is still being recorded; false when the list cannot be read.
bool asis_list_bytes(gr_device *dev, std::vector<uint8_t> *out);

// Writes the device's display list, read again from its start, with the
// end command as an as-is graph file, quietly (the window layer's Save
// shows its own boxes): 0; ASIS_WRITE_NO_LIST when the list cannot be read;
// file_out_open's code, with the errno it left in *err, when the file
// cannot be made; 699 when the disk is full (a write or the close fails),
// as for asis_save; another code when the file could not replace the
// target. A failed write leaves an old file of the
// name as it was.
constexpr int ASIS_WRITE_NO_LIST = -1;
int asis_write_list(gr_device *dev, const char *file, int *err);

int cmd_asis(int);
