// Extraction: zip_extract and _unzipfile. Every member name is checked
// before anything is written; folders are opened one level at a time
// without following symbolic links, and each file is written under a
// fresh temporary name in its folder and renamed into place once its data
// and CRC are good, so that a failed member leaves no partial file and an
// existing link is never written through. A member is refused before
// anything is written when its size exceeds the free space of its folder's
// disk. Sizes past 32 bits come from the member's zip64 extra field.
#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/commands.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/zip/zip_archive.h"
#include "kernel/programs/zip/zip_crypt.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/fs.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int NAME_BUF = 65536;   // a member name's length field holds at most 65,535

struct quiet_gate {
    bool quiet;
    void error(const std::string &text) const
    {
        if (!quiet) err_print(text);
    }
    void text(const std::string &t) const
    {
        if (!quiet) disp_text_at(LEVEL_TEXT, t);
    }
    int report(int code) const { return quiet ? code : err_report(code); }
    void file_message(const std::string &name, const char *msg) const
    {
        if (!quiet) file_error_msg(name.c_str(), msg);
    }
};

struct member_info {
    unz_file_info64 info{};
    std::string name;
    bool zip64 = false;  // a size was taken from the zip64 extra field
};

constexpr ZPOS64_T SIZE_IN_EXTRA = 0xffffffffu;  // the 32-bit field says: see the zip64 field

