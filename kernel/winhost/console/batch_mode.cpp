// Batch mode and the start-up message queue.
#include "kernel/winhost/console/batch_mode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/log/kmcl_log.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/winhost/window/app_link.h"
#include "platform/paths.h"

batch_state batch;

namespace {

constexpr size_t NAME_MAX_CHARS = 5286;

void set_text(char *dst, const std::string &text)
{
    size_t n = text.size() < NAME_MAX_CHARS ? text.size() : NAME_MAX_CHARS;
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

void show_queue()
{
    std::string joined;
    for (auto &slot : batch.slots) {
        if (!slot[0])
            continue;
        if (!joined.empty())
            joined += ' ';
        joined += slot;
    }
    // Trailing line ends of the texts would split the one line.
    while (!joined.empty() && (joined.back() == '\n' || joined.back() == '\r'))
        joined.pop_back();
    for (char &c : joined)
        if (c == '\n' || c == '\r')
            c = ' ';
    // The box's title, the product's name, leads the line.
    std::fprintf(stderr, "%s\n", joined.c_str());
    std::fflush(stderr);
    // The desktop program's user reads no standard error (the program was
    // started from a file manager, say): the messages come up in a real
    // box, with the error icon, before start-up goes on or ends.
    if (app_link.message_box && app_link.main_frame)
        app_link.message_box(MSGBOX_STOP, nullptr, joined.c_str());
    ++batch.boxes_shown;
}

// The one report of a batch log that stopped; what it had not received is
// lost, so the run fails.
void report_log_failure(const char *reason)
{
    if (batch.log_failed)
        return;
    batch.log_failed = 1;
    std::fprintf(stderr, "error writing to batch log %s: %s; log stopped\n", batch.log_name, reason);
    std::fflush(stderr);
}

// Opens the batch log, the job's own file in the current folder, made
// anew at every run. A regular file of that name is replaced, a missing
// one is made: the log is a new file, made beside the name and renamed
// onto it before the first line is written (the writers' way), so a file
// that another name also links to (a hard link planted as job.log) keeps
// its bytes. Anything else of that name (a symbolic link, dangling or
// not, a FIFO, a folder, a device) is refused, with *irregular set: the
// log is never written through a link planted there (a received
// archive's job.log pointing elsewhere) nor into a FIFO, whose reader
// would hold the job. The descriptor or -1.
int open_log(const char *path, bool *irregular)
{
    const file_entry_kind kind = file_entry_at(path);
    if (kind != ENTRY_NONE && kind != ENTRY_REGULAR) {
        *irregular = true;
        return -1;
    }
    std::string temp;
    const int fd = file_temp_beside(path, &temp);
    if (fd < 0)
        return -1;
    // What is there now is looked at again by the rename, which never
    // replaces a FIFO or a device; a symbolic link put there since the
    // look above is replaced as a link, what it names kept.
    if (file_rename_over(temp, path) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int batch_parse_command(const char *command, int kmcl_log)
{
    set_text(batch.log_name, kmcl_log ? "korva.kmcl" : "korva.log");
    batch.job_name[0] = '\0';
    const char *p = command ? command : "";
    while (*p == ' ')
        ++p;
    if (!*p)
        return 1;
    set_text(batch.job_name, p);

    const char *word_end = p;
    while (*word_end && *word_end != ' ')
        ++word_end;
    std::string word(p, word_end);
    if (word.size() > 6 || (word != "do" && word != "run"))
        return 0;
    p = word_end;
    while (*p == ' ')
        ++p;
    if (!*p)
        return 0;

    // The name between plain quotes runs to the next double quote, between
    // compound quotes (as start-up writes a name that needs them) to the
    // closing compound quote, and without quotes to the next blank (the
    // do-file's arguments follow it).
    const bool compound = p[0] == '`' && p[1] == '"';
    const bool plain = *p == '"';
    if (compound)
        p += 2;
    else if (plain)
        ++p;
    std::string name;
    auto at_end = [&]() {
        if (compound)
            return p[0] == '"' && p[1] == '\'';
        return plain ? *p == '"' : *p == ' ';
    };
    while (*p && !at_end()) {
        if (name.size() >= NAME_MAX_CHARS)
            return 0;
        name.push_back(*p++);
    }
    if (!name.empty() && name.back() == ' ')
        name.pop_back();

    set_text(batch.job_name, name);
    size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = base.find('.');
    if (dot != std::string::npos)
        base.resize(dot);
    set_text(batch.log_name, base + (kmcl_log ? ".kmcl" : ".log"));
    return 0;
}

int batch_start(const char *command, int kmcl_log, const char *typed)
{
    std::string message;
    if (batch_parse_command(command, kmcl_log) == 1) {
        message = std::string(typed) + " specified with no command\n";
    } else {
        char path[PATH_BUF_SIZE];
        std::snprintf(path, sizeof path, "%s", batch.log_name);
        int fd = -1;
        bool irregular = false;
        if (path_make_absolute(path, sizeof path) == 0)
            // Readable as the user's umask allows, as every file a command writes.
            fd = open_log(path, &irregular);
        batch.log_fd = fd;
        if (fd >= 0) {
            kmcl_stream *s = interp.results_stream;
            int refused;
            if (kmcl_log) {
                refused = kmcl_log_attach(fd, LOG_ATTACH);
            } else {
                if (s && s->text_log_buffer)
                    kmcl_log_buffer_out(&s->text_logs, s->text_log_buffer);
                refused = s ? kmcl_text_log_attach(s, fd, LOG_ATTACH) : 1;
            }
            if (!refused) {
                // The log is where the session's output goes.
                if (s) {
                    s->line_callback = batch_results_device;
                    s->event_callback = batch_results_device;
                }
                return 0;
            }
            close(fd);
            batch.log_fd = -1;
        }
        char text[BATCH_NAME_SIZE + 32];
        std::snprintf(text, sizeof text, "unable to open `%s'\n", batch.log_name);
        message = text;
        if (irregular) {
            // The reason follows on the same line.
            message.pop_back();
            win_message_box(message.c_str());
            message = std::string("(file ") + batch.log_name + " " + FILE_NOT_REGULAR + ")\n";
        }
    }
    win_message_box(message.c_str());
    win_message_box(nullptr);
    return 1;
}

int32_t batch_results_device(void *data, const void *line, int32_t event)
{
    (void)data;
    (void)line;
    // Nobody is there to answer a pause: the output goes on.
    return event == KMCL_EV_MORE ? ' ' : 0;
}

bool batch_log_failure(int fd, int err)
{
    if (fd < 0 || fd != batch.log_fd)
        return false;
    report_log_failure(err ? std::strerror(err) : "the write came up short");
    return true;
}

bool batch_log_check()
{
    if (batch.log_fd < 0 || batch.log_failed)
        return batch.log_failed;
    for (int i = 0; i < kmcl_log.failed_count; ++i)
        if (kmcl_log.failed_fd[i] == batch.log_fd)
            return batch_log_failure(batch.log_fd, kmcl_log.failed_errno[i]);
    // Writes to a removed file succeed, but nobody can read what they write.
    struct stat st;
    if (fstat(batch.log_fd, &st) == 0 && st.st_nlink == 0)
        report_log_failure("the file has been removed");
    return batch.log_failed;
}

bool batch_log_close()
{
    if (batch.log_fd >= 0) {
        batch_log_check();
        // A file system may report a failed write only when the file closes.
        if (close(batch.log_fd) != 0)
            report_log_failure(std::strerror(errno));
        batch.log_fd = -1;
    }
    return batch.log_failed;
}

void win_message_box(const char *text)
{
    if (!text) {
        show_queue();
        return;
    }
    for (auto &slot : batch.slots) {
        if (!slot[0]) {
            set_text(slot, text);
            return;
        }
    }
    show_queue();
    for (int i = 1; i < 4; ++i)
        batch.slots[i][0] = '\0';
    set_text(batch.slots[0], text);
}

bool win_module_dir(char *buffer)
{
    std::string dir;
    if (plat_exe_dir(dir) != 0 || dir.empty())
        return true;
    if (dir.back() != '/')
        dir.push_back('/');
    if (dir.size() > 5285)
        return true;
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return false;
}
