// The TIFF writer.
#include "kernel/graphics/export/tiff_writer.h"

#include <cairo.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/utilities.h"

namespace {

// Writes a graph's image as a TIFF in one pass over the file, with a single step back at the end.
// The image is first scaled into a cairo surface, then go out the header with an empty directory
// offset, the RGB strips, and the directory with its tables. Only then is the directory's position
// known, and it is patched into the header. The byte helpers put the high byte first, as the "MM"
// mark requires, whatever the host's byte order.
void tiff_be16(std::vector<uint8_t> *b, uint32_t v)
{
    b->push_back(static_cast<uint8_t>(v >> 8));
    b->push_back(static_cast<uint8_t>(v));
}
void tiff_be32(std::vector<uint8_t> *b, uint32_t v)
{
    tiff_be16(b, v >> 16);
    tiff_be16(b, v & 0xffff);
}

// One IFD entry. A single SHORT value is left-justified in the value field.
void tiff_entry(std::vector<uint8_t> *b, int tag, int type, uint32_t count, uint32_t value)
{
    // An entry takes 12 bytes: tag 2, type 2, count 4, value 4. The directory offsets in
    // tiff_export rely on this size. A single SHORT of 8 ends as the bytes 0 8 0 0.
    tiff_be16(b, static_cast<uint32_t>(tag));
    tiff_be16(b, static_cast<uint32_t>(type));
    tiff_be32(b, count);
    if (type == 3 && count == 1) {
        tiff_be16(b, value);
        tiff_be16(b, 0);
    } else {
        tiff_be32(b, value);
    }
}

bool tiff_write(int fd, const void *data, size_t n)
{
    // A short write is a failure too. The length passes through int, so one call must stay below 2
    // GiB.
    if (fd_write_all(fd, data, static_cast<int>(n)) == static_cast<int>(n)) return true;
    err_print("Error writing to tif file...\n");
    return false;
}

// The graph's image at the target size, flattened on white.
cairo_surface_t *tiff_capture(gr_device *dev, int width, int height)
{
    auto *bb = static_cast<cairo_surface_t *>(scr_backbuffer(dev));
    if (!bb) return nullptr;
    // The rectangle is left, top, right, bottom; the differences are the source size and must be
    // positive, as they are divisors below.
    const int32_t *r = dev->scr_draw_rect;
    const int W = r[2] - r[0], H = r[3] - r[1];
    if (W <= 0 || H <= 0 || width <= 0 || height <= 0) return nullptr;
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // cairo reports a failed creation through the status of a surface object, not a null pointer,
    // and that object still has to be destroyed.
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return nullptr;
    }
    cairo_t *cr = cairo_create(img);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, static_cast<double>(width) / W, static_cast<double>(height) / H);
    // The shift is in source pixels because the scale is already set: it brings the rectangle's
    // corner to the origin, and the scale then stretches it to the target.
    cairo_set_source_surface(cr, bb, -r[0], -r[1]);
    // The filter belongs to the current source pattern, so it can be set only after the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Pending drawing must be completed before the caller reads the pixels directly.
    cairo_surface_flush(img);
    return img;
}

}  // namespace

int tiff_rows_per_strip(int width, int height)
{
    // Aims at about 48,000 bytes a strip, then adds 30 rows at a time while the height gives more
    // than 184 strips. For 800 x 5000 it starts at 48000 / 2400 = 20 rows, 250 strips, and ends at
    // 50 rows, 100 strips. The width must be positive; tiff_export ensures this by capturing
    // first.
    int64_t rows = 48000 / (3 * static_cast<int64_t>(width));
    if (rows < 1) rows = 1;
    while (height / rows > 184) rows += 30;
    // A small image is still cut up: 100 x 100 would fit into 160 rows, so it gets 33, which makes
    // strips of 33, 33, 33 and 1.
    if (rows >= height) rows = height / 3 > 0 ? height / 3 : 1;
    return static_cast<int>(rows);
}

