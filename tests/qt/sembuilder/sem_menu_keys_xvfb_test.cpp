// The SEM Builder's menus as a user reads them, on a real X server with
// the test model's diagram: only the View menu's zoom items show a key
// beside them (Ctrl++, Ctrl+- and Ctrl+0), and Undo and Redo theirs
// (Ctrl-Z, Ctrl-Y); every other item shows none;
// and the keys still do their commands when typed on the canvas: the zoom
// keys, Ctrl+A and Ctrl+D (the model hears the selection), while the key
// of a greyed item (Ctrl+S on an unchanged diagram) does nothing.
#include <QtTest>

#include <QMenu>
#include <QMenuBar>

#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"

namespace {

SemBuilderFrame *frame = nullptr;
QWidget *canvas = nullptr;

QString signal_of(const char *verb, const char *arg)
{
    return QStringLiteral("kavu: sg__global.signal(\"b\", \"%1\", `\"%2\"'").arg(QLatin1String(verb), QLatin1String(arg));
}

// The key text a menu shows at the right of an item.
QString shown_key(const QAction *a)
{
    const int tab = a->text().indexOf(QLatin1Char('\t'));
    if (tab >= 0) return a->text().mid(tab + 1);
    return a->shortcut().toString(QKeySequence::NativeText);
}

// Walks the menu that a click opened and its submenus (each opened by a
// click on its caption), collecting "caption=key" for every item.
void collect(QMenu *m, const QString &path, QStringList *out, int depth = 0)
{
    if (!m || depth > 4) return;
    for (QAction *a : m->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QString name = path + QLatin1Char('/') + ui_caption(a);
        if (a->menu()) {
            bool ok = false;
            QMenu *sub = ui_click_in_menu(m, a, &ok);
            collect(ok ? sub : nullptr, name, out, depth + 1);
            continue;
        }
        out->append(name + QLatin1Char('=') + shown_key(a));
    }
}

}  // namespace

class SemMenuKeysXvfbTest : public QObject {
    Q_OBJECT

    void activate()
    {
        frame->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(frame->isActiveWindow(), 20000);
        canvas->setFocus();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(sem_qt_start());
        QVERIFY(sem_qt_define_logger());
        gui_services_install();
        dialog_host_install();
        gr_device *dev = nullptr;
        frame = sem_qt_shown_frame(&dev, 960, 700);
        QVERIFY(frame);
        canvas = gui_sem_view_by_handle(dev);
        QVERIFY(canvas);
    }
    void cleanupTestCase() { sem_qt_close_all(); }

    void onlyTheZoomItemsShowKeys()
    {
        activate();
        QStringList items;
        for (QAction *top : frame->menuBar()->actions()) {
            if (!top->isVisible() || !top->menu()) continue;
            QMenu *m = ui_click_bar(frame->menuBar(), top);
            QVERIFY2(m, qPrintable(ui_caption(top)));
            collect(m, ui_caption(top), &items);
            ui_close_menus();
        }
        QVERIFY(items.size() > 20);
        // Undo and Redo get their keys from their update, with their texts.
        const QStringList zoom{QStringLiteral("View/Zoom In=Ctrl++"), QStringLiteral("View/Zoom Out=Ctrl+-"),
                               QStringLiteral("View/Zoom to Fit=Ctrl+0"), QStringLiteral("Edit/Undo=Ctrl-Z"),
                               QStringLiteral("Edit/Redo=Ctrl-Y")};
        for (const QString &z : zoom) QVERIFY2(items.contains(z), qPrintable(items.join(QLatin1String(", "))));
        QStringList keyed;
        for (const QString &i : items)
            if (!i.endsWith(QLatin1Char('=')) && !zoom.contains(i)) keyed << i;
        QVERIFY2(keyed.isEmpty(), qPrintable(keyed.join(QLatin1String(", "))));
    }

    void zoomKeys()
    {
        activate();
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
        } in[] = {{Qt::Key_Equal, Qt::ControlModifier}, {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier}};
        for (const auto &k : in) {
            QTest::keyClick(canvas, Qt::Key_0, Qt::ControlModifier);
            const QString fitted = frame->zoomText();
            QTest::keyClick(canvas, k.key, k.mods);
            QTRY_VERIFY_WITH_TIMEOUT(frame->zoomText() != fitted, 20000);
            const QString bigger = frame->zoomText();
            QTest::keyClick(canvas, Qt::Key_Minus, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(frame->zoomText() != bigger, 20000);
        }
    }

    void commandKeysWithoutMenuText()
    {
        activate();
        const struct {
            Qt::Key key;
            const char *expected;
        } cases[] = {{Qt::Key_A, "Selected|0 1 2"}, {Qt::Key_D, "Selected|"}};
        for (const auto &c : cases) {
            const char *bar = std::strchr(c.expected, '|');
            const std::string verb(c.expected, bar);
            desktop_effect e = desktop_observe([&] { QTest::keyClick(canvas, c.key, Qt::ControlModifier); });
            QVERIFY2(e.text().contains(signal_of(verb.c_str(), bar + 1)), qPrintable(e.text()));
        }
        // Save is greyed on a diagram that has not changed: its key does
        // nothing either.
        QAction *save = ui_menu_item(frame->menuBar(), {"File", "Save"});
        QVERIFY(save);
        QVERIFY(!save->isEnabled());
        desktop_effect e = desktop_observe([&] { QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier); });
        QVERIFY2(!e.text().contains(QLatin1String("QFileDialog")) && !e.text().contains(QLatin1String("signal")),
                 qPrintable(e.text()));
    }
};

QTEST_MAIN(SemMenuKeysXvfbTest)
#include "sem_menu_keys_xvfb_test.moc"
