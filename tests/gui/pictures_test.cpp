// The pictures of the resource library at 1x and, built again with QT_SCALE_FACTOR=2 in
// its environment, where windows are scaled by 2.
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QTest>

#include "gui/borderless.h"
#include "gui/resources.h"
#include "image_compare.h"

using namespace tolvan;

namespace {

using test::MaxDifference;

const int kRatio = TOLVAN_PICTURE_RATIO;

struct Frames {
    QList<QImage> images;
    QList<int> delays;
};

Frames ReadAll(const QString& path, const char* format) {
    Frames f;
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    do {
        QImage image = reader.read();
        if (image.isNull()) break;
        image.setDevicePixelRatio(1);  // the reader takes 2 from an "@2x" name
        f.images << image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        f.delays << reader.nextImageDelay();
    } while (reader.jumpToNextImage());
    return f;
}

// The item the loader must have used at this ratio.
QImage Expected(const QString& item, int ratio = kRatio) {
    return ReadAll(ratio == 2 ? item + "@2x" : item, "PNG").images.value(0);
}

// Pixmaps hold premultiplied pixels: compared so, a loaded picture equals its item.
QImage Plain(const QPixmap& p) {
    QImage image = p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    return image;
}

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(OpenResourceLibrary());
        // The environment set the ratio this program tests; a 1x run here proves nothing.
        QCOMPARE(PictureRatio(), qreal(kRatio));
    }

    // Every picture item has its twice-size item, frame for frame at twice the size.
    void everyPictureHasItsTwiceSize_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("format");
        QTest::newRow("PNG") << "PNG"
                             << "PNG";
        QTest::newRow("ICO") << "ICO"
                             << "ICO";
        QTest::newRow("GIF") << "GIF"
                             << "GIF";
    }
    void everyPictureHasItsTwiceSize() {
        QFETCH(QString, kind);
        QFETCH(QString, format);
        const QByteArray fmt = format.toLatin1();
        int checked = 0;
        for (const QString& name : QDir(":/" + kind).entryList()) {
            if (name.endsWith("@2x")) continue;
            const QString item = ":/" + kind + "/" + name;
            QVERIFY2(QFile::exists(item + "@2x"), qPrintable(name + " has no 2x item"));
            Frames once = ReadAll(item, fmt), twice = ReadAll(item + "@2x", fmt);
            QVERIFY2(!once.images.isEmpty(), qPrintable(name));
            QCOMPARE(twice.images.size(), once.images.size());
            for (int i = 0; i < once.images.size(); ++i)
                QCOMPARE(twice.images[i].size(), once.images[i].size() * 2);
            if (kind == "GIF") QCOMPARE(twice.delays, once.delays);
            ++checked;
        }
        QVERIFY(checked > 0);
        // No 2x item without its 1x.
        for (const QString& name : QDir(":/" + kind).entryList())
            if (name.endsWith("@2x"))
                QVERIFY2(QFile::exists(":/" + kind + "/" + name.chopped(3)), qPrintable(name));
    }

    // The 1x items are the committed files, byte for byte.
    void onceSizeItemsAreTheCommittedFiles() {
        int checked = 0;
        for (const char* kind : {"PNG", "ICO", "GIF"}) {
            const QDir sources(QStringLiteral(TOLVAN_RESOURCE_SOURCES "/") + kind);
            for (const QFileInfo& committed : sources.entryInfoList(QDir::Files)) {
                QFile item(QStringLiteral(":/%1/%2").arg(kind, committed.completeBaseName()));
                QFile file(committed.filePath());
                QVERIFY2(item.open(QIODevice::ReadOnly), qPrintable(committed.fileName()));
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY2(item.readAll() == file.readAll(), qPrintable(committed.fileName()));
                ++checked;
            }
        }
        QVERIFY(checked > 60);
    }

    // A loaded picture has the ratio's pixels and keeps its size on screen.
    void loadedPixmap_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("logical");
        QTest::newRow("button picture") << "IMAGE_OK" << QSize(16, 16);
        QTest::newRow("grid mark") << "IMAGE_CHECK" << QSize(11, 11);
        QTest::newRow("program mark") << "IMAGE_MERVOK" << QSize(32, 32);
        QTest::newRow("progress back") << "IMAGE_PROGRESS" << QSize(227, 87);
    }
    void loadedPixmap() {
        QFETCH(QString, name);
        QFETCH(QSize, logical);
        QPixmap p = ResourcePixmap(name.toStdString());
        QCOMPARE(p.devicePixelRatio(), qreal(kRatio));
        QCOMPARE(p.size(), logical * kRatio);
        QCOMPARE(LogicalSize(p), logical);
        QCOMPARE(Plain(p), Expected(":/PNG/" + name));

        QPixmap viaKind;
        LoadResourceItem(kPng, name.toStdString(), viaKind);
        QCOMPARE(viaKind.devicePixelRatio(), qreal(kRatio));
        // A missing item stays an error at every ratio.
        QVERIFY_THROWS_EXCEPTION(ResourceError, LoadResourceItem(kPng, "IMAGE_NOPE", viaKind));
    }

    // Icons hold the 1x and, where windows are scaled, the 2x: each screen takes its own.
    void icons() {
        QIcon ok = ResourceIcon("IMAGE_OK");
        QCOMPARE(Plain(ok.pixmap(QSize(16, 16), 1.0)), Expected(":/PNG/IMAGE_OK", 1));
        // At 1x there is nothing sharper to give.
        QPixmap sharp = ok.pixmap(QSize(16, 16), 2.0);
        QCOMPARE(sharp.size(), QSize(16, 16) * kRatio);
        if (kRatio == 2) QCOMPARE(Plain(sharp), Expected(":/PNG/IMAGE_OK", 2));

        // The program icon (ICO, 16 and 32 px) adds 32 and 64 px.
        QIcon program;
        LoadResourceItem(kIco, "IMAGE_MERVOK", program);
        QCOMPARE(program.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
        QCOMPARE(program.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
        QPixmap large = program.pixmap(QSize(32, 32), 2.0);
        if (kRatio == 2) {
            QCOMPARE(large.size(), QSize(64, 64));
            QCOMPARE(Plain(large), ReadAll(":/ICO/IMAGE_MERVOK@2x", "ICO").images.value(1));
        } else {
            QCOMPARE(large.size(), QSize(32, 32));  // no 64 px at 1x
        }
    }

    void animation() {
        AnimatedPicture cheer;
        LoadResourceItem(kGif, "IMAGE_CHEER", cheer);
        QCOMPARE(cheer.FrameCount(), 6);
        QCOMPARE(cheer.CurrentPixmap().devicePixelRatio(), qreal(kRatio));
        QCOMPARE(LogicalSize(cheer.CurrentPixmap()), QSize(40, 24));
        QCOMPARE(Plain(cheer.CurrentPixmap()),
                 ReadAll(kRatio == 2 ? ":/GIF/IMAGE_CHEER@2x" : ":/GIF/IMAGE_CHEER", "GIF")
                     .images.value(0));
    }

    // A window with a picture in its painted title band: same size on screen, and its
    // grab shows the picture at the ratio's pixels, not the 1x one scaled up.
    void windowShowsThePictureAtItsRatio() {
        TitleStyle style;
        style.caption = QStringLiteral("Tolvan - 알림");
        style.iconName = "IMAGE_BELL";
        style.shadowColor = 2960685;
        style.minimizeButton = true;
        BorderlessWindow w(nullptr, style);
        w.resize(300, 168);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(300, 168));
        for (auto* button : w.findChildren<ImageButton*>()) QCOMPARE(button->size(), QSize(13, 13));

        QImage grab = Plain(w.grab());
        QCOMPARE(grab.size(), QSize(300, 168) * kRatio);
        // The bell sits at (9, 7), 16 units square, on the band colour.
        const QRect at(QPoint(9, 7) * kRatio, QSize(16, 16) * kRatio);
        auto onBand = [](const QImage& picture) {
            QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
            out.fill(QColor(0x58, 0x00, 0xB0));  // BGR 11534424
            QPainter p(&out);
            p.drawImage(0, 0, picture);
            return out;
        };
        const QImage shown = grab.copy(at);
        QVERIFY(MaxDifference(shown, onBand(Expected(":/PNG/IMAGE_BELL"))) <= 2);
        if (kRatio == 2) {
            const QImage blurred =
                onBand(Expected(":/PNG/IMAGE_BELL", 1))
                    .scaled(at.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QVERIFY(MaxDifference(shown, blurred) > 32);
        }
    }
};

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
