// File checksums.
#include "kernel/programs/file/checksum_cmd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/programs/commands.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "platform/fs.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/programs/net/url_download.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint32_t CKSUM_POLY = 0x04C11DB7u;
constexpr size_t READ_BLOCK = 16384;
constexpr int SUM_FILE_MAX = 100;   // a checksum file of this many bytes or more is refused

// Tables for eight bytes at a time: T[0] is the byte table of the CRC
// (most significant bit first), T[k][i] the CRC of byte i followed by k
// zero bytes.
using crc_tables = std::array<std::array<uint32_t, 256>, 8>;

const crc_tables &tables()
{
    static const crc_tables t = [] {
        crc_tables x{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int b = 0; b < 8; ++b) c = (c & 0x80000000u) ? (c << 1) ^ CKSUM_POLY : c << 1;
            x[0][i] = c;
        }
        for (int k = 1; k < 8; ++k)
            for (uint32_t i = 0; i < 256; ++i) x[k][i] = (x[k - 1][i] << 8) ^ x[0][x[k - 1][i] >> 24];
        return x;
    }();
    return t;
}

std::string file_part(const std::string &path)
{
    std::vector<char> dir(path.size() + 2), file(path.size() + 2);
    path_split(path.c_str(), dir.data(), file.data());
    return file.data();
}

std::string folder_part(const std::string &path)
{
    std::vector<char> dir(path.size() + 2), file(path.size() + 2);
    path_split(path.c_str(), dir.data(), file.data());
    return dir.data();
}

// The position of the dot that starts a file name's extension (the last
// one that is not the name's first character), or npos.
size_t extension_dot(const std::string &name)
{
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string::npos : dot;
}

std::string join(const std::string &folder, const std::string &name)
{
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// What a checksum file holds.
struct sum_record {
    uint64_t version = 0, length = 0;
    uint32_t checksum = 0;
};

// Reads three unsigned decimal numbers separated by white space from the
// start of text.
bool parse_sum(const std::string &text, sum_record *out)
{
    const char *p = text.c_str();
    uint64_t v[3];
    for (uint64_t &x : v) {
        while (*p && std::isspace((unsigned char)*p)) ++p;
        if (!std::isdigit((unsigned char)*p)) return false;
        errno = 0;
        char *end = nullptr;
        x = std::strtoull(p, &end, 10);
        if (errno == ERANGE) return false;
        p = end;
    }
    if (v[2] > 0xFFFFFFFFull) return false;
    out->version = v[0];
    out->length = v[1];
    out->checksum = (uint32_t)v[2];
    return true;
}

// Reads a checksum file, fetching it first when name is a URL. 1 when it
// is not there (or cannot be fetched), 0 with the record, or the code of
// its refusal after the message.
int read_sum_file(const std::string &name, sum_record *out)
{
    std::string local = name;
    char tmp[PATH_BUF_SIZE] = {};
    if (path_is_url(name.c_str())) {
        if (temp_file_next(tmp) != 0) return 1;
        if (url_copy(name.c_str(), tmp, FOPEN_QUIET) != 0) {
            file_unlink(tmp);
            return 1;
        }
        local = tmp;
    }
    // Opened without waiting: a FIFO is no checksum file.
    int fd = plat_open_regular(local.c_str());
    int rc = 1;
    if (fd >= 0) {
        char buf[SUM_FILE_MAX];
        int n = fd_read_all(fd, buf, SUM_FILE_MAX);
        close(fd);
        if (n < 0 || n >= SUM_FILE_MAX)
            rc = file_error_rc(692, name.c_str());
        else if (!parse_sum(std::string(buf, (size_t)n), out))
            rc = err_report(616);
        else
            rc = 0;
    }
    if (tmp[0]) file_unlink(tmp);
    return rc;
}

// Compares the local copy with a checksum file's record: 0 or 639.
int compare_copy(const char *local_copy, const sum_record &sum)
{
    if (sum.version != 1) return 0;
    int fd = file_open_flags(local_copy, O_RDONLY);
    uint32_t crc = 0;
    uint64_t len = 0;
    int rc = fd < 0 ? 692 : file_cksum(fd, &crc, &len);
    if (fd >= 0) close(fd);
    if (rc == 1) return 1;
    if (rc || len != sum.length || crc != sum.checksum) return err_report(639);
    return 0;
}

// The checksum and length of the file the command names. 0, or the code
// after its message.
int checksum_of(const char *name, uint32_t *crc, uint64_t *len)
{
    char copy[PATH_BUF_SIZE] = {};
    int fd;
    if (path_is_url(name)) {
        if (temp_file_next(copy) != 0) return file_error_rc(603, name);
        if (int rc = url_copy(name, copy, 0)) {
            file_unlink(copy);
            return rc;
        }
        fd = file_open_flags(copy, O_RDONLY);
        if (fd < 0) {
            file_unlink(copy);
            return file_error_rc(692, name);
        }
    } else {
        // A FIFO (its open would wait for a writer) and a device (it may
        // never end) are refused at once; the layer says so. Else a name
        // that does not open is not found.
        fd = file_open_local(name, FOPEN_QUIET | FOPEN_NO_SPECIAL);
        if (fd == -681) return file_open_failed(681, name, 0);
        if (fd < 0) return file_names_special(name) ? file_not_regular(name) : file_error_rc(601, name);
    }
    int rc = file_cksum(fd, crc, len);
    close(fd);
    if (copy[0]) file_unlink(copy);
    if (rc == 1) return 1;
    return rc ? file_error_rc(692, name) : 0;
}

// Writes the checksum file: a new file beside the target renamed over it
// once whole, so a failed write keeps an old one.
int write_sum_file(const std::string &typed, bool replace, uint32_t crc, uint64_t len)
{
    char path[PATH_BUF_SIZE];
    if (typed.size() + 1 > sizeof path) return file_error_rc(603, typed.c_str());
    std::strcpy(path, typed.c_str());
    if (path_expand_home(path, 1, sizeof path) == 2) return file_error_rc(603, typed.c_str());
    // The writers' rule for what is there: a link is replaced as a link, a
    // FIFO or a folder never.
    if (int rc = file_write_target(typed.c_str(), path, replace, 0)) return rc;
    std::string temp;
    int fd = file_temp_beside(path, &temp);
    if (fd < 0) return file_error_rc(603, typed.c_str());
    char line[96];
    int n = std::snprintf(line, sizeof line, "1 %llu %u\n", (unsigned long long)len, crc);
    bool ok = fd_write_all(fd, line, n) == n;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(temp.c_str());
        return file_error_rc(693, typed.c_str());
    }
    if (file_rename_over(temp, path) != 0) return file_error_rc(603, typed.c_str());
    return 0;
}

