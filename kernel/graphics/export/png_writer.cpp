// The PNG writer.
#include "kernel/graphics/export/png_writer.h"

#include <cairo.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/utilities.h"

namespace {

// Stores v with its highest byte first whatever the machine's byte order, as PNG requires: 768
// becomes 00 00 03 00.
void png_be32(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

bool png_put(int fd, const void *data, size_t n)
{
    // An empty write succeeds without touching data, which lets png_chunk pass a null pointer for
    // IEND. A short write counts as a failure, and the message is printed here so that callers
    // need only return.
    if (n == 0 || fd_write_all(fd, data, static_cast<int>(n)) == static_cast<int>(n)) return true;
    err_print("Error writing to PNG file...\n");
    return false;
}

// One chunk: length, type, data and the CRC over type and data.
bool png_chunk(int fd, const char type[4], const uint8_t *data, size_t n)
{
    uint8_t head[8];
    png_be32(head, static_cast<uint32_t>(n));
    std::memcpy(head + 4, type, 4);
    // The sum starts at the type, past the length field, and the second call continues it over the
    // data.
    uint32_t crc = png_crc(head + 4, 4);
    if (n) crc = png_crc(data, n, crc);
    uint8_t tail[4];
    png_be32(tail, crc);
    return png_put(fd, head, 8) && png_put(fd, data, n) && png_put(fd, tail, 4);
}

// The row buffer of image row y: filter 0 and the pixels as red, green,
// blue.
void png_row(const uint32_t *pixels, int width, int stride, int y, uint8_t *row)
{
    // The stride counts bytes and may include padding after the pixels, so the row is located
    // through a byte pointer.
    const auto *px = reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(pixels) +
                                                         static_cast<size_t>(y) * static_cast<size_t>(stride));
    row[0] = 0;
    uint8_t *o = row + 1;
    for (int x = 0; x < width; ++x) {
        // Channels are taken from the 32-bit value by shifts, so byte order in memory does not
        // matter: 0x00FF8000 gives FF 80 00. The top byte is dropped.
        const uint32_t v = px[x];
        o[0] = static_cast<uint8_t>(v >> 16);
        o[1] = static_cast<uint8_t>(v >> 8);
        o[2] = static_cast<uint8_t>(v);
        o += 3;
    }
}

// Releases the deflate state on every early return. open is set only once initialisation has
// succeeded, and is cleared before the explicit deflateEnd so that the state is not ended twice.
struct png_deflate {
    z_stream z{};
    bool open = false;
    ~png_deflate()
    {
        if (open) deflateEnd(&z);
    }
};

}  // namespace

// Table-driven CRC-32, low bit first; the table is built on the first call. Entry 128, for
// example, is shifted down to 1 in seven steps, and the eighth turns it into 0xEDB88320.
uint32_t png_crc(const uint8_t *data, size_t n, uint32_t crc)
{
    static uint32_t table[256];
    static bool built = false;
    if (!built) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        built = true;
    }
    // This undoes the final inversion of an earlier call, so passing a previous result as crc
    // continues the sum as if both blocks were one.
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> png_filtered_rows(const uint32_t *pixels, int width, int height, int stride)
{
    // One filter byte and three bytes a pixel: an image 2 wide and 2 high takes 2 * 7 = 14 bytes.
    const size_t row = 3 * static_cast<size_t>(width) + 1;
    std::vector<uint8_t> out(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) png_row(pixels, width, stride, y, out.data() + row * static_cast<size_t>(y));
    return out;
}

