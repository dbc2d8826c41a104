// The PNG writer: the image of a kept graph (the back buffer its drawing
// was rendered into) written as an 8-bit RGB PNG, its rows filtered with
// filter 0 and deflated with zlib into IDAT chunks of 32,000 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct gr_device;

constexpr int PNG_IDAT_BYTES = 32000;

// 0 on success, 1 on failure (after "Error writing to PNG file...",
// "Error Allocating memory..." or "Compression error..."; without a
// message when the graph has no image).
int png_export(gr_device *dev, int fd);

// The writer's core over rows of 0x00RRGGBB pixels (top row first, stride
// in bytes): the whole file written to fd. Used by png_export.
int png_write_pixels(int fd, const uint32_t *pixels, int width, int height, int stride);

// The filtered rows of an image as png_write_pixels deflates them (the
// filter byte 0, then red, green, blue of each pixel), for comparisons.
std::vector<uint8_t> png_filtered_rows(const uint32_t *pixels, int width, int height, int stride);

// The CRC-32 of PNG chunks over type and data.
uint32_t png_crc(const uint8_t *data, size_t n, uint32_t crc = 0);
