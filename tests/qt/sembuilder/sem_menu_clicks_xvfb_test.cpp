// The SEM Builder's menu bar chosen with the mouse, on a real X server with
// the test model's diagram in its window: each item and what it did, the
// model told through its signal line, a file dialog, a Viewer page, a view
// option, or a box naming a dialog that is not installed. The items that
// need a fitted model or an undo step are greyed with this diagram. A
// picture is kept.
#include <QtTest>

#include <QMenuBar>
#include <QMessageBox>

#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"

namespace {

SemBuilderFrame *frame = nullptr;

// The signal line the model hears for a verb and its argument.
QString signal_of(const char *verb, const char *arg)
{
    return QStringLiteral("kavu: sg__global.signal(\"b\", \"%1\", `\"%2\"'").arg(QLatin1String(verb), QLatin1String(arg));
}

}  // namespace

class SemMenuClicksXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(sem_qt_start());
        QVERIFY(sem_qt_define_logger());
        // The dialogs and message boxes as the program has them.
        gui_services_install();
        dialog_host_install();
        gr_device *dev = nullptr;
        frame = sem_qt_shown_frame(&dev, 960, 700);
        QVERIFY(frame);
    }
    void items_data();
    void items();
    void cleanupTestCase()
    {
        if (frame)
            qt_keep_picture(frame, QStringLiteral("sem_menu_clicks.png"));
        sem_qt_close_all();
    }
};

void SemMenuClicksXvfbTest::items_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("File/New") << "File/New" << "sg__global.signal(\"\", \"New\"";
    QTest::newRow("File/Open") << "File/Open" << "modal QFileDialog: Open";
    QTest::newRow("File/Save As...") << "File/Save As..." << "modal QFileDialog: Save As";
    QTest::newRow("Edit/Select All") << "Edit/Select All" << signal_of("Selected", "0 1 2");
    QTest::newRow("Edit/Rename Diagram...") << "Edit/Rename Diagram..." << "could not be opened";
    QTest::newRow("Edit/Clone Diagram") << "Edit/Clone Diagram" << signal_of("Clone", "");
    QTest::newRow("Object/Properties...") << "Object/Properties..." << signal_of("SelectionsDlg", "");
    const struct {
        const char *item, *arg;
    } aligns[] = {{"Top", "htop"}, {"Horizontal Center", "hcenter"}, {"Bottom", "hbottom"},
                  {"Left", "vleft"}, {"Vertical Center", "vcenter"}, {"Right", "vright"}};
    for (const auto &a : aligns)
        QTest::newRow(qPrintable(QStringLiteral("Object/Align/") + a.item))
            << QStringLiteral("Object/Align/") + a.item << signal_of("Align", a.arg);
    QTest::newRow("Object/Deselect") << "Object/Deselect" << signal_of("Selected", "");
    QTest::newRow("Estimation/Estimate...") << "Estimation/Estimate..." << signal_of("Estimate", "");
    QTest::newRow("Estimation/Clear Estimates") << "Estimation/Clear Estimates" << signal_of("ClearEst", "");
    // The post-estimation items open dialogs that are not installed.
    for (const char *p : {"Estimation/Testing and CIs/Modification Indices",
                          "Estimation/Testing and CIs/Equation-Level Wald Tests",
                          "Estimation/Goodness of Fit/Overall Goodness of Fit",
                          "Estimation/Group Statistics/Group-Level Goodness of Fit",
                          "Estimation/Other/Report the Model in Matrix Form"})
        QTest::newRow(p) << QString::fromLatin1(p) << "could not be opened";
    // A prediction needs a fitted model first, and says so.
    QTest::newRow("Estimation/Predictions/Factor Scores") << "Estimation/Predictions/Factor Scores" << "fit a model";
    QTest::newRow("Settings/Automation...") << "Settings/Automation..." << signal_of("LaunchDlg", "automation");
    QTest::newRow("Settings/Variables/All Latent...")
        << "Settings/Variables/All Latent..." << signal_of("LaunchDlg", "variables_prop latent");
    QTest::newRow("Settings/Connections/Paths...")
        << "Settings/Connections/Paths..." << signal_of("LaunchDlg", "connections_prop path");
    QTest::newRow("Settings/Text...") << "Settings/Text..." << signal_of("LaunchDlg", "text_prop text");
    QTest::newRow("Settings/Area...") << "Settings/Area..." << signal_of("LaunchDlg", "area_prop area");
    QTest::newRow("Settings/Settings Defaults") << "Settings/Settings Defaults" << signal_of("ClearPrefs", "");
    QTest::newRow("View/Zoom In") << "View/Zoom In" << "shown sem_hscroll";
    QTest::newRow("View/Show Grid") << "View/Show Grid" << "toggled";
    QTest::newRow("View/Adjust Canvas Size...") << "View/Adjust Canvas Size..." << "could not be opened";
    QTest::newRow("View/Confidence Level...") << "View/Confidence Level..." << signal_of("LaunchDlg", "level");
    QTest::newRow("Help/SEM Builder") << "Help/SEM Builder" << "window ViewerFrame";
    QTest::newRow("Help/Example Diagrams") << "Help/Example Diagrams" << "window ViewerFrame";
}

void SemMenuClicksXvfbTest::items()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    const QStringList captions = path.split(QLatin1Char('/'));
    QAction *item = ui_menu_item(frame->menuBar(), captions);
    const bool checked = item && item->isChecked();
    QStringList boxes;
    bool chosen = false;
    desktop_effect e = desktop_observe([&] { chosen = ui_click_menu_path(frame->menuBar(), captions); },
                                       [&](QWidget *w) {
                                           if (auto *box = qobject_cast<QMessageBox *>(w))
                                               boxes << box->text();
                                           if (auto *d = qobject_cast<QDialog *>(w))
                                               d->reject();
                                           else
                                               w->close();
                                       });
    ui_close_menus();
    QVERIFY2(chosen, qPrintable(path + QStringLiteral(" could not be chosen")));
    QString got = e.text() + QStringLiteral(" | boxes ") + boxes.join(QLatin1String(" / "));
    if (item && item->isCheckable() && item->isChecked() != checked)
        got += QStringLiteral(" | toggled");
    desktop_close_opened(e);
    // A toggle goes back, and zooming in is undone, by their items.
    if (path == QLatin1String("View/Show Grid"))
        desktop_observe([&] { ui_click_menu_path(frame->menuBar(), captions); });
    if (path == QLatin1String("View/Zoom In"))
        desktop_observe([&] { ui_click_menu_path(frame->menuBar(), {"View", "Zoom to Fit"}); });
    QVERIFY2(got.contains(expected), qPrintable(QStringLiteral("got: ") + got));
}

QTEST_MAIN(SemMenuClicksXvfbTest)
#include "sem_menu_clicks_xvfb_test.moc"
