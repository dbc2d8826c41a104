/*
 * Loads a workbook for the import dialog and lists its sheets. A load first checks that the name
 * opens as a regular file, then tries the binary reader, and goes on to the XML reader only if the
 * failure was not about memory and the size is allowed. The caller owns the loaded book, and the
 * sheet entries are made from it with inclusive, zero-based bounds that become one-based cell
 * references in the item text.
 */
#include "kernel/docs/xl/xlb_import_book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/docs/xl/xlb_import_cmd.h"
#include "kernel/docs/xl/xlb_layer.h"
#include "platform/fs.h"

namespace {

// The kit's own message, and the one its memory refusal carries.
bool is_out_of_memory(const std::string &m)
{
    return m.find("Memory Allocation Failure") != std::string::npos || m.find(XL_NO_MEMORY) != std::string::npos;
}

// The size of a readable regular file; -1 for any other name (a FIFO is
// not waited for).
int64_t readable_size(const std::string &name)
{
    const int fd = plat_open_regular(name.c_str());
    if (fd < 0)
        return -1;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    return ok ? int64_t(st.st_size) : -1;
}

}  // namespace

// An empty file counts as readable, since its size 0 is not negative; its failure is then reported
// by the readers.
bool xlb_import_readable(const std::string &name) { return readable_size(name) >= 0; }

int xlb_import_load(const std::string &name, bool large_ok, std::unique_ptr<xl_book> *book, int *kind,
                    xlb_load_error *err)
{
    *err = xlb_load_error();
    *kind = 0;
    // The outputs are reset before anything can fail, so *book is null after every result but 0.
    book->reset();
    if (!xlb_import_readable(name))
        return 1;
    auto binary = std::make_unique<xl_book>();
    xl_book_init(binary.get(), false);
    if (xlb_open_file(binary.get(), name.c_str())) {
        *book = std::move(binary);
        return 0;
    }
    // The message must be copied before the binary book is released. It stays in err if the size
    // limit then stops the load.
    err->message = binary->last_error;
    xlb_utf8_cut(&err->message, 1023);
    binary.reset();
    // A refusal of memory ends the load here, without trying the second reader.
    if (is_out_of_memory(err->message)) {
        err->out_of_memory = 1;
        return 2;
    }
    // The limit is tested only after the binary reader has failed, so it never stops a large
    // binary workbook. A file of exactly the limit is still read.
    if (!large_ok && readable_size(name) > XLB_IMPORT_XLSX_LIMIT) {
        err->too_large = 1;
        return 2;
    }
    auto xml = std::make_unique<xl_book>();
    xl_book_init(xml.get(), true);
    if (!xlb_open_file(xml.get(), name.c_str())) {
        err->message = xml->last_error;
        xlb_utf8_cut(&err->message, 1023);
        err->out_of_memory = is_out_of_memory(err->message) ? 1 : 0;
        return 2;
    }
    *book = std::move(xml);
    *kind = 1;
    return 0;
}

std::vector<xlb_sheet_entry> xlb_import_sheets(const xl_book *b)
{
    std::vector<xlb_sheet_entry> out;
    if (!b)
        return out;
    for (size_t j = 0; j < b->sheets.size() && j < size_t(XLB_IMPORT_MAX_SHEETS); ++j) {
        const xl_sheet &s = b->sheets[j];
        if (!xlb_sheet_name_listable(s.name))
            continue;
        int32_t r0, r1, c0, c1;
        xl_used_area(&s, &r0, &r1, &c0, &c1);
        xlb_sheet_entry e;
        // The used area ends one past its last row and column; the entry stores the last ones
        // themselves, so an empty sheet shows as r1 below r0.
        e.r0 = r0, e.r1 = r1 - 1, e.c0 = c0, e.c1 = c1 - 1;
        if (e.r1 < e.r0)
            continue;   // no used cell
        e.name = s.name;
        xlb_utf8_cut(&e.name, 257);
        // Skipped sheets make list positions differ from workbook positions, so the entry carries
        // the sheet's own index.
        e.index = int32_t(j);
        out.push_back(std::move(e));
    }
    return out;
}

std::string xlb_import_item_text(const xlb_sheet_entry &e)
{
    std::string n = e.name;
    xlb_utf8_cut(&n, 31);
    return n + " " + xlb_cell_ref(int64_t(e.c0) + 1, int64_t(e.r0) + 1) + ":" +
           xlb_cell_ref(int64_t(e.c1) + 1, int64_t(e.r1) + 1);
}
