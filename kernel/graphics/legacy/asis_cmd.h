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

int cmd_asis(int);
