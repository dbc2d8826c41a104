// The built-in layouts chosen with the mouse from Edit > Preferences > Load
// Preference Set, on a real X server: the Widescreen layout takes its own
// width (the saved one) whatever layout came before, so that Widescreen
// after Compact gives the window back the width Widescreen gave it, not
// the narrow Compact one; Compact twice does not keep shrinking it. A
// picture of the window is kept.
#include <QtTest>

#include <QMenuBar>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

// Chooses the layout's item with the mouse; the window's width once it
// has settled (a question on the way answered with its default button).
int choose_layout(const QString &caption)
{
    desktop_observe([&] { ui_click_menu_path(frame->menuBar(), {"Edit", "Preferences", "Load Preference Set", caption}); },
                    [](QWidget *w) {
                        if (auto *d = qobject_cast<QDialog *>(w))
                            d->accept();
                    });
    ui_close_menus();
    int w = frame->width();
    QTest::qWaitFor(
        [&] {
            const int now = frame->width();
            const bool same = now == w;
            w = now;
            return same;
        },
        300);
    return frame->width();
}

}  // namespace

class LayoutWidthXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }
    void widescreenAfterCompact();
};

void LayoutWidthXvfbTest::widescreenAfterCompact()
{
    const int wide = choose_layout(QStringLiteral("Widescreen Layout (default)"));
    const int compact = choose_layout(QStringLiteral("Compact Layout"));
    QVERIFY2(compact < wide, qPrintable(QStringLiteral("%1 %2").arg(wide).arg(compact)));
    const int compact_again = choose_layout(QStringLiteral("Compact Layout"));
    QCOMPARE(compact_again, compact);
    const int wide_again = choose_layout(QStringLiteral("Widescreen Layout (default)"));
    qt_keep_picture(frame, QStringLiteral("layout_widescreen_after_compact.png"));
    QCOMPARE(wide_again, wide);
}

QTEST_MAIN(LayoutWidthXvfbTest)
#include "layout_width_xvfb_test.moc"
