// The TIFF writer: the image of a kept graph (the off-screen image its
// drawing was rendered into) written as an uncompressed big-endian
// baseline RGB TIFF, optionally stretched to a requested pixel size.
#pragma once

struct gr_device;

// 0 on success, 1 on failure (after its message for a failed write, seek
// or allocation; without one when the graph has no image). A negative
// width or height takes the size of the device's drawing rectangle.
// The terminal host has no message boxes: with msgbox on the messages go
// to the Results window as well.
int tiff_export(gr_device *dev, int fd, bool msgbox, int width, int height);

// Rows per strip for an image of that size.
int tiff_rows_per_strip(int width, int height);
