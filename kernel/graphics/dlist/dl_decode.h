#pragma once
// The decoder of the display-list stream: reads the operands of one
// command into a device's pending command and executes it.
#include <cstdint>

struct gr_device;
struct dl_buffer;

constexpr int GR_READ_END = 1;          // the device entry answered true
constexpr int GR_READ_BAD_FORMAT = 6000;
constexpr int GR_READ_OLD = 6001;
constexpr int GR_READ_UPDATED = 6002;
constexpr int GR_READ_NEWER = 6003;
constexpr int GR_READ_FAILED = 691;

// op has already been read from in (-1 at the end of data). 0 keep going,
// or one of the codes above. A dash index above 19 or a text longer than
// its slot is a read failure; nothing is written past a slot.
int gr_decode_op(gr_device *dev, dl_buffer *in, int op);
// Prints the message of a read result (file may be null) and returns the
// command's return code: 0 for 0 and 1, 610 for the format results, else
// 692.
int gph_read_error(int result, const char *file);
