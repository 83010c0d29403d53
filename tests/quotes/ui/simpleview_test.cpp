// The simple view's lines, colours, place and opacity.
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "base/settings.h"
#include "fixtures.h"
#include "gui/placement.h"
#include "quotes/ui/simpleview.h"

using namespace tolvan;
using namespace tolvan::test;

// Qt Test runs each private slot as a test. They open a TempHome and load the settings first, and
// write any saved values before the view exists, because it places itself on construction. The
// home is declared before the view and so is destroyed after it, which matters because the view
// writes its settings when it is destroyed.
class TestSimpleView : public QObject {
    Q_OBJECT
private slots:
    void linesUpdateInPlaceWithColours();
    void placeFromSettings_data();
    void placeFromSettings();
    void settingsWrittenAtDestruction();
    void keys();
    void longLinesWidenWithinTheScreen();
    void keptInsideTheScreen_data();
    void keptInsideTheScreen();
    void placedForTheLock();
};

void TestSimpleView::linesUpdateInPlaceWithColours() {
    TempHome home;
    LoadSettings();
    TFrmView view(nullptr, {});
    // A line is key, "=", a style number, "|" and the rest. The view shows the key, a blank and
    // the rest; the number only picks colour and weight.
    view.ShowQuoteLine(K(u8"삼성전자(005930)=1|70,000원(1.45%)"));
    view.ShowQuoteLine(K(u8"하이닉스(000660)=-2|100,000원(30%)"));
    view.ShowQuoteLine(K(u8"NAVER(035420)=0|200,000원"));
    view.ShowQuoteLine(K(u8"카카오(035720)=2|50,000원(30%)"));
    // Again by key: the line changes in place.
    view.ShowQuoteLine(K(u8"삼성전자(005930)=-1|68,000원(1.45%)"));
    // The updated line keeps the first place, and its new text comes from the last call, which had
    // the same key before the "=".
    QCOMPARE(view.LineTexts(),
             (QStringList{U(u8"삼성전자(005930) 68,000원(1.45%)"),
                          U(u8"하이닉스(000660) 100,000원(30%)"), U(u8"NAVER(035420) 200,000원"),
                          U(u8"카카오(035720) 50,000원(30%)")}));
    struct Expect {
        uint32_t rgb;
        bool bold;
    };
    // By line: -1 gives 0x0000ff plain, -2 the same colour in bold, 0 gives 0x000000 plain and 2
    // gives 0xff0000 in bold. The first line's earlier number 1 was replaced by the update.
    const Expect expected[] = {
        {0x0000ff, false}, {0x0000ff, true}, {0x000000, false}, {0xff0000, true}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(view.LineStyle(i).rgb, expected[i].rgb);
        QCOMPARE(view.LineStyle(i).bold, expected[i].bold);
    }
    view.ClearText();
    QVERIFY(view.LineTexts().isEmpty());
}

// Qt Test runs placeFromSettings once for each row. A -1 stands for the default of that coordinate
// alone, so "100|-1" fixes the left and leaves the top to the default. The saved grade 50 comes
// back as opacity 100, while 245 passes unchanged.
void TestSimpleView::placeFromSettings_data() {
    QTest::addColumn<QString>("pos");
    QTest::addColumn<int>("grade");
    QTest::addColumn<bool>("defaultLeft");
    QTest::addColumn<int>("opacity");
    QTest::newRow("default corner") << "-1|-1" << 245 << true << 245;
    QTest::newRow("left 100, top -1") << "100|-1" << 50 << false << 100;
}

