// Recent-file lists: temporary files left out, addresses moved to the
// front, the menu's captions and the empty list's item.
#include <QtTest>

#include <QAction>
#include <QDir>
#include <QMenu>

#include "ui/panes/recent_list.h"

// Checks the recent-file list and the menu built from it. A table drives the temporary-file test,
// and the other tests build a list with a base id and a capacity, change it through Add or
// SetEntries, and compare the resulting order or the menu's actions. Each test makes its own list,
// so the slots share no state.
class RecentListTest : public QObject {
    Q_OBJECT
private slots:
    void tmpFiles_data();
    void tmpFiles();
    void captions();
    void addressesMoveToFront();
    void filesMoveToFront();
    void menuItems();
};

void RecentListTest::tmpFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("tmp");
    QTest::newRow("capitals") << "/work/x.TMP" << true;
    QTest::newRow("lower") << "/work/x.tmp" << true;
    // Trailing blanks don't hide the extension, but a blank right after the dot, as in the next
    // row, makes it a different one.
    QTest::newRow("trailing blanks") << "/work/x.Tmp  " << true;
    QTest::newRow("blank after the dot") << "/work/x. tmp" << false;
    QTest::newRow("a dataset") << "/work/x.dta" << false;
    QTest::newRow("tmp inside") << "/work/x.tmp.do" << false;
    QTest::newRow("no dot") << "/work/tmp" << false;
}

void RecentListTest::tmpFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, tmp);
    QCOMPARE(gui_is_tmp_file(path), tmp);
    // The predicate and the list must agree: Add leaves the list empty exactly when the path
    // counts as temporary.
    CKrRecentFileList list(8200, 5);
    list.Add(path);
    QCOMPARE(list.entries().isEmpty(), tmp);
}

void RecentListTest::captions()
{
    QStringList got;
    for (int i = 1; i <= 12; ++i)
        got << gui_recent_caption_prefix(i);
    // From 1 to 9 the digit is the mnemonic; 10 uses its 0, and later numbers have none, so no key
    // is claimed twice.
    QCOMPARE(got, QStringList({"&1 ", "&2 ", "&3 ", "&4 ", "&5 ", "&6 ", "&7 ", "&8 ", "&9 ", "1&0 ", "11 ", "12 "}));
}

void RecentListTest::addressesMoveToFront()
{
    CKrRecentFileList list(8100, 4);
    list.SetEntries({"/d/a.dta", "/d/b.dta", "https://example.org/c.dta", "/d/d.dta"});
    // Already third: it moves to the front, the two before it move down,
    // the last stays.
    list.Add("https://example.org/c.dta");
    QCOMPARE(list.entries(), QStringList({"https://example.org/c.dta", "/d/a.dta", "/d/b.dta", "/d/d.dta"}));
    // Case counts: another address; the full list drops its last entry.
    list.Add("HTTPS://example.org/C.dta");
    QCOMPARE(list.entries(),
             QStringList({"HTTPS://example.org/C.dta", "https://example.org/c.dta", "/d/a.dta", "/d/b.dta"}));
}

void RecentListTest::filesMoveToFront()
{
    CKrRecentFileList list(8200, 3);
    list.Add("/d/a.do");
    list.Add("/d/b.do");
    list.Add("/d/./a.do");   // the same file
    QCOMPARE(list.entries(), QStringList({"/d/a.do", "/d/b.do"}));
    list.Add("/d/c.do");
    list.Add("/d/e.do");
    // With room for three, adding c gives c, a, b; adding e then pushes out b, the oldest.
    QCOMPARE(list.entries(), QStringList({"/d/e.do", "/d/c.do", "/d/a.do"}));
    list.Add("rel.do");   // made absolute
    QCOMPARE(list.entries().first(), QDir::current().absoluteFilePath("rel.do"));
}

void RecentListTest::menuItems()
{
    QMenu menu;
    CKrRecentFileList list(8200, 20);
    gui_update_recent_files_menu(list, &menu);
    // An empty list still yields one item, disabled so that it can't be chosen.
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(menu.actions()[0]->text(), QString("ITEM_NONE"));
    QVERIFY(!menu.actions()[0]->isEnabled());
    QStringList entries;
    for (int i = 1; i <= 12; ++i)
        entries << QString("/d/f%1.do").arg(i);
    entries[1] = "/d/R&D.do";
    entries[2] = "https://example.org/a&b.do";
    // 91 characters, too long for a caption, so its middle must give way.
    entries[3] = "/" + QString(40, 'x') + "/" + QString(40, 'y') + "/data.dta";
    list.SetEntries(entries);
    gui_update_recent_files_menu(list, &menu);
    const QList<QAction *> a = menu.actions();
    // The second update replaces the placeholder item instead of adding to it.
    QCOMPARE(a.size(), 12);
    QCOMPARE(a[0]->text(), QString("&1 /d/f1.do"));
    // Qt takes a single ampersand as a mnemonic mark; doubled, it shows as itself.
    QCOMPARE(a[1]->text(), QString("&2 /d/R&&D.do"));
    QCOMPARE(a[2]->text(), QString("&3 https://example.org/a&b.do"));
    // Skips the three characters of "&4 ", leaving only the shortened path to measure.
    const QString compact = a[3]->text().mid(3);
    QVERIFY(compact.size() <= 63);
    QVERIFY(compact.endsWith("/data.dta") && compact.contains("..."));
    QCOMPARE(a[9]->text(), QString("1&0 /d/f10.do"));
    QCOMPARE(a[10]->text(), QString("11 /d/f11.do"));
    // An item's data is the base id plus its zero-based position, so the twelfth carries 8211.
    QCOMPARE(a[11]->data().toInt(), 8200 + 11);
    QVERIFY(a[11]->isEnabled());
}

QTEST_MAIN(RecentListTest)
#include "recent_list_test.moc"