// Returns 0 on success and 1 on failure, when part of the file may already be written. The
// descriptor is left open for the caller.
int png_write_pixels(int fd, const uint32_t *pixels, int width, int height, int stride)
{
    static const uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (!png_put(fd, signature, 8)) return 1;
    uint8_t ihdr[13];
    png_be32(ihdr, static_cast<uint32_t>(width));
    png_be32(ihdr + 4, static_cast<uint32_t>(height));
    ihdr[8] = 8;    // bit depth
    ihdr[9] = 2;    // truecolour
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    if (!png_chunk(fd, "IHDR", ihdr, sizeof ihdr)) return 1;
    std::vector<uint8_t> out, row;
    // Turns a failed allocation into a message and a return code instead of an exception.
    try {
        out.assign(PNG_IDAT_BYTES, 0);
        row.assign(3 * static_cast<size_t>(width) + 1, 0);
    } catch (...) {
        err_print("Error Allocating memory...\n");
        return 1;
    }
    // A palette of 256 black entries, as a hint for viewers of 256 colours.
    const std::vector<uint8_t> palette(768, 0);
    // PNG wants the palette between IHDR and the first IDAT.
    if (!png_chunk(fd, "PLTE", palette.data(), palette.size())) return 1;
    png_deflate d;
    if (deflateInit2(&d.z, 6, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        err_print("Compression error...\n");
        return 1;
    }
    d.open = true;
    d.z.next_out = out.data();
    d.z.avail_out = PNG_IDAT_BYTES;
    // Deflates what is in next_in; every full output buffer is one IDAT.
    auto pump = [&](int flush) -> int {
        for (;;) {
            const int zr = deflate(&d.z, flush);
            if (zr == Z_STREAM_ERROR) {
                err_print("Compression error...\n");
                return -1;
            }
            // A full buffer may hide more pending output, so it is written and deflate is called
            // again, even if the stream ended exactly at the buffer's end.
            if (d.z.avail_out == 0) {
                if (!png_chunk(fd, "IDAT", out.data(), PNG_IDAT_BYTES)) return -1;
                d.z.next_out = out.data();
                d.z.avail_out = PNG_IDAT_BYTES;
                continue;
            }
            // A row is done once its input is consumed; its compressed bytes may stay in out and
            // share an IDAT with later rows. Finishing lasts until deflate reports the stream's
            // end.
            if (flush == Z_FINISH ? zr == Z_STREAM_END : d.z.avail_in == 0) return 0;
            if (zr == Z_BUF_ERROR && flush != Z_FINISH) return 0;
        }
    };
    for (int y = 0; y < height; ++y) {
        png_row(pixels, width, stride, y, row.data());
        d.z.next_in = row.data();
        d.z.avail_in = static_cast<uInt>(row.size());
        if (pump(Z_NO_FLUSH)) return 1;
    }
    d.z.next_in = nullptr;
    d.z.avail_in = 0;
    if (pump(Z_FINISH)) return 1;
    // What the last, partly filled buffer holds; it can be 0, which gives an empty IDAT.
    const size_t left = PNG_IDAT_BYTES - d.z.avail_out;
    d.open = false;
    if (deflateEnd(&d.z) != Z_OK) {
        err_print("Compression error...\n");
        return 1;
    }
    if (!png_chunk(fd, "IDAT", out.data(), left)) return 1;
    return png_chunk(fd, "IEND", nullptr, 0) ? 0 : 1;
}

int png_export(gr_device *dev, int fd)
{
    if (!dev) return 1;
    auto *bb = static_cast<cairo_surface_t *>(scr_backbuffer(dev));
    if (!bb) return 1;
    // Left, top, right and bottom: {10, 20, 110, 70} gives an image of 100 by 50. It must lie
    // wholly inside the back buffer.
    const int32_t *r = dev->scr_draw_rect;
    const int W = r[2] - r[0], H = r[3] - r[1];
    if (W <= 0 || H <= 0 || r[0] < 0 || r[1] < 0 || r[2] > cairo_image_surface_get_width(bb) ||
        r[3] > cairo_image_surface_get_height(bb))
        return 1;
    // The drawing rectangle flattened on white (the back buffer may hold
    // a transparent background).
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return 1;
    }
    cairo_t *cr = cairo_create(img);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The negative offset brings the rectangle's top left corner to the image's origin.
    cairo_set_source_surface(cr, bb, -r[0], -r[1]);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly. The data belongs to img, so img
    // is destroyed only after the write.
    cairo_surface_flush(img);
    const int rc = png_write_pixels(fd, reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(img)), W, H,
                                    cairo_image_surface_get_stride(img));
    cairo_surface_destroy(img);
    return rc;
}