void TestSimpleView::placeFromSettings() {
    QFETCH(QString, pos);
    QFETCH(int, grade);
    QFETCH(bool, defaultLeft);
    QFETCH(int, opacity);
    TempHome home;
    LoadSettings();
    // Saved before the view is built; a later write would come too late for the constructor to
    // place it.
    WriteSetting(setting::kSimplePos, pos.toStdString());
    WriteIntSetting(setting::kSimpleGrade, grade);
    TFrmView view(nullptr, {});
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // No size was saved, so this is the default.
    QCOMPARE(view.size(), QSize(328, 174));
    // QRect::right() is the last pixel inside, one less than left plus width. On an area from 0 to
    // 1919 the view's left is 1919 + 1 - 328 = 1592; the bottom works the same way.
    QCOMPARE(view.x(), defaultLeft ? area.right() + 1 - 328 : 100);
    QCOMPARE(view.y(), area.bottom() + 1 - 174);
    // The slider never goes below 100.
    QCOMPARE(view.Opacity(), opacity);
}

void TestSimpleView::settingsWrittenAtDestruction() {
    TempHome home;
    LoadSettings();
    {
        // The inner block ends the view's life before the checks, as its destructor does the
        // writing. The view is never shown, so the geometry is saved without that too.
        TFrmView view(nullptr, {});
        view.setGeometry(40, 50, 400, 200);
        view.SetOpacity(180);
    }
    QCOMPARE(ReadSetting(setting::kSimplePos), std::string("40|50"));
    QCOMPARE(ReadIntSetting(setting::kSimpleW), 400);
    QCOMPARE(ReadIntSetting(setting::kSimpleH), 200);
    QCOMPARE(ReadIntSetting(setting::kSimpleGrade), 180);
}

// Escape anywhere hides the view without telling anyone; Enter is "상세보기(&V)" while that
// works; a modal window keeps its own keys.
void TestSimpleView::keys() {
    TempHome home;
    LoadSettings();
    QWidget elsewhere;  // another window of the program
    elsewhere.show();
    TFrmView view(nullptr, {});
    // The signal's argument is true when the view closes for the detail button.
    QSignalSpy closed(&view, &TFrmView::closedBy);
    view.show();
    // The key goes to a different window, so this passes only if the view watches keys across the
    // program.
    QTest::keyClick(&elsewhere, Qt::Key_Escape);
    QVERIFY(!view.isVisible());
    QCOMPARE(closed.count(), 0);

    // Hidden, it keeps the keys; without the diary, or while locked, Enter does nothing.
    QTest::keyClick(&elsewhere, Qt::Key_Return);
    view.SetDetailAvailable(true);
    view.SetLocked(true);
    QTest::keyClick(&elsewhere, Qt::Key_Return);
    QCOMPARE(closed.count(), 0);
    // The lock wins over SetDetailAvailable(true), so the button stays disabled.
    QVERIFY(!view.findChild<QPushButton*>("BtnDetail")->isEnabled());

    view.SetLocked(false);
    view.show();
    QDialog modal(&elsewhere);
    bool modalGotEscape = false;
    // exec() blocks, so the key press is queued to run inside the dialog's own event loop, when
    // the dialog is already modal.
    QTimer::singleShot(0, &modal, [&] {
        QTest::keyClick(&modal, Qt::Key_Escape);
        modalGotEscape = !modal.isVisible();
        // Had the view taken the key, the dialog would stay open and exec() would never return.
        // This ends it, and modalGotEscape stays false to fail the test.
        if (modal.isVisible()) modal.reject();
    });
    modal.exec();
    QVERIFY(modalGotEscape);
    QVERIFY(view.isVisible());

    // Key_Enter is the keypad key and Key_Return the main one used above; this press goes through
    // because the view is visible, unlocked and has its detail button available.
    QTest::keyClick(&elsewhere, Qt::Key_Enter);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toBool(), true);
    QVERIFY(!view.isVisible());
}

