// The zip job and _zipfile: the files named and everything below the
// folders named go into a new archive, written beside the target and
// renamed over it only when the whole archive was written.
#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <utility>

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
constexpr uLong MADE_BY_UNIX = (3u << 8) | 20u;   // host system 3 (Unix), format 2.0
constexpr uLong FLAG_UTF8_NAMES = 0x800;
constexpr uLong FLAG_ENCRYPTED = 0x001;

// Frees the job when the command leaves.
struct job_scope {
    zip_job job;
    ~job_scope() { zip_job_free(&job); }
};

using folder_chain = std::set<std::pair<dev_t, ino_t>>;

int zip_add_file(zip_job *job, const std::string &path)
{
    try {
        job->files.push_back(path);
    } catch (const std::bad_alloc &) {
        return 909;
    }
    return 0;
}

// Adds every file below the folder, subfolders included; a folder already
// on the way down (through a symbolic link) is not entered again.
int zip_add_folder(zip_job *job, const std::string &path, folder_chain &chain)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 1000;
    const auto id = std::make_pair(st.st_dev, st.st_ino);
    if (chain.count(id)) return 0;
    chain.insert(id);
    dir_iter it;
    if (dir_iter_open(&it, path.c_str(), true)) {
        chain.erase(id);
        return 601;
    }
    const std::string base = path.empty() || path.back() == '/' ? path : path + "/";
    dir_entry e;
    int rc = 0;
    while (!rc && !dir_iter_next(&it, -1, &e)) {
        const std::string child = base + e.name;
        struct stat cs;
        if (stat(child.c_str(), &cs) != 0) continue;
        if (S_ISDIR(cs.st_mode)) rc = zip_add_folder(job, child, chain);
        else if (S_ISREG(cs.st_mode)) rc = zip_add_file(job, child);
    }
    dir_iter_close(&it);
    chain.erase(id);
    return rc;
}

void error_line(const std::string &text) { err_print(text + "\n"); }

// The CRC-32 of a file, which the encryption header needs before the data;
// false when it cannot be read or Break ended the reading.
bool file_crc(const std::string &path, uLong *crc, char *buf)
{
    int fd = plat_open_regular(path.c_str());
    if (fd < 0) return false;
    uLong c = crc32(0L, Z_NULL, 0);
    long n;
    while ((n = file_read_full(fd, buf, ZIP_BLOCK)) > 0) c = crc32(c, reinterpret_cast<Bytef *>(buf), static_cast<uInt>(n));
    close(fd);
    *crc = c;
    return n == 0;
}

// A member with a password is written in minizip's raw mode: deflated
// here, encrypted behind its 12-byte header, its CRC and size given when
// it is closed.
struct encrypted_member {
    zipFile zf;
    z_stream zs{};
    zip_crypt_keys keys{};
    unsigned char out[ZIP_BLOCK];
    uint64_t size = 0;
    bool started = false;

    bool begin(int level, const char *password, uLong crc)
    {
        if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) return false;
        started = true;
        unsigned char head[ZIP_CRYPT_HEADER];
        zip_crypt_header(&keys, password, static_cast<uint32_t>(crc), head);
        return zipWriteInFileInZip(zf, head, ZIP_CRYPT_HEADER) == ZIP_OK;
    }
    // Deflates n bytes (with finish, the end of the data) into the member.
    bool put(const char *data, int n, bool finish)
    {
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        zs.avail_in = static_cast<uInt>(n);
        size += static_cast<uint64_t>(n);
        for (;;) {
            zs.next_out = out;
            zs.avail_out = ZIP_BLOCK;
            int r = deflate(&zs, finish ? Z_FINISH : Z_NO_FLUSH);
            if (r == Z_STREAM_ERROR) return false;
            const unsigned made = ZIP_BLOCK - zs.avail_out;
            zip_crypt_encode(&keys, out, made);
            if (made && zipWriteInFileInZip(zf, out, made) != ZIP_OK) return false;
            if (finish ? r == Z_STREAM_END : zs.avail_out != 0) return true;
        }
    }
    ~encrypted_member()
    {
        if (started) deflateEnd(&zs);
    }
};

