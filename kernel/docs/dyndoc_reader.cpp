// The command reader of a dynamic document's dd_do blocks.
#include "kernel/docs/dyndoc_reader.h"

#include "kernel/interp/core/textfile_reader.h"
#include "kernel/programs/store/dofile_reader.h"

namespace {

// Hands dd_do commands to the runner by wrapping the document in a dofile_source marked dyndoc and
// letting dofile_gui_read do the parsing. Two variables outlive a call: held_echo, where echo text
// goes while set, and last_fault, which waits for dyndoc_reader_fault.
int last_fault = 0;
std::string *held_echo = nullptr;

int read_document(void *self, int *status)
{
    return textfile_getc(static_cast<textfile_reader *>(self), status);
}

}  // namespace

int dyndoc_read_command(char *buf, textfile_reader *reader, int64_t size, int delimit_mode, int *end_flag)
{
    *end_flag = 0;
    if (!reader) {
        if (buf && size > 0) buf[0] = '\0';
        *end_flag = 1;
        return 0;
    }
    dofile_source source;
    source.read = read_document;
    source.self = reader;
    source.echo = 1;
    source.dyndoc = 1;
    source.echo_to = held_echo;
    const int n = dofile_gui_read(buf, &source, size, delimit_mode, end_flag);
    // A later read without a fault leaves an earlier one standing.
    if (source.fault) last_fault = source.fault;
    return n;
}

void dyndoc_hold_echo(std::string *to) { held_echo = to; }

int dyndoc_reader_fault()
{
    const int f = last_fault;
    last_fault = 0;
    return f;
}
