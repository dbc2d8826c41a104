// The PNG check: the file is decoded through libpng with its error
// callback jumping back here, so a cut file, an impossible header or
// missing image data come back as false instead of an abort.
#include "kernel/docs/image/image_check.h"

#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fs.h"

namespace {

// The bytes in memory (file null) or a file being read.
struct png_source {
    const unsigned char *bytes;
    size_t n, pos;
    FILE *file;
    char why[200];
};

void on_png_error(png_structp png, png_const_charp msg)
{
    auto *src = static_cast<png_source *>(png_get_error_ptr(png));
    if (src) std::snprintf(src->why, sizeof src->why, "%s", msg ? msg : "");
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_read(png_structp png, png_bytep out, png_size_t len)
{
    auto *src = static_cast<png_source *>(png_get_io_ptr(png));
    if (src->file) {
        if (std::fread(out, 1, len, src->file) != len) png_error(png, "the file ends inside the image");
        return;
    }
    if (len > src->n - src->pos) png_error(png, "the file ends inside the image");
    std::memcpy(out, src->bytes + src->pos, len);
    src->pos += len;
}

// The decoding, apart from the set-up so that no object with a destructor
// lives across the jump.
bool decode(png_structp png, png_infop info, png_source *src, png_bytep volatile *row)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, src, on_png_read);
    png_read_info(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowbytes = png_get_rowbytes(png, info);
    if (rowbytes == 0 || height == 0) png_error(png, "the image has no rows");
    *row = static_cast<png_bytep>(std::malloc(rowbytes));
    if (!*row) png_error(png, "insufficient memory");
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, *row, nullptr);
    return true;
}

}  // namespace

namespace {

bool reads_whole(png_source *src, std::string *why)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, src, on_png_error, on_png_warning);
    if (!png) {
        if (why) *why = "insufficient memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_bytep volatile row = nullptr;
    const bool ok = info && decode(png, info, src, &row);
    std::free(row);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok && why) *why = src->why[0] ? src->why : "insufficient memory";
    return ok;
}

}  // namespace

bool img_png_reads_whole(const unsigned char *bytes, size_t n, std::string *why)
{
    png_source src{bytes, n, 0, nullptr, {0}};
    return reads_whole(&src, why);
}

bool img_png_file_reads_whole(const std::string &path, std::string *why)
{
    // Opened without waiting: a FIFO, a device or a folder is no picture.
    const int fd = plat_open_regular(path.c_str());
    FILE *f = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (fd >= 0 && !f) ::close(fd);
    if (!f) {
        if (why) *why = fd == -2 ? "the file is not a regular file" : "the file cannot be opened";
        return false;
    }
    png_source src{nullptr, 0, 0, f, {0}};
    const bool ok = reads_whole(&src, why);
    std::fclose(f);
    return ok;
}

bool img_is_png_name(const std::string &path)
{
    if (path.size() < 4) return false;
    const char *e = path.c_str() + path.size() - 4;
    return e[0] == '.' && (e[1] | 0x20) == 'p' && (e[2] | 0x20) == 'n' && (e[3] | 0x20) == 'g';
}