// Copies one file into the archive. False when the archive could not be
// written (the archive is then not to be trusted); *fatal is set when the
// whole write ends.
bool add_entry(zipFile zf, const zip_job &job, const std::string &path, char *buf, int *fatal)
{
    const std::string entry = zip_entry_name(path);
    zip_fileinfo zi{};
    struct stat st;
    const bool found = stat(path.c_str(), &st) == 0;
    zi.dosDate = found ? zip_dos_time(st.st_mtim.tv_sec) : 0;
    if (found) zi.external_fa = static_cast<uLong>(st.st_mode & 0xFFFF) << 16;
    disp_text_at(LEVEL_TEXT, "    adding: " + entry + "\n");

    // The file is opened first, so that an unreadable one leaves no empty
    // member behind; only a regular file is taken, opened without waiting
    // (a FIFO that took the place of one is skipped).
    int fd = plat_open_regular(path.c_str());
    uLong crc = 0;
    if (fd < 0 || (job.password && !file_crc(path, &crc, buf))) {
        if (fd >= 0) close(fd);
        if (interp.break_flag) {
            *fatal = 1;
            return false;
        }
        error_line("error reading " + path + " file; skipping");
        return true;
    }
    const bool encrypt = job.password != nullptr;
    // Zip64 fields when the size is past 2 GiB (or unknown), so that a file
    // that grows while it is read still gets 64-bit sizes.
    const int zip64 = !found || st.st_size > 0x7fffffffLL ? 1 : 0;
    encrypted_member em{zf};
    if (zipOpenNewFileInZip4_64(zf, entry.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, job.level,
                                encrypt ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                MADE_BY_UNIX, FLAG_UTF8_NAMES | (encrypt ? FLAG_ENCRYPTED : 0), zip64) != ZIP_OK ||
        (encrypt && !em.begin(job.level, job.password, crc))) {
        close(fd);
        error_line("error writing " + path + " to zip file; skipping");
        *fatal = 691;
        return false;
    }
    bool write_failed = false;
    for (;;) {
        long n = file_read_full(fd, buf, ZIP_BLOCK);
        if (n == -2) {
            // Break: the archive is not made.
            close(fd);
            *fatal = 1;
            return false;
        }
        if (n < 0) {
            error_line("error reading " + path + " file; skipping");
            n = 0;
        }
        const bool last = n < ZIP_BLOCK;
        const bool ok = encrypt ? em.put(buf, static_cast<int>(n), last)
                                : (n == 0 || zipWriteInFileInZip(zf, buf, static_cast<unsigned>(n)) == ZIP_OK);
        if (!ok) {
            error_line("error in writing " + path + " in zip file");
            write_failed = true;
            break;
        }
        if (last) break;
    }
    close(fd);
    if (write_failed) return false;
    const int closed = encrypt ? zipCloseFileInZipRaw64(zf, em.size, crc) : zipCloseFileInZip(zf);
    if (closed != ZIP_OK) {
        error_line("error while closing " + path + " in zip file");
        return false;
    }
    return true;
}

int zip_write_archive(zip_job *job)
{
    const std::string target = job->archive;
    std::string tmp;
    int fd = file_temp_beside(target.c_str(), &tmp);
    if (fd < 0) return err_report(691);
    close(fd);
    auto drop_tmp = [&]() { unlink(tmp.c_str()); };
    zipFile zf = zipOpen64(tmp.c_str(), APPEND_STATUS_CREATE);
    if (!zf) {
        drop_tmp();
        return err_report(691);
    }
    job->handle = zf;
    char *buf = static_cast<char *>(mem_alloc(ZIP_BLOCK));
    if (!buf) {
        zipClose(zf, nullptr);
        job->handle = nullptr;
        drop_tmp();
        return err_report(909);
    }
    int fatal = 0;
    bool archive_ok = true;
    for (auto it = job->files.rbegin(); it != job->files.rend() && !fatal; ++it) {
        if (!add_entry(zf, *job, *it, buf, &fatal)) archive_ok = false;
        if (interp.break_flag) {
            fatal = 1;
            break;
        }
    }
    mem_free(buf);
    int closed = zipClose(zf, nullptr);
    job->handle = nullptr;
    if (!fatal && closed != ZIP_OK) {
        error_line("error while closing " + target);
        archive_ok = false;
    }
    if (fatal || !archive_ok) {
        drop_tmp();
        return fatal ? fatal : 691;
    }
    // Without overwrite a target that appeared meanwhile is not replaced.
    int r = job->overwrite ? rename(tmp.c_str(), target.c_str())
                           : renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (r != 0) {
        const int err = errno;
        drop_tmp();
        if (err == EEXIST) {
            error_line("can't overwrite existing file without specifying overwrite option");
            return 602;
        }
        return err_report(691);
    }
    return 0;
}