int tiff_export(gr_device *dev, int fd, bool msgbox, int width, int height)
{
    (void)msgbox;
    if (!dev) return 1;
    // One negative size replaces both, so a width given alone is not kept.
    if (width < 0 || height < 0) {
        width = dev->scr_draw_rect[2] - dev->scr_draw_rect[0];
        height = dev->scr_draw_rect[3] - dev->scr_draw_rect[1];
    }
    cairo_surface_t *img = tiff_capture(dev, width, height);
    if (!img) return 1;
    // Frees the surface on each of the returns below.
    struct img_guard {
        cairo_surface_t *s;
        ~img_guard() { cairo_surface_destroy(s); }
    } guard{img};
    const int stride = cairo_image_surface_get_stride(img);
    const uint8_t *pixels = cairo_image_surface_get_data(img);

    const std::vector<uint8_t> head = {'M', 'M', 0, 42, 0, 0, 0, 0};
    if (!tiff_write(fd, head.data(), head.size())) return 1;
    const int rows = tiff_rows_per_strip(width, height);
    std::vector<uint32_t> counts;
    std::vector<uint8_t> strip;
    try {
        strip.reserve(static_cast<size_t>(rows) * 3 * static_cast<size_t>(width));
    } catch (...) {
        err_print("Error Allocating memory...\n");
        return 1;
    }
    for (int y0 = 0; y0 < height; y0 += rows) {
        strip.clear();
        const int y1 = y0 + rows < height ? y0 + rows : height;
        for (int y = y0; y < y1; ++y) {
            // Rows are found by stride, since cairo may pad them. An RGB24 pixel is a 32-bit word
            // in host order with red in bits 16 to 23, so shifts give the same bytes on any host.
            const auto *row = reinterpret_cast<const uint32_t *>(pixels + static_cast<size_t>(y) * stride);
            for (int x = 0; x < width; ++x) {
                strip.push_back(static_cast<uint8_t>(row[x] >> 16));
                strip.push_back(static_cast<uint8_t>(row[x] >> 8));
                strip.push_back(static_cast<uint8_t>(row[x]));
            }
        }
        if (!tiff_write(fd, strip.data(), strip.size())) return 1;
        counts.push_back(static_cast<uint32_t>(strip.size()));
    }
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    // TIFF offsets have 32 bits, so the directory cannot start beyond 4 GiB.
    if (at < 0 || at > static_cast<off_t>(UINT32_MAX)) {
        err_print("Error seeking to tif file...\n");
        return 1;
    }
    const uint32_t a = static_cast<uint32_t>(at), n = static_cast<uint32_t>(counts.size());
    std::vector<uint8_t> ifd;
    // The directory takes 2 + 14 * 12 + 4 = 174 bytes, and three 6-byte arrays follow at a + 174,
    // a + 180 and a + 186. The strip tables start at a + 192. One more entry moves all of this by
    // 12, so this count and the constants 180, 186 and 192 must change together. Entries must stay
    // in ascending tag order.
    tiff_be16(&ifd, 14);
    // Sizes from 65,536 up do not fit a SHORT.
    const int wtype = width >= 65536 ? 4 : 3, htype = height >= 65536 ? 4 : 3;
    tiff_entry(&ifd, 256, wtype, 1, static_cast<uint32_t>(width));
    tiff_entry(&ifd, 257, htype, 1, static_cast<uint32_t>(height));
    tiff_entry(&ifd, 258, 3, 1, 8);
    tiff_entry(&ifd, 259, 3, 1, 1);
    tiff_entry(&ifd, 262, 3, 1, 2);
    // A single strip's offset and byte count fit the entries themselves.
    tiff_entry(&ifd, 273, 4, n, n == 1 ? 8 : a + 192);
    tiff_entry(&ifd, 274, 3, 1, 1);
    tiff_entry(&ifd, 277, 3, 1, 3);
    tiff_entry(&ifd, 278, 3, 1, static_cast<uint32_t>(rows));
    // With one strip, an image one row high, the value is held here, yet both tables are still
    // written below, so the offset a + 192 + 8 * n stays right. With 30 strips the counts begin at
    // a + 312.
    tiff_entry(&ifd, 279, 4, n, n == 1 ? counts[0] : a + 192 + 4 * n);
    tiff_entry(&ifd, 280, 3, 3, a + 180);
    tiff_entry(&ifd, 281, 3, 3, a + 186);
    tiff_entry(&ifd, 284, 3, 1, 1);
    tiff_entry(&ifd, 320, 3, 768, a + 192 + 8 * n);
    tiff_be32(&ifd, 0);
    for (int i = 0; i < 3; ++i) tiff_be16(&ifd, 24);
    for (int i = 0; i < 3; ++i) tiff_be16(&ifd, 0);
    for (int i = 0; i < 3; ++i) tiff_be16(&ifd, 255);
    // The first strip follows the 8-byte header, and each later one starts where the one before it
    // ends.
    uint32_t off = 8;
    for (uint32_t c : counts) {
        tiff_be32(&ifd, off);
        off += c;
    }
    for (uint32_t c : counts) tiff_be32(&ifd, c);
    ifd.resize(ifd.size() + 768 * 2, 0);
    if (!tiff_write(fd, ifd.data(), ifd.size())) return 1;
    uint8_t where[4] = {static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 8),
                        static_cast<uint8_t>(a)};
    // The end is remembered so that the descriptor is left there after the patch at byte 4.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end < 0 || ::lseek(fd, 4, SEEK_SET) != 4) {
        err_print("Error seeking to tif file...\n");
        return 1;
    }
    if (!tiff_write(fd, where, 4)) return 1;
    if (::lseek(fd, end, SEEK_SET) != end) {
        err_print("Error seeking to tif file...\n");
        return 1;
    }
    return 0;
}
