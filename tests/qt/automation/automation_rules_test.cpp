// The rules that the automation object's methods share, without a bus:
// storage-type codes, names and texts between the bus and the kernel, the
// bus errors of the result codes, the words of the refusal tests, and the
// size of a reply against the bus's limits.
#include <QtTest>

#include <QDBusVariant>

#include "kernel/data/store/dsa_types.h"
#include "ui/automation/automation_methods.h"
#include "ui/automation/automation_reply.h"

class AutomationRules : public QObject {
    Q_OBJECT
private slots:
    void storageTypeCodes()
    {
        const struct {
            uint16_t storage;
            int code;
        } cases[] = {{1, 1},           {10, 10},          {244, 244},        {245, 244},         {300, 244},
                     {2045, 244},      {ST_STRL, 244},    {ST_DOUBLE, 255},  {ST_FLOAT, 254},    {ST_LONG, 253},
                     {ST_INT, 252},    {ST_BYTE, 251},    {ST_OLD_DOUBLE, 255}, {ST_OLD_FLOAT, 254},
                     {ST_OLD_LONG, 253}, {ST_OLD_INT, 252}, {ST_OLD_BYTE, 251}, {0, 0},
                     {2046, 0},        {ST_FILEPOS, 0}};
        for (const auto &c : cases)
            QVERIFY2(auto_type_code(c.storage) == c.code, qPrintable(QString::number(c.storage)));
    }

    void namesBetweenBusAndKernel()
    {
        const struct {
            QString text;
            bool keep_blanks;
            std::string utf8;
        } cases[] = {
            {"  abc\t", false, "abc"},
            {"  abc\t", true, "  abc\t"},
            {QString::fromUtf8("\xC2\xA0x\xE3\x80\x80"), false, "x"},   // no-break and ideographic spaces
            {QString(200, 'a'), false, std::string(128, 'a')},
            {QString(100, QChar(0xE4)), false, std::string(QString(64, QChar(0xE4)).toUtf8().constData())},
            {QString(), false, ""},
        };
        for (const auto &c : cases)
            QCOMPARE(auto_name_utf8(c.text, c.keep_blanks), c.utf8);
        // Bytes that are not UTF-8 come back as U+FFFD.
        QCOMPARE(auto_text("a\xFF" "b"), QString::fromUtf8("a\xEF\xBF\xBD" "b"));
        QCOMPARE(auto_text(nullptr), QString());
    }

    void errorNames()
    {
        QCOMPARE(QString(auto_error_name(AUTO_INVALID)), QStringLiteral("org.korva.Automation.InvalidArgument"));
        QCOMPARE(QString(auto_error_name(AUTO_NOMEM)), QStringLiteral("org.korva.Automation.OutOfMemory"));
        QCOMPARE(QString(auto_error_name(AUTO_FAIL)), QStringLiteral("org.korva.Automation.Failed"));
        QCOMPARE(QString(auto_error_name(AUTO_BUSY)), QStringLiteral("org.korva.Automation.Busy"));
    }

    void abbreviations()
    {
        const struct {
            const char *word;
            bool is;
        } cases[] = {{"pr", false}, {"pro", true}, {"prog", true}, {"progra", true}, {"program", true},
                     {"programs", false}, {"Prog", false}, {"", false}, {"prox", false}};
        for (const auto &c : cases)
            QVERIFY2(auto_abbreviates(c.word, "program", "pro") == c.is, c.word);
    }

    void replySizeAgainstTheBusLimits()
    {
        // One array may carry 2^26 bytes: 2^23 doubles, not one more.
        QVERIFY(auto_reply_fits(QVariant::fromValue(QList<double>(1 << 23))));
        QVERIFY(!auto_reply_fits(QVariant::fromValue(QList<double>((1 << 23) + 1))));
        QVERIFY(!auto_reply_fits(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QList<double>((1 << 23) + 1))))));
        // Strings count their length word, bytes, NUL and padding: 2^21
        // strings of 28 bytes fill one array exactly.
        QVERIFY(auto_reply_fits(QStringList(1 << 21, QString(27, 'x'))));
        QVERIFY(!auto_reply_fits(QStringList(1 << 21, QString(28, 'x'))));
        // Texts beyond ASCII count their UTF-8 bytes.
        QCOMPARE(auto_reply_size(QString(10, QChar(0x20AC))) - auto_reply_size(QString(10, 'e')), (int64_t)20);
        // A block of arrays: each inner one may fit while the whole does not.
        QVariantList block;
        for (int i = 0; i < 3; ++i)
            block.append(QVariant::fromValue(QList<double>(1 << 22)));
        QVERIFY(!auto_reply_fits(block));
        block.removeLast();
        QVERIFY(!auto_reply_fits(block));   // two halves and their variant headers pass 2^26
        block.removeLast();
        QVERIFY(auto_reply_fits(block));
    }
};

QTEST_GUILESS_MAIN(AutomationRules)
#include "automation_rules_test.moc"
