// Saving a PDF document to a file whole: libharu writes the document
// through a callback stream straight into a temporary file beside the
// target, with every write and the close checked (libharu's own file writer
// does not see a failing close), and the file is then renamed over the
// target. Writing as the document is made, rather than into libharu's
// memory stream and then out, keeps a large document once in memory and
// lets the save be broken off while libharu compresses its streams.
#include "kernel/docs/pdf/pdf_save.h"

#include <hpdf_doc.h>
#include <hpdf_streams.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/interp_break.h"

namespace {

// The temporary file that libharu's writes go to, through a buffer.
struct pdf_sink {
    int fd = -1;
    bool breakable = false;
    bool failed = false;   // a write failed
    bool broke = false;    // Break was pressed
    std::vector<HPDF_BYTE> pending;
};

constexpr size_t PDF_SINK_FLUSH_AT = 1 << 16;

bool pdf_sink_flush(pdf_sink *s)
{
    for (size_t done = 0; !s->failed && done < s->pending.size();) {
        const ssize_t w = ::write(s->fd, s->pending.data() + done, s->pending.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) s->failed = true;
        else done += static_cast<size_t>(w);
    }
    s->pending.clear();
    return !s->failed;
}

// libharu's write function: a status other than HPDF_OK ends the save.
// Compressing the page streams of a large drawing takes seconds, so a
// breakable save polls for Break at every write (the poll pumps at most
// once per poll interval).
HPDF_STATUS pdf_sink_write(HPDF_Stream stream, const HPDF_BYTE *ptr, HPDF_UINT size)
{
    pdf_sink *s = static_cast<pdf_sink *>(stream->attr);
    if (s->breakable && !s->broke && interp_poll_break(1)) s->broke = true;
    if (s->failed || s->broke) return HPDF_FILE_IO_ERROR;
    s->pending.insert(s->pending.end(), ptr, ptr + size);
    if (s->pending.size() >= PDF_SINK_FLUSH_AT && !pdf_sink_flush(s)) return HPDF_FILE_IO_ERROR;
    return HPDF_OK;
}

}  // namespace

int pdf_save_whole(HPDF_Doc doc, const std::string &path, bool breakable)
{
    // A folder of that name cannot be replaced by the document, nor is a
    // FIFO or a device, whose node the rename would swap.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return 2;
    std::string temp;
    pdf_sink sink;
    sink.breakable = breakable;
    sink.fd = file_temp_beside(path.c_str(), &temp);
    if (sink.fd < 0) return 2;
    // HPDF_SaveToStream writes into the document's own stream, which it
    // makes a memory stream only when the document has none: the callback
    // stream put there for the save receives the bytes as they are made.
    bool ok = false;
    if (HPDF_Stream stream = HPDF_CallbackWriter_New(doc->mmgr, pdf_sink_write, &sink)) {
        HPDF_Stream kept = doc->stream;
        doc->stream = stream;
        ok = HPDF_SaveToStream(doc) == HPDF_OK && !sink.failed && !sink.broke && pdf_sink_flush(&sink);
        doc->stream = kept;
        HPDF_Stream_Free(stream);
    }
    if (::close(sink.fd) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        HPDF_ResetError(doc);
        return sink.broke ? 3 : 1;
    }
    return file_rename_over(temp, path.c_str()) == 0 ? 0 : 1;
}
