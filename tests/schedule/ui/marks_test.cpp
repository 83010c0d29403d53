// The schedule's painted pictures (calendar marks, the time dial) at 1x and, built again
// with QT_SCALE_FACTOR=2 in its environment, where windows are scaled by 2.
#include <QImageReader>
#include <QPainter>
#include <QTest>

#include "gui/resources.h"
#include "image_compare.h"
#include "schedule/schedule_store.h"
#include "schedule/ui/schedule.h"
#include "schedule/ui/timeselect.h"

using namespace tolvan;

namespace {

using test::MaxDifference;

const int kRatio = TOLVAN_PICTURE_RATIO;

QImage Plain(QImage image) {
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_RGB32);
}

// The picture at this ratio laid on white.
QImage OnWhite(const char* name) {
    QString item = QStringLiteral(":/PNG/") + name + (kRatio == 2 ? "@2x" : "");
    QImageReader reader(item, "PNG");
    QImage picture = reader.read();
    picture.setDevicePixelRatio(1);
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter(&out).drawImage(0, 0, picture);
    return out;
}

}  // namespace

class MarksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(OpenResourceLibrary());
        QCOMPARE(PictureRatio(), qreal(kRatio));
    }

    // A mark is its whole picture on the background, 16 units high at any ratio.
    void categoryIcon_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("to do") << 0 << "IMAGE_WORK";
        QTest::newRow("meeting") << 1 << "IMAGE_MEETING";
        QTest::newRow("payment") << 3 << "IMAGE_MONEY";
        QTest::newRow("day off") << 4 << "IMAGE_KOREA";
        QTest::newRow("diary") << 99 << "IMAGE_DIARY";
    }
    void categoryIcon() {
        QFETCH(int, code);
        QFETCH(QString, name);
        QImage icon = DrawCategoryIcon(Qt::white, code, false);
        QCOMPARE(icon.devicePixelRatio(), qreal(kRatio));
        QCOMPARE(icon.deviceIndependentSize().toSize(), QSize(16, 16));
        QVERIFY(MaxDifference(Plain(icon), OnWhite(name.toLatin1().constData())) <= 2);
    }

    // Two marks of a day are blended over every row, the lower half too.
    void severalMarksBlendEveryRow() {
        ScheduleStore store;
        ScheduleEntry e;
        e.id = "sc00001";
        e.category = kCategoryTodo;
        store.entries.push_back(e);
        QImage first = Plain(DrawCategoryIcon(Qt::white, kCategoryTodo, false));
        QImage both = Plain(DrawMarkIcons(store, Qt::white, "sc00001|ho00001", false));
        QCOMPARE(both.size(), first.size());
        const int half = both.height() / 2;
        QVERIFY(both.copy(0, 0, both.width(), half) != first.copy(0, 0, first.width(), half));
        QVERIFY(both.copy(0, half, both.width(), half) != first.copy(0, half, first.width(), half));
    }

    // The dial keeps its size and is painted at the ratio's pixels: at 2 a 1x face scaled
    // up would show only blocks of 2 x 2 equal pixels.
    void timeDial() {
        TFrmTime dial(nullptr, QStringLiteral("시작"), DialSpan::FromSteps(12, 16, false));
        dial.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dial));
        QWidget* face = dial.Face();
        QCOMPARE(face->size(), QSize(300, 300));
        QImage grab = Plain(face->grab().toImage());
        QCOMPARE(grab.size(), QSize(300, 300) * kRatio);
        if (kRatio == 1) return;
        int mixed = 0;
        for (int y = 0; y + 1 < grab.height(); y += 2)
            for (int x = 0; x + 1 < grab.width(); x += 2) {
                const QRgb c = grab.pixel(x, y);
                if (grab.pixel(x + 1, y) != c || grab.pixel(x, y + 1) != c ||
                    grab.pixel(x + 1, y + 1) != c)
                    ++mixed;
            }
        QVERIFY2(mixed > 300 * 300 / 50, qPrintable(QString::number(mixed)));
    }
};

QTEST_MAIN(MarksTest)
#include "marks_test.moc"
