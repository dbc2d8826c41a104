// The Viewer's lookup dialogs answered in place of the user: what each
// hands on to its link, what it remembers, the net preselection, the site
// shared by the download and update dialogs, and an empty OK as Cancel;
// and the links that open them.
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "kernel/interp/core/files/maker_sites.h"
#include "tests/qt/viewer/viewer_fixture.h"
#include "ui/viewer/viewer_lookup.h"

namespace {

// The answer the next dialog gets: the text typed, the radio button
// chosen (by name), accepted or not; what it showed is kept.
struct answer_t {
    QString typed, radio;
    bool accept = true;
    QString shown, shown_radio, object;
} answer;

int answer_dialog(QDialog *d)
{
    answer.object = d->objectName();
    auto *edit = d->findChild<QLineEdit *>("edit");
    answer.shown = edit ? edit->text() : QString();
    for (QRadioButton *r : d->findChildren<QRadioButton *>())
        if (r->isChecked()) answer.shown_radio = r->objectName();
    if (edit) edit->setText(answer.typed);
    if (!answer.radio.isEmpty())
        if (auto *r = d->findChild<QRadioButton *>(answer.radio)) r->setChecked(true);
    return answer.accept ? QDialog::Accepted : QDialog::Rejected;
}

}  // namespace

class ViewerLookupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(viewer_test_start());
        viewer_lookup.run = answer_dialog;
    }
    void cleanup() { viewer_close_everything(); }

    void theGenericDialogs()
    {
        struct {
            bool (*dialog)(viewer_tw *, std::string *);
            const char *object, *typed, *argument;
        } cases[] = {
            {viewer_command_dialog, "Command", "  regress  ", "regress"},
            {viewer_adosearch_dialog, "Adosrch", "\"my prog\"", ", find(\"my prog\")"},
            {viewer_view_dialog, "View", "\"my file.log\"", "\"my file.log\""},
            {viewer_netfrom_dialog, "Netfrom", "https://site.example/pkgs", "from \"https://site.example/pkgs\""},
        };
        for (const auto &c : cases) {
            answer = {};
            answer.typed = c.typed;
            std::string text;
            QVERIFY(c.dialog(nullptr, &text));
            QCOMPARE(answer.object, QString(c.object));
            QCOMPARE(text, std::string(c.argument));
        }
        // Remembered without the quotes; shown again the next time.
        QCOMPARE(viewer_lookup.file, std::string("my file.log"));
        answer = {};
        answer.typed = "";
        std::string text = "untouched";
        QVERIFY(!viewer_view_dialog(nullptr, &text));   // an empty OK is a Cancel
        QCOMPARE(answer.shown, QString("my file.log"));
        QCOMPARE(text, std::string("untouched"));
        QCOMPARE(viewer_lookup.file, std::string("my file.log"));
        // The update dialog shows the site typed into the download dialog.
        answer = {};
        answer.typed = "https://other.example";
        QVERIFY(viewer_updfrom_dialog(nullptr, &text));
        QCOMPARE(answer.shown, QString("https://site.example/pkgs"));
        QCOMPARE(text, std::string("from \"https://other.example\""));
        // Cancel leaves the remembered text alone.
        answer = {};
        answer.typed = "changed";
        answer.accept = false;
        QVERIFY(!viewer_command_dialog(nullptr, &text));
        QCOMPARE(viewer_lookup.command, std::string("regress"));
    }

    void theKeywordSearch()
    {
        struct {
            const char *radio, *argument;
        } cases[] = {{"net", "anova, net"}, {"docs", "anova, local"}, {"all", "anova"}};
        for (const auto &c : cases) {
            answer = {};
            answer.typed = "anova";
            answer.radio = c.radio;
            std::string text;
            QCOMPARE(viewer_keyword_search_dialog(nullptr, &text, false), 14);
            QCOMPARE(text, std::string(c.argument));
            QCOMPARE(int(viewer_lookup.net_preselect), 0);
        }
        // A cancelled net search leaves the net preselection for the next
        // plain search (link kind 5).
        answer = {};
        answer.accept = false;
        std::string text;
        QCOMPARE(viewer_keyword_search_dialog(nullptr, &text, true), 0);
        QCOMPARE(answer.shown_radio, QString("net"));
        QCOMPARE(int(viewer_lookup.net_preselect), 1);
        answer = {};
        answer.accept = false;
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "t1", 12));
        QVERIFY(!viewer_open_topic(w, "", 5));
        QCOMPARE(answer.object, QString("LOOKSRCH"));
        QCOMPARE(answer.shown_radio, QString("net"));
        QCOMPARE(answer.shown, QString("anova"));
        // Kind 2 opens the command dialog, and its answer the help page.
        answer = {};
        answer.typed = "anova";
        QVERIFY(viewer_open_topic(w, "help_d", -1));
        QCOMPARE(answer.object, QString("Command"));
        QCOMPARE(w->title, std::string("help anova"));
        // Kind 27 searches again for the keywords last entered.
        viewer_lookup.keywords = "regression";
        QVERIFY(viewer_open_topic(w, "", 27));
        QCOMPARE(w->title, std::string("search regression"));
    }
};

QTEST_MAIN(ViewerLookupTest)
#include "viewer_lookup_test.moc"
