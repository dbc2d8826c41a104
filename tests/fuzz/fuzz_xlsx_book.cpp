// The .xlsx reader: an archive (the input as it is when it is a zip
// archive, else an archive made around it: the bytes up to the first NUL
// as the shared-string part, those up to the next NUL as the one sheet's
// part and the rest as the styles part) read
// into a workbook. A load either succeeds or fails with a reason and an
// empty workbook; the workbook held stays within the bound of fuzz_held.h
// for the bytes the archive's parts unpack to.
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/docs/xl/xl_book.h"
#include "kernel/docs/xl/xl_xlsx.h"
#include "tests/fuzz/fuzz_common.h"
#include "tests/fuzz/fuzz_held.h"

namespace {

const char *const kTypes =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
const char *const kRootRels =
    "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
const char *const kWorkbook =
    "<?xml version=\"1.0\"?><workbook><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char *const kBookRels =
    "<?xml version=\"1.0\"?><Relationships>"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

bool put(zipFile z, const char *name, const char *bytes, size_t n)
{
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(z, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1) != ZIP_OK) return false;
    const bool ok = zipWriteInFileInZip(z, bytes, static_cast<unsigned>(n)) == ZIP_OK;
    return zipCloseFileInZip(z) == ZIP_OK && ok;
}

bool pack(const std::string &path, const uint8_t *data, size_t size)
{
    const char *p = reinterpret_cast<const char *>(data);
    const void *nul = std::memchr(p, 0, size);
    const size_t cut = nul ? static_cast<size_t>(static_cast<const char *>(nul) - p) : 0;
    const size_t from = nul ? cut + 1 : 0;
    const void *nul2 = std::memchr(p + from, 0, size - from);
    const size_t sheet_end = nul2 ? static_cast<size_t>(static_cast<const char *>(nul2) - p) : size;
    const size_t styles = nul2 ? sheet_end + 1 : size;
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!z) return false;
    bool ok = put(z, "[Content_Types].xml", kTypes, std::strlen(kTypes)) &&
              put(z, "_rels/.rels", kRootRels, std::strlen(kRootRels)) &&
              put(z, "xl/workbook.xml", kWorkbook, std::strlen(kWorkbook)) &&
              put(z, "xl/_rels/workbook.xml.rels", kBookRels, std::strlen(kBookRels)) &&
              put(z, "xl/sharedStrings.xml", p, cut) &&
              put(z, "xl/worksheets/sheet1.xml", p + from, sheet_end - from) &&
              put(z, "xl/styles.xml", p + styles, size - styles);
    ok = zipClose(z, nullptr) == ZIP_OK && ok;
    return ok;
}

// The bytes the archive's parts say they unpack to (each counted up to
// 4 GiB, the largest the reader takes).
size_t unpacked(const std::string &path)
{
    unzFile u = unzOpen64(path.c_str());
    if (!u) return 0;
    uint64_t total = 0;
    for (int rc = unzGoToFirstFile(u); rc == UNZ_OK; rc = unzGoToNextFile(u)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(u, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        total += info.uncompressed_size < (uint64_t{1} << 32) ? info.uncompressed_size : uint64_t{1} << 32;
    }
    unzClose(u);
    return static_cast<size_t>(total);
}

void load(const std::string &path, size_t input)
{
    const size_t content = input + unpacked(path);
    fuzz::held_meter held;
    xl_book b;
    std::string err;
    const int rc = xl_xlsx_load(&b, path.c_str(), &err);
    if (rc != 0 && (err.empty() || !b.sheets.empty())) __builtin_trap();
    held.check(content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    static const std::string path = "/tmp/korva_fuzz_xlsx_" + std::to_string(getpid()) + ".xlsx";
    static bool warm = false;
    if (!warm) {
        // The libraries' own one-time set-up is not the reader's holding.
        if (pack(path, reinterpret_cast<const uint8_t *>("<sst/>\0<worksheet/>"), 19)) {
            xl_book b;
            std::string err;
            xl_xlsx_load(&b, path.c_str(), &err);
        }
        warm = true;
    }
    if (size >= 4 && std::memcmp(data, "PK\x03\x04", 4) == 0) {
        fuzz::write_file(path, std::string(reinterpret_cast<const char *>(data), size));
        load(path, size);
    } else if (pack(path, data, size)) {
        load(path, size);
    }
    unlink(path.c_str());
    return 0;
}
