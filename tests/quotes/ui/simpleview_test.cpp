// The simple view's lines, colours, place and opacity.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "base/settings.h"
#include "fixtures.h"
#include "quotes/ui/simpleview.h"

using namespace tolvan;
using namespace tolvan::test;

class TestSimpleView : public QObject {
    Q_OBJECT
private slots:
    void linesUpdateInPlaceWithColours();
    void placeFromSettings_data();
    void placeFromSettings();
    void settingsWrittenAtDestruction();
};

void TestSimpleView::linesUpdateInPlaceWithColours() {
    TempHome home;
    LoadSettings();
    TFrmView view(nullptr, {});
    view.ShowQuoteLine(K(u8"삼성전자(005930)=1|70,000원(1.45%)"));
    view.ShowQuoteLine(K(u8"하이닉스(000660)=-2|100,000원(30%)"));
    view.ShowQuoteLine(K(u8"NAVER(035420)=0|200,000원"));
    view.ShowQuoteLine(K(u8"카카오(035720)=2|50,000원(30%)"));
    // Again by key: the line changes in place.
    view.ShowQuoteLine(K(u8"삼성전자(005930)=-1|68,000원(1.45%)"));
    QCOMPARE(view.LineTexts(),
             (QStringList{U(u8"삼성전자(005930) 68,000원(1.45%)"),
                          U(u8"하이닉스(000660) 100,000원(30%)"), U(u8"NAVER(035420) 200,000원"),
                          U(u8"카카오(035720) 50,000원(30%)")}));
    struct Expect {
        uint32_t rgb;
        bool bold;
    };
    const Expect expected[] = {
        {0x0000ff, false}, {0x0000ff, true}, {0x000000, false}, {0xff0000, true}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(view.LineStyle(i).rgb, expected[i].rgb);
        QCOMPARE(view.LineStyle(i).bold, expected[i].bold);
    }
    view.ClearText();
    QVERIFY(view.LineTexts().isEmpty());
}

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
    WriteSetting(setting::kSimplePos, pos.toStdString());
    WriteIntSetting(setting::kSimpleGrade, grade);
    TFrmView view(nullptr, {});
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(view.size(), QSize(328, 174));
    QCOMPARE(view.x(), defaultLeft ? screen.right() + 1 - 328 : 100);
    QCOMPARE(view.y(), area.bottom() + 1 - 174);
    // The slider never goes below 100.
    QCOMPARE(view.Opacity(), opacity);
}

void TestSimpleView::settingsWrittenAtDestruction() {
    TempHome home;
    LoadSettings();
    {
        TFrmView view(nullptr, {});
        view.setGeometry(40, 50, 400, 200);
        view.SetOpacity(180);
    }
    QCOMPARE(ReadSetting(setting::kSimplePos), std::string("40|50"));
    QCOMPARE(ReadIntSetting(setting::kSimpleW), 400);
    QCOMPARE(ReadIntSetting(setting::kSimpleH), 200);
    QCOMPARE(ReadIntSetting(setting::kSimpleGrade), 180);
}

QTEST_MAIN(TestSimpleView)
#include "simpleview_test.moc"