// The name of the checksum file of save: the file's own name without its
// folder, its last extension replaced by ".sum".
std::string save_name(const std::string &file)
{
    std::string base = file_part(file);
    size_t dot = extension_dot(base);
    return (dot == std::string::npos ? base : base.substr(0, dot)) + ".sum";
}

}  // namespace

uint32_t cksum_update(uint32_t crc, const void *bytes, size_t n)
{
    const crc_tables &T = tables();
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    while (n >= 8) {
        crc ^= (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
        crc = T[7][crc >> 24] ^ T[6][crc >> 16 & 0xFF] ^ T[5][crc >> 8 & 0xFF] ^ T[4][crc & 0xFF] ^ T[3][p[4]] ^
              T[2][p[5]] ^ T[1][p[6]] ^ T[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n--) crc = (crc << 8) ^ T[0][(crc >> 24) ^ *p++];
    return crc;
}

uint32_t cksum_finish(uint32_t crc, uint64_t length)
{
    for (uint64_t n = length; n != 0; n >>= 8) {
        const uint8_t b = (uint8_t)n;
        crc = cksum_update(crc, &b, 1);
    }
    return ~crc;
}

namespace {

// (a * b) mod P over GF(2), as CRC registers (bit i stands for x^i).
uint32_t gf2_mulmod(uint32_t a, uint32_t b)
{
    uint32_t r = 0;
    for (int i = 31; i >= 0; --i) {
        r = (r & 0x80000000u) ? (r << 1) ^ CKSUM_POLY : r << 1;
        if (b >> i & 1) r ^= a;
    }
    return r;
}

// The CRC register after n more zero bytes: crc times x^(8n) mod P.
uint32_t cksum_zeros(uint32_t crc, uint64_t n)
{
    uint32_t power = 0x100u;   // x^8
    uint32_t factor = 1u;      // x^0
    for (uint64_t e = n; e != 0; e >>= 1) {
        if (e & 1) factor = gf2_mulmod(factor, power);
        power = gf2_mulmod(power, power);
    }
    return gf2_mulmod(crc, factor);
}

// Adds the bytes of [from, to) read from the file.
int crc_region(int fd, uint64_t from, uint64_t to, std::vector<uint8_t> &buf, uint32_t *crc)
{
    if (lseek(fd, (off_t)from, SEEK_SET) < 0) return 692;
    for (uint64_t at = from; at < to;) {
        const size_t want = (size_t)std::min<uint64_t>(buf.size(), to - at);
        const long n = file_read_stoppable(fd, buf.data(), want);
        if (n == -2) return 1;
        if (n < 0) return 692;
        if (n == 0) return 692;   // the file shrank under us
        *crc = cksum_update(*crc, buf.data(), (size_t)n);
        at += (uint64_t)n;
    }
    return 0;
}

}  // namespace

int file_cksum(int fd, uint32_t *checksum, uint64_t *length)
{
    std::vector<uint8_t> buf(READ_BLOCK);
    uint32_t crc = 0;
    uint64_t total = 0;
    struct stat st {};
    const off_t start = lseek(fd, 0, SEEK_CUR);
    // A regular file is read region by region: the holes of a sparse file
    // are known to read as zeros, so their bytes are added without reading
    // (a file that is all hole from start has no data to seek: ENXIO).
    if (start >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (lseek(fd, start, SEEK_DATA) >= 0 || errno == ENXIO)) {
        const uint64_t size = (uint64_t)st.st_size;
        uint64_t at = (uint64_t)start;
        while (at < size) {
            off_t data = lseek(fd, (off_t)at, SEEK_DATA);
            const uint64_t data_at = data < 0 ? size : std::min<uint64_t>((uint64_t)data, size);
            if (data_at > at) crc = cksum_zeros(crc, data_at - at);
            if (data_at >= size) break;
            off_t hole = lseek(fd, (off_t)data_at, SEEK_HOLE);
            const uint64_t hole_at = hole < 0 ? size : std::min<uint64_t>((uint64_t)hole, size);
            if (int rc = crc_region(fd, data_at, hole_at, buf, &crc)) return rc;
            at = hole_at;
        }
        total = size > (uint64_t)start ? size - (uint64_t)start : 0;
        lseek(fd, (off_t)size, SEEK_SET);
    } else {
        for (;;) {
            const long n = file_read_stoppable(fd, buf.data(), buf.size());
            if (n == -2) return 1;
            if (n < 0) return 692;
            if (n == 0) break;
            crc = cksum_update(crc, buf.data(), (size_t)n);
            total += (uint64_t)n;
        }
    }
    *checksum = cksum_finish(crc, total);
    *length = total;
    return 0;
}

int checksum_file(const char *source, const char *local_copy)
{
    const std::string src = source ? source : "";
    const std::string folder = folder_part(src), file = file_part(src);
    sum_record sum;
    int rc = read_sum_file(join(folder, file + ".sum"), &sum);
    if (rc == 0) return compare_copy(local_copy, sum);
    if (rc != 1) return rc;
    const size_t dot = extension_dot(file);
    if (dot != std::string::npos && file.compare(dot, std::string::npos, ".sum") == 0) return 0;
    rc = read_sum_file(join(folder, (dot == std::string::npos ? file : file.substr(0, dot)) + ".sum"), &sum);
    if (rc == 1) return 0;
    return rc ? rc : compare_copy(local_copy, sum);
}

int cmd_checksum(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options_using_first(pc, SYNTAX_REQUIRED)) return rc;
    parse_ctx tok{};
    char saving[SYNTAX_USING_SIZE] = {};
    const int saving_kind = opt_file_arg(&tok, sc, 2, saving, "saving", true);
    bool save = false, replace = false;
    if (saving_kind == 0 && interp.opt_last_matched == 0) {
        save = opt_find(&tok, sc, "save", 4, false) != 0;
        if (save) replace = opt_find(&tok, sc, "replace", 7, false) != 0;
    }
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    const std::string name = sc->using_name;
    uint32_t crc = 0;
    uint64_t len = 0;
    if (int rc = checksum_of(name.c_str(), &crc, &len)) return rc;
    if (saving_kind) return write_sum_file(saving, saving_kind == 2, crc, len);
    if (save) return write_sum_file(save_name(name), replace, crc, len);

    char text[PATH_BUF_SIZE + 80];
    std::snprintf(text, sizeof text, "Checksum for %s = %u, size = %llu\n", name.c_str(), crc,
                  (unsigned long long)len);
    disp_text_at(0, text);
    result_clear_all();
    ret_set_scalar("version", 1, RESULT_VISIBLE);
    ret_set_scalar("filelen", (double)len, RESULT_VISIBLE);
    ret_set_scalar("checksum", (double)crc, RESULT_VISIBLE);
    legacy_result_set(1, 1);
    legacy_result_set(2, (double)len);
    legacy_result_set(3, (double)crc);
    return 0;
}