// Options of _zipfile; 0 or 198 after the message.
int zipfile_options(zip_job *job)
{
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    char password[ZIP_PASSWORD_MAX + 1];
    if (!opt_string_arg(&tok, sc, "password", 1, password, sizeof password, 1)) return 909;
    if (password[0])
        if (int rc = zip_job_set_text(&job->password, password)) return err_report(rc);
    job->overwrite = opt_switch(&tok, sc, "overwrite", 1, 0) == 1;
    double level = 0;
    if (opt_number_args(&tok, sc, "level", 1, &level, 1, true) == 1) {
        const int idx = interp.opt_last_matched;
        if (level != std::floor(level) || level < -2147483648.0 || level > 2147483647.0) {
            if (idx) sc->option_flags[idx - 1] = OPT_SEEN;
        } else if (level < 1 || level > 9) {
            error_line("level option must be in range [1..9]");
            return 198;
        } else {
            job->level = static_cast<int32_t>(level);
        }
    }
    return opt_report_leftover(&tok, sc);
}

}  // namespace

int zip_job_set_text(char **slot, const char *text)
{
    if (!slot || !text) return 1000;
    const size_t n = std::strlen(text);
    auto *p = static_cast<char *>(mem_alloc(n + 1));
    if (!p) return 909;
    std::memcpy(p, text, n + 1);
    mem_free(*slot);
    *slot = p;
    return 0;
}

void zip_job_free(zip_job *job)
{
    if (!job) return;
    mem_free(job->archive);
    mem_free(job->password);
    job->archive = job->password = nullptr;
    job->files.clear();
}

std::string zip_entry_name(const std::string &path)
{
    size_t i = path.find_first_not_of('/');
    return i == std::string::npos ? std::string() : path.substr(i);
}

uint32_t zip_dos_time(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm tmv;
    if (!localtime_r(&t, &tmv) || tmv.tm_year < 80) return (0u << 25) | (1u << 21) | (1u << 16);
    return (static_cast<uint32_t>(tmv.tm_year - 80) << 25) | (static_cast<uint32_t>(tmv.tm_mon + 1) << 21) |
           (static_cast<uint32_t>(tmv.tm_mday) << 16) | (static_cast<uint32_t>(tmv.tm_hour) << 11) |
           (static_cast<uint32_t>(tmv.tm_min) << 5) | static_cast<uint32_t>(tmv.tm_sec / 2);
}

int cmd_zipfile(int)
{
    parse_ctx *pc = &interp.parse;
    job_scope js;
    zip_job *job = &js.job;
    char name[PARSE_STRING_MAX + 1];
    if (tok_next_string(pc, name)) return err_report(7197);
    if (int rc = zip_job_set_text(&job->archive, name)) return err_report(rc);
    int given = 0;
    folder_chain chain;
    for (;;) {
        while (*pc->position == ' ') ++pc->position;
        if (*pc->position == '\0' || *pc->position == ',') break;
        if (tok_next_string(pc, name)) break;
        ++given;
        struct stat st;
        int rc = 1000;
        if (stat(name, &st) == 0 && S_ISDIR(st.st_mode)) rc = zip_add_folder(job, name, chain);
        else if (stat(name, &st) == 0 && S_ISREG(st.st_mode)) rc = zip_add_file(job, name);
        if (rc) error_line("error adding " + std::string(name) + " to zip file");
    }
    if (!given) {
        error_line("specify at least one file or folder to include in the zip file");
        return 198;
    }
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    if (int rc = zipfile_options(job)) return rc;
    // An archive replaces a regular file or a link (as a link) only: not a
    // FIFO, a folder or a device.
    std::string local;
    const file_entry_kind kind = file_local_path(job->archive, &local) ? file_entry_at(local.c_str()) : ENTRY_NONE;
    if (kind == ENTRY_IRREGULAR || kind == ENTRY_DEVICE) return file_not_regular(job->archive);
    if (!job->overwrite && kind != ENTRY_NONE) {
        error_line("can't overwrite existing file without specifying overwrite option");
        return 602;
    }
    if (int rc = zip_write_archive(job)) {
        if (rc != 1) error_line("could not perform zip");
        return rc;
    }
    disp_text_at(LEVEL_TEXT, "successfully zipped " + std::string(job->archive) + "\n");
    return 0;
}
