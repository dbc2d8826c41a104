// Result codes, name and text conversion and the reply size of the
// automation object's methods.
#include "ui/automation/automation_reply.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include <QByteArray>
#include <QDBusVariant>
#include <QList>
#include <QStringList>
#include <QVariant>

#include "ui/shell/gui_text_conv.h"

const char *auto_error_name(int result)
{
    switch (result) {
    case AUTO_INVALID: return "org.korva.Automation.InvalidArgument";
    case AUTO_NOMEM: return "org.korva.Automation.OutOfMemory";
    case AUTO_BUSY: return "org.korva.Automation.Busy";
    default: return "org.korva.Automation.Failed";
    }
}

QString auto_strip(const QString &text)
{
    qsizetype a = 0, b = text.size();
    auto blank = [](QChar c) { return std::iswspace(static_cast<wint_t>(c.unicode())) != 0 || c.isSpace(); };
    while (a < b && blank(text[a]))
        ++a;
    while (b > a && blank(text[b - 1]))
        --b;
    return text.mid(a, b - a);
}

std::string auto_name_utf8(const QString &text, bool keep_blanks)
{
    const QByteArray u = (keep_blanks ? text : auto_strip(text)).toUtf8();
    return std::string(u.constData(), static_cast<size_t>(std::min<qsizetype>(u.size(), 128)));
}

QString auto_text(const char *utf8)
{
    return utf8 ? gui_cstring_from_utf8(utf8) : QString();
}

QString auto_text(const char *utf8, int64_t bytes)
{
    return utf8 && bytes > 0 ? QString::fromUtf8(utf8, static_cast<qsizetype>(bytes)) : QString();
}

namespace {

// The size of a string on the bus: its length word, UTF-8 bytes and NUL,
// padded to the next length word.
int64_t string_size(const QString &s)
{
    int64_t n = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // A surrogate pair (four bytes) counts two per half.
        n += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
    }
    return 4 + ((n + 1 + 3) & ~int64_t(3));
}

// An array: its length word, padding to the element alignment (at most 7)
// and its contents, which must stay within the array limit.
int64_t array_size(int64_t contents)
{
    return contents > AUTO_ARRAY_LIMIT ? -1 : 4 + 7 + contents;
}

int64_t value_size(const QVariant &v, int depth);

// A variant on the bus: its signature (at most a few bytes here) and
// padding before the value.
int64_t variant_size(const QVariant &v, int depth)
{
    const int64_t inner = value_size(v, depth + 1);
    return inner < 0 ? -1 : 8 + 8 + inner;
}

int64_t value_size(const QVariant &v, int depth)
{
    if (depth > 8)
        return -1;
    const int type = v.metaType().id();
    if (type == QMetaType::fromType<QDBusVariant>().id())
        return variant_size(v.value<QDBusVariant>().variant(), depth);
    if (type == QMetaType::fromType<QList<double>>().id())
        return array_size(8 * static_cast<int64_t>(v.value<QList<double>>().size()));
    if (type == QMetaType::fromType<QList<int>>().id())
        return array_size(4 * static_cast<int64_t>(v.value<QList<int>>().size()));
    if (type == QMetaType::QByteArray)
        return array_size(static_cast<int64_t>(v.toByteArray().size()));
    if (type == QMetaType::QString)
        return string_size(v.toString());
    if (type == QMetaType::QStringList) {
        int64_t n = 0;
        for (const QString &s : v.toStringList())
            n += string_size(s);
        return array_size(n);
    }
    if (type == QMetaType::QVariantList) {
        int64_t n = 0;
        for (const QVariant &e : v.toList()) {
            const int64_t k = variant_size(e, depth);
            if (k < 0)
                return -1;
            n += k;
            if (n > AUTO_ARRAY_LIMIT)
                return -1;
        }
        return array_size(n);
    }
    // A number, a truth value or nothing.
    return 8;
}

}  // namespace

int64_t auto_reply_size(const QVariant &value)
{
    return value_size(value, 0);
}

bool auto_reply_fits(const QVariant &value)
{
    const int64_t n = auto_reply_size(value);
    return n >= 0 && n <= AUTO_MESSAGE_LIMIT;
}