uint64_t little_endian(const unsigned char *p, int n)
{
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The sizes a zip64 extra field (id 1) gives for the 32-bit fields that
// hold 0xffffffff, in the order the format stores them. The library takes
// the field only where its own width check lets it, so the sizes are read
// here; true when one was.
bool zip64_sizes(const unsigned char *extra, size_t n, unz_file_info64 *info)
{
    ZPOS64_T *fields[] = {&info->uncompressed_size, &info->compressed_size};
    bool found = false;
    size_t at = 0;
    while (at + 4 <= n) {
        const uint64_t id = little_endian(extra + at, 2), len = little_endian(extra + at + 2, 2);
        const unsigned char *data = extra + at + 4;
        if (at + 4 + len > n) break;
        if (id == 1) {
            size_t used = 0;
            for (ZPOS64_T *f : fields) {
                if (*f != SIZE_IN_EXTRA) continue;
                if (used + 8 > len) break;
                *f = little_endian(data + used, 8);
                used += 8;
                found = true;
            }
            break;
        }
        at += 4 + len;
    }
    return found;
}

// The current member's information and full name; false on failure.
bool current_member(unzFile uf, member_info *m)
{
    std::vector<char> buf(NAME_BUF + 1);
    std::vector<unsigned char> extra(NAME_BUF);
    if (unzGetCurrentFileInfo64(uf, &m->info, buf.data(), NAME_BUF, extra.data(), NAME_BUF, nullptr, 0) != UNZ_OK)
        return false;
    m->name.assign(buf.data(), std::min<size_t>(m->info.size_filename, NAME_BUF));
    m->zip64 = zip64_sizes(extra.data(), std::min<size_t>(m->info.size_file_extra, NAME_BUF), &m->info);
    return true;
}

bool ascii_case_equal(const std::string &a, const char *b)
{
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The folders of a member's path below the current folder, each opened
// without following a symbolic link and made when missing (with create).
// The descriptor of the innermost folder, or -1 with errno set.
int open_folders(const std::vector<std::string> &parts, size_t count, bool create)
{
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; i < count && fd >= 0; ++i) {
        int next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (mkdirat(fd, parts[i].c_str(), 0777) == 0 || errno == EEXIST)
                next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        const int err = errno;
        close(fd);
        errno = err;
        fd = next;
    }
    return fd;
}

std::vector<std::string> path_parts(const std::string &name)
{
    std::vector<std::string> parts;
    size_t a = 0;
    while (a <= name.size()) {
        size_t b = name.find('/', a);
        if (b == std::string::npos) b = name.size();
        std::string part = name.substr(a, b - a);
        if (!part.empty() && part != ".") parts.push_back(part);
        a = b + 1;
    }
    return parts;
}

// The member's DOS date and time as a local time.
struct timespec member_time(const unz_file_info64 &info)
{
    struct tm t{};
    t.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
    t.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    t.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    t.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    t.tm_min = static_cast<int>(info.tmu_date.tm_min);
    t.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    t.tm_isdst = -1;
    struct timespec ts{};
    ts.tv_sec = mktime(&t);
    return ts;
}

// The data of the current member. Members without a password and with
// 32-bit sizes come through minizip; the others are read raw from the
// archive's descriptor, for as many bytes as the member's 64-bit
// compressed size gives, decrypted when there is a password (its header's
// last byte must be the CRC's high byte, or for members written with a
// data descriptor the time's, else the password does not fit), inflated,
// and their CRC and size checked here.
struct member_stream {
    unzFile uf;
    const unz_file_info64 &info;
    int archive_fd;
    bool encrypted = false;
    bool raw_path = false;
    bool opened = false;
    bool deflated = false;
    bool inflating = false;
    bool raw_end = false;
    bool finished = false;
    zip_crypt_keys keys{};
    z_stream zs{};
    uLong crc = 0;
    uint64_t total = 0;
    uint64_t data_at = 0;    // archive offset of the next raw byte
    uint64_t raw_left = 0;   // raw bytes of the member not read yet
    std::vector<unsigned char> in;

    member_stream(unzFile f, const member_info &m, int fd)
        : uf(f), info(m.info), archive_fd(fd), encrypted((m.info.flag & 1) != 0), raw_path(encrypted || m.zip64)
    {
    }
    ~member_stream()
    {
        if (inflating) inflateEnd(&zs);
    }

    bool open(const char *password)
    {
        if (!raw_path) return opened = unzOpenCurrentFile(uf) == UNZ_OK;
        if (encrypted && !password) return false;
        int method = 0, level = 0;
        if (unzOpenCurrentFile2(uf, &method, &level, 1) != UNZ_OK) return false;
        opened = true;
        if (method != 0 && method != Z_DEFLATED) return false;
        data_at = unzGetCurrentFileZStreamPos64(uf);
        raw_left = info.compressed_size;
        if (encrypted) {
            unsigned char head[ZIP_CRYPT_HEADER];
            const int want = (info.flag & 8) ? static_cast<int>((info.dosDate >> 8) & 0xff)
                                             : static_cast<int>((info.crc >> 24) & 0xff);
            if (raw_bytes(head, ZIP_CRYPT_HEADER) != ZIP_CRYPT_HEADER) return false;
            if (zip_crypt_open(&keys, password, head) != want) return false;
        }
        deflated = method == Z_DEFLATED;
        crc = crc32(0L, Z_NULL, 0);
        if (deflated) {
            if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
            inflating = true;
            in.resize(ZIP_BLOCK);
        }
        return true;
    }

    // Up to n raw bytes of the member; the count, 0 at its end, -1 on error.
    int raw_bytes(unsigned char *buf, int n)
    {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(n), raw_left));
        size_t got = 0;
        while (got < want) {
            const ssize_t r = pread(archive_fd, buf + got, want - got, static_cast<off_t>(data_at + got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return -1;  // the archive ends inside the member
            got += static_cast<size_t>(r);
        }
        data_at += got;
        raw_left -= got;
        return static_cast<int>(got);
    }

    // Raw bytes of the member, decrypted; the count, 0 at the end, -1 on error.
    int raw(unsigned char *buf, int n)
    {
        int got = raw_bytes(buf, n);
        if (got > 0 && encrypted) zip_crypt_decode(&keys, buf, static_cast<size_t>(got));
        return got;
    }

    // Up to n bytes of the member's data: the count, 0 at the end, or a
    // negative code.
    int read(char *buf, int n)
    {
        if (!raw_path) return unzReadCurrentFile(uf, buf, static_cast<unsigned>(n));
        auto *out = reinterpret_cast<unsigned char *>(buf);
        int made = 0;
        if (finished) return 0;
        if (!deflated) {
            made = raw(out, n);
            if (made == 0) finished = true;
        } else {
            zs.next_out = out;
            zs.avail_out = static_cast<uInt>(n);
            while (zs.avail_out == static_cast<uInt>(n)) {
                if (zs.avail_in == 0 && !raw_end) {
                    int got = raw(in.data(), ZIP_BLOCK);
                    if (got < 0) return got;
                    raw_end = got == 0;
                    zs.next_in = in.data();
                    zs.avail_in = static_cast<uInt>(got);
                }
                int r = inflate(&zs, Z_NO_FLUSH);
                if (r == Z_STREAM_END) {
                    finished = true;
                    break;
                }
                if (r != Z_OK && !(r == Z_BUF_ERROR && !raw_end)) return UNZ_BADZIPFILE;
            }
            made = n - static_cast<int>(zs.avail_out);
        }
        if (made < 0) return made;
        if (made > 0) {
            crc = crc32(crc, out, static_cast<uInt>(made));
            total += static_cast<uint64_t>(made);
            // More data than the member declares: the archive is damaged.
            if (total > info.uncompressed_size) return UNZ_BADZIPFILE;
        }
        return made;
    }

    // 0, or a negative code when the data read to its end does not match
    // the member's CRC or size.
    int close()
    {
        if (!opened) return 0;
        opened = false;
        const int closed = unzCloseCurrentFile(uf);
        if (!raw_path) return closed;
        if (finished && (crc != info.crc || total != info.uncompressed_size)) return UNZ_CRCERROR;
        return closed;
    }
};

bool exists_nofollow(int dirfd, const std::string &leaf)
{
    struct stat st;
    return fstatat(dirfd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A fresh file in the folder for the member's data; its name in tmp.
int create_temporary(int dirfd, const std::string &leaf, std::string *tmp)
{
    for (int n = 0; n < 1000; ++n) {
        *tmp = "." + leaf.substr(0, 200) + ".KRtmp" + std::to_string(getpid()) + "_" + std::to_string(n);
        int fd = openat(dirfd, tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The member does not fit on the disk: its size, or the bytes written so
// far, exceed what was free. 693, the code of a failed write.
int no_room(const member_info &m, uint64_t size, uint64_t free_bytes, const quiet_gate &q)
{
    const std::string text = "is too large for the free disk space: " + std::to_string(size) + " bytes to write, " +
                             std::to_string(free_bytes) + " bytes free";
    q.file_message(m.name, text.c_str());
    return 693;
}

// Extracts the current member. 0, a positive return code, or a negative
// minizip code (a CRC mismatch found when the member is closed).
int extract_entry(unzFile uf, int archive_fd, const zip_job &job, const quiet_gate &q)
{
    member_info m;
    if (!current_member(uf, &m) || m.name.size() > ZIP_MEMBER_NAME_MAX) {
        q.error("error getting file information\n");
        q.file_message(m.name, "not found");
        return 601;
    }
    const std::vector<std::string> parts = path_parts(m.name);
    const bool folder = !m.name.empty() && m.name.back() == '/';
    if (folder || parts.empty()) {
        int fd = open_folders(parts, parts.size(), true);
        if (fd >= 0) close(fd);
        return 0;
    }
    const std::string &leaf = parts.back();
    const char *password = job.password;
    member_stream ms(uf, m, archive_fd);
    if (!ms.open(password)) {
        ms.close();
        q.error("    error unzipping file: " + m.name + "\n");
        if (password) q.error("    password may be incorrect\n");
        return 603;
    }
    int dirfd = open_folders(parts, parts.size() - 1, false);
    if (!job.overwrite && dirfd >= 0 && exists_nofollow(dirfd, leaf)) {
        close(dirfd);
        q.text("    can't overwrite \"" + m.name + "\"; skipping\n");
        return ms.close();
    }
    if (dirfd < 0) dirfd = open_folders(parts, parts.size() - 1, true);
    // The space the member declares must be free before anything is written.
    uint64_t free_bytes = 0;
    const bool room_known = dirfd >= 0 && plat_free_bytes(dirfd, &free_bytes) == 0;
    if (room_known && m.info.uncompressed_size > free_bytes) {
        close(dirfd);
        ms.close();
        return no_room(m, m.info.uncompressed_size, free_bytes, q);
    }
    std::string tmp;
    int out = dirfd >= 0 ? create_temporary(dirfd, leaf, &tmp) : -1;
    if (out < 0) {
        if (dirfd >= 0) close(dirfd);
        ms.close();
        q.file_message(m.name, "I/O error on write");
        return 603;
    }
    q.text("    inflating: " + m.name + "\n");
    std::vector<char> buf(ZIP_BLOCK);
    int rc = 0;
    uint64_t written = 0;
    for (;;) {
        int n = ms.read(buf.data(), ZIP_BLOCK);
        if (n == 0) break;
        if (n < 0) {
            q.file_message(m.name, "I/O error on read");
            q.error("error may be caused by incorrect password\n");
            rc = 692;
            break;
        }
        written += static_cast<uint64_t>(n);
        if (room_known && written > free_bytes) {
            rc = no_room(m, written, free_bytes, q);
            break;
        }
        if (fd_write_all(out, buf.data(), n) != n) {
            if (errno == ENOSPC || errno == EDQUOT) {
                uint64_t now = 0;
                plat_free_bytes(out, &now);
                rc = no_room(m, m.info.uncompressed_size, written - static_cast<uint64_t>(n) + now, q);
            } else {
                q.file_message(m.name, "I/O error on write");
                rc = 693;
            }
            break;
        }
        if (interp_poll_break(winpoll.pollrate[0])) {
            rc = 1;
            break;
        }
    }
    // The member's time becomes the file's modification time; its access
    // time stays.
    const struct timespec times[2] = {{0, UTIME_OMIT}, member_time(m.info)};
    if (!rc) futimens(out, times);
    if (close(out) != 0 && !rc) {
        q.file_message(m.name, "I/O error on write");
        rc = 693;
    }
    const int closed = ms.close();
    if (!rc && closed != UNZ_OK) rc = closed;
    if (!rc) {
        int r = job.overwrite ? renameat(dirfd, tmp.c_str(), dirfd, leaf.c_str())
                              : renameat2(dirfd, tmp.c_str(), dirfd, leaf.c_str(), RENAME_NOREPLACE);
        if (r != 0 && errno == EEXIST && !job.overwrite) {
            q.text("    can't overwrite \"" + m.name + "\"; skipping\n");
        } else if (r != 0) {
            q.file_message(m.name, "I/O error on write");
            rc = 603;
        }
    }
    unlinkat(dirfd, tmp.c_str(), 0);
    close(dirfd);
    return rc;
}

// Checks the names of the members that will be written; prints each
// unsafe one. 0, or 691.
int check_names(const std::vector<std::string> &names, const quiet_gate &q)
{
    bool unsafe = false;
    for (const std::string &n : names) {
        if (zip_member_name_safe(n.data(), n.size())) continue;
        q.error("    unsafe member name: " + zip_member_name_shown(n.data(), n.size()) + "\n");
        unsafe = true;
    }
    return unsafe ? 691 : 0;
}

int extract_all(unzFile uf, int archive_fd, const zip_job &job, const quiet_gate &q)
{
    std::vector<std::string> names;
    if (int rc = zip_list_members(uf, &names)) return q.report(rc);
    if (int rc = check_names(names, q)) return rc;
    if (names.empty()) return 0;
    if (unzGoToFirstFile(uf) != UNZ_OK) return q.report(691);
    for (;;) {
        int rc = extract_entry(uf, archive_fd, job, q);
        if (rc > 0) return rc;
        if (rc < 0) return q.report(691);
        int next = unzGoToNextFile(uf);
        // Only the end of the list ends the extraction well: any other
        // failure to move on means a damaged archive.
        if (next == UNZ_END_OF_LIST_OF_FILE) return 0;
        if (next != UNZ_OK) return q.report(691);
    }
}

int extract_one(unzFile uf, int archive_fd, const zip_job &job, const char *member, const quiet_gate &q)
{
    const bool searchable = std::strlen(member) < ZIP_MEMBER_NAME_MAX;
    std::vector<std::string> names;
    if (int rc = zip_list_members(uf, &names)) return q.report(rc);
    size_t found = names.size();
    if (searchable)
        for (size_t i = 0; i < names.size() && found == names.size(); ++i)
            if (ascii_case_equal(names[i], member)) found = i;
    if (found == names.size()) {
        q.error("file " + std::string(member) + " was not found in the zip file\n");
        return 691;
    }
    if (int rc = check_names({names[found]}, q)) return rc;
    if (unzGoToFirstFile(uf) != UNZ_OK) return q.report(691);
    for (size_t i = 0; i < found; ++i)
        if (unzGoToNextFile(uf) != UNZ_OK) return q.report(691);
    int rc = extract_entry(uf, archive_fd, job, q);
    return rc == 0 ? 0 : rc == 1 ? 1 : q.report(691);
}

}  // namespace

bool zip_member_name_safe(const char *name, size_t len)
{
    if (len == 0 || len > ZIP_MEMBER_NAME_MAX || name[0] == '/') return false;
    for (size_t i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    }
    for (size_t a = 0; a <= len;) {
        size_t b = a;
        while (b < len && name[b] != '/') ++b;
        if (b - a == 2 && name[a] == '.' && name[a + 1] == '.') return false;
        a = b + 1;
    }
    return true;
}

std::string zip_member_name_shown(const char *name, size_t len)
{
    std::string out;
    for (size_t i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int zip_list_members(void *archive, std::vector<std::string> *names)
{
    unzFile uf = archive;
    names->clear();
    unz_global_info64 gi;
    if (unzGetGlobalInfo64(uf, &gi) != UNZ_OK) return 691;
    int r = unzGoToFirstFile(uf);
    // An archive without members has no first member.
    if (r == UNZ_END_OF_LIST_OF_FILE) return 0;
    while (r == UNZ_OK) {
        member_info m;
        if (!current_member(uf, &m)) return 691;
        names->push_back(m.name);
        r = unzGoToNextFile(uf);
    }
    return r == UNZ_END_OF_LIST_OF_FILE ? 0 : 691;
}

namespace {

// minizip opens its file through this: a stream over a copy of the
// descriptor the caller opened, whatever the name.
voidpf ZCALLBACK open_given(voidpf opaque, const void *, int)
{
    const int fd = ::dup(*static_cast<const int *>(opaque));
    if (fd < 0) return nullptr;
    FILE *f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

}  // namespace

void *zip_open_regular(const char *path, int *fd_out, bool *irregular)
{
    if (fd_out) *fd_out = -1;
    if (irregular) *irregular = false;
    if (!path) return nullptr;
    int fd = plat_open_regular(path);
    if (fd == -2 && irregular) *irregular = true;
    if (fd < 0) return nullptr;
    zlib_filefunc64_def io;
    fill_fopen64_filefunc(&io);
    io.zopen64_file = open_given;
    io.opaque = &fd;
    unzFile uf = unzOpen2_64(path, &io);
    if (uf && fd_out) *fd_out = fd;
    else ::close(fd);
    return uf;
}

int zip_extract(zip_job *job, const char *member, int quiet)
{
    const quiet_gate q{quiet != 0};
    if (!job || !job->archive) return q.report(1000);
    // Raw member data is read through a descriptor of its own.
    int archive_fd = -1;
    bool irregular = false;
    unzFile uf = zip_open_regular(job->archive, &archive_fd, &irregular);
    if (!uf) {
        if (irregular) {
            if (!quiet) file_not_regular(job->archive);
            return 601;
        }
        q.error("cannot open " + std::string(job->archive) + " or " + job->archive + ".zip\n");
        return 601;
    }
    int rc = member ? extract_one(uf, archive_fd, *job, member, q) : extract_all(uf, archive_fd, *job, q);
    close(archive_fd);
    unzCloseCurrentFile(uf);
    if (unzClose(uf) != UNZ_OK && !rc) rc = q.report(691);
    return rc;
}

int zip_member_crc(const char *archive, const char *member, uint32_t *crc)
{
    unzFile uf = zip_open_regular(archive, nullptr, nullptr);
    if (!uf) return 601;
    int rc = 601;
    if (unzLocateFile(uf, member, 1) == UNZ_OK) {
        member_info m;
        rc = current_member(uf, &m) ? 0 : 691;
        if (rc == 0) *crc = static_cast<uint32_t>(m.info.crc);
    }
    unzClose(uf);
    return rc;
}

int cmd_unzipfile(int)
{
    parse_ctx *pc = &interp.parse;
    zip_job job;
    struct release {
        zip_job *j;
        ~release() { zip_job_free(j); }
    } guard{&job};
    char name[PARSE_STRING_MAX + 1];
    if (tok_next_string(pc, name)) return err_report(7197);
    if (int rc = zip_job_set_text(&job.archive, name)) return err_report(rc);
    std::string member;
    while (*pc->position == ' ') ++pc->position;
    if (*pc->position && *pc->position != ',') {
        if (tok_next_string(pc, name) == 0) member = name;
    }
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    char password[ZIP_PASSWORD_MAX + 1];
    if (!opt_string_arg(&tok, sc, "password", 1, password, sizeof password, 1)) return 909;
    if (password[0])
        if (int rc = zip_job_set_text(&job.password, password)) return err_report(rc);
    job.overwrite = opt_switch(&tok, sc, "overwrite", 1, 0) == 1;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    int rc = zip_extract(&job, member.empty() ? nullptr : member.c_str(), 0);
    if (rc) {
        if (rc != 1) err_print("could not perform unzip\n");
        return rc;
    }
    disp_text_at(LEVEL_TEXT, "successfully unzipped " + std::string(job.archive) + " to current directory\n");
    return 0;
}
