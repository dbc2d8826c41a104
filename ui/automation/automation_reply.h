// What every method of the automation object shares: its result codes and
// the bus errors they become, the conversion of names and texts between the
// bus (UTF-16 in Qt's strings) and the kernel (UTF-8), and the size budget
// that keeps a reply within the bus's message limits.
#pragma once
#include <cstdint>
#include <string>

#include <QString>

// A method's result. 87 and 14 keep their kernel-side meaning (argument out
// of range or no such object; memory refused); each non-zero result is sent
// as a bus error, so that no failure reads as success.
enum auto_result : int {
    AUTO_OK = 0,
    AUTO_INVALID = 87,                                    // org.korva.Automation.InvalidArgument
    AUTO_NOMEM = 14,                                      // org.korva.Automation.OutOfMemory
    AUTO_FAIL = static_cast<int>(0x80004005u),            // org.korva.Automation.Failed
    AUTO_BUSY = static_cast<int>(0x8001010Au),            // org.korva.Automation.Busy
};

// The bus error name of a non-zero result (Failed for one not listed).
const char *auto_error_name(int result);

// A name argument: stripped of white space at both ends unless keep_blanks,
// converted to UTF-8 and cut after 128 bytes.
std::string auto_name_utf8(const QString &text, bool keep_blanks = false);
// The text argument stripped of white space at both ends (the blanks that
// the C library's iswspace takes, Unicode spaces among them).
QString auto_strip(const QString &text);
// A kernel text (UTF-8, bytes that are not UTF-8 replaced by U+FFFD) as a
// bus string; null gives an empty string.
QString auto_text(const char *utf8);
QString auto_text(const char *utf8, int64_t bytes);

// The bus's limits on one message: the protocol caps an array's contents
// at 64 MiB and a whole message at 128 MiB; room is kept for the header.
constexpr int64_t AUTO_ARRAY_LIMIT = int64_t(1) << 26;
constexpr int64_t AUTO_MESSAGE_LIMIT = (int64_t(1) << 27) - 65536;

class QVariant;

// The marshalled size of a reply value, an upper bound of what the bus
// carries (alignment padding counted at its largest); -1 when one of its
// arrays is beyond the array limit. A reply whose size is -1 or beyond the
// message limit is refused as out of memory, never handed to the bus.
int64_t auto_reply_size(const QVariant &value);
bool auto_reply_fits(const QVariant &value);