void TestSimpleView::longLinesWidenWithinTheScreen() {
    TempHome home;
    LoadSettings();
    TFrmView view(nullptr, {});
    view.show();
    const QRect area = AvailableArea(&view);
    const QString shown = U(u8"아주긴이름의종목주식회사보통주(123456) 1,234,567원(12.34%)");
    view.ShowQuoteLine(K(u8"아주긴이름의종목주식회사보통주(123456)=1|1,234,567원(12.34%)"));
    const int textWidth =
        QFontMetrics(view.findChild<QTextEdit*>("MmText")->font()).horizontalAdvance(shown);
    // Makes sure the text is wide enough to matter: at 328 or less the default width would hold it
    // and the next check would prove nothing. The view needs 33 pixels beyond the text.
    QVERIFY(textWidth + 33 > 328);
    QCOMPARE(view.width(), textWidth + 33);
    // The right edge stays at the screen's edge, so the view grows to the left.
    QCOMPARE(view.geometry().right(), area.right());

    // A line wider than the screen (a change rate of 1e308 has 309 digits) stops at it.
    view.ShowQuoteLine(K(u8"거대(000001)=1|1원(") + std::string(309, '9') + "%)");
    // Width and left edge together mean that the view fills the area and doesn't run past it on
    // either side.
    QCOMPARE(view.width(), area.width());
    QCOMPARE(view.x(), area.left());
    QCOMPARE(view.LineTexts().size(), 2);
}

// The last row's negative positions are real coordinates off the screen, unlike -1, which asks for
// the default.
void TestSimpleView::keptInsideTheScreen_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("pos");
    QTest::newRow("saved wider than the screen") << 2646 << "-1|-1";
    QTest::newRow("saved beyond the right and bottom") << 400 << "5000|4000";
    QTest::newRow("saved above and left of it") << 400 << "-300|-200";
}

void TestSimpleView::keptInsideTheScreen() {
    QFETCH(int, width);
    QFETCH(QString, pos);
    TempHome home;
    LoadSettings();
    WriteIntSetting(setting::kSimpleW, width);
    WriteSetting(setting::kSimplePos, pos.toStdString());
    TFrmView view(nullptr, {});
    const QRect area = AvailableArea(&view);
    QVERIFY(area.contains(view.geometry()));
    // Only a width beyond the area is cut: a saved 400 stays 400 on any wider screen.
    QCOMPARE(view.width(), std::min(width, area.width()));
    // Moved out while hidden (a screen gone), it comes back when shown.
    view.setGeometry(area.right() + 50, area.bottom() + 50, view.width(), view.height());
    // Showing must correct the place again, because the view was moved after its constructor had
    // fitted it.
    view.show();
    QVERIFY(area.contains(view.geometry()));
}

void TestSimpleView::placedForTheLock() {
    TempHome home;
    LoadSettings();
    // A saved place away from the corner, so that ending up there can only come from
    // PlaceSimpleView.
    WriteSetting(setting::kSimplePos, "10|20");
    TFrmView view(nullptr, {});
    // With the detail available, the button's state in the loop depends on the lock alone.
    view.SetDetailAvailable(true);
    view.show();
    const QRect area = AvailableArea(&view);
    // Raised each time, so the lock's cover, shown meanwhile, never hides it.
    struct RaiseCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // The comparison adds 1 for a change of stacking order and 0 for other events;
            // returning false lets each event go on to the view.
            count += e->type() == QEvent::ZOrderChange;
            return false;
        }
    } raised;
    // Installed after show(), so whatever raising that caused isn't counted.
    view.installEventFilter(&raised);
    int expected = 0;
    for (bool locked : {true, false}) {
        view.PlaceSimpleView(locked);
        QCOMPARE(view.geometry().bottomRight(), area.bottomRight());
        QCOMPARE(view.findChild<QPushButton*>("BtnDetail")->isEnabled(), !locked);
        // Exactly one raise for each call, for locking and unlocking alike: the count must be 1
        // and then 2.
        QCOMPARE(raised.count, ++expected);
    }
    // The counter is declared after the view and is destroyed before it, so it is taken off first.
    view.removeEventFilter(&raised);
}

// The class with Q_OBJECT lives in this source, so the moc output has to be included below;
// without it the test wouldn't link.
QTEST_MAIN(TestSimpleView)
#include "simpleview_test.moc"
