// Resources, painting, grid helpers, the key handling and the borderless window.
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include "base/paths.h"
#include "base/text.h"
#include "gui/borderless.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/grid.h"
#include "gui/keyhook.h"
#include "gui/painting.h"
#include "gui/resize_manager.h"
#include "gui/resources.h"
#include "gui/translations.h"

using namespace tolvan;

namespace {

// The band as painted with an empty caption: what the caption alone adds is the rest.
QImage PaintedWithout(QSize size, bool band) {
    // Size and colours are those of the caption tests, so a pixel comparison with their images
    // leaves just the caption. The two painters take their sizes in opposite order: PaintTitleBand
    // height then width, PaintTitleBar width then height.
    QPixmap p;
    if (band)
        PaintTitleBand("IMAGE_BELL", p, QString(), 2960685, 11534424, 15921906, size.height(),
                       size.width());
    else
        PaintTitleBar(p, QString(), size.width(), size.height(), 11534424, 15921906);
    return p.toImage();
}

// The caption drew nothing left of `start`, and began within the first glyph's bearing.
bool CaptionStartsAt(const QImage& painted, const QImage& without, int start) {
    // Columns are the outer loop, so the first difference found is the leftmost one, whatever its
    // row. Both images must have the same size, as the same coordinates are read from each. Equal
    // images, meaning no caption at all, count as a failure.
    for (int x = 0; x < painted.width(); ++x)
        for (int y = 0; y < painted.height(); ++y)
            if (painted.pixel(x, y) != without.pixel(x, y)) {
                // The caller's QVERIFY would say no more than "false", so the column really found
                // is printed here.
                if (x < start || x > start + 2) qWarning("caption begins at x = %d", x);
                return x >= start && x <= start + 2;
            }
    return false;
}

}  // namespace

// The slots run in one process and share its global state: the stack of key handlers, the resource
// library in use, PATH and the hint font size. A slot that changes one of these puts it back at
// its end for the slots after it. A failed check returns from its slot at once and skips those
// last lines, so look at the first failure before the later ones.
class HelpersTest : public QObject {
    Q_OBJECT

private slots:
    // Standard buttons read in Korean once Qt's translation is in; a missing file leaves
    // them in English and nothing else.
    void standardButtonsInKorean() {
        // Each call builds a new box, so the texts come from the translations installed at that
        // moment.
        auto texts = [] {
            QMessageBox box(
                QMessageBox::Information, "Tolvan", "?",
                QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            QStringList out;
            for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                out << box.button(b)->text();
            return out;
        };
        QTemporaryDir empty;
        // The missing file has to be tried first: the translation installed below stays in the
        // application, and the English texts could not be compared after it.
        QVERIFY(!InstallQtTranslation(QStringLiteral("qtbase"), empty.path()));
        QCOMPARE(texts(), (QStringList{"OK", "&Yes", "&No", "Cancel"}));
        QVERIFY(InstallQtTranslation(QStringLiteral("qtbase")));
        QCOMPARE(texts(), (QStringList{"확인", "예(&Y)", "아니요(&N)", "취소"}));
    }

    // Every failed open or start of the desktop seam is said in a box and reported.
    void desktopFailuresAreSaid() {
        // One collector spans both halves, so the list compared at the end also checks the order:
        // three texts from the recorder's refusals, then three from the real calls.
        BoxScript boxes;
        {
            // While the recorder lives it notes the requests and answers them by its flags. Its
            // block ends before the real calls, which would otherwise be answered by it too.
            DesktopRecorder recorder;
            QVERIFY(desktop::OpenAddress("https://example.com", false));
            QVERIFY(desktop::OpenFile("/tmp/a.xlsx"));
            QVERIFY(desktop::StartProgram("/usr/bin/bank", {}, {}));
            QVERIFY(boxes.Shown().isEmpty());
            recorder.addressSucceeds = recorder.fileSucceeds = recorder.startSucceeds = false;
            QVERIFY(!desktop::OpenAddress("https://example.com", false));
            QVERIFY(!desktop::OpenFile("/tmp/a.xlsx"));
            QVERIFY(!desktop::StartProgram("/usr/bin/bank", {}, {}));
            // Three granted and three refused: a refused request is recorded as well.
            QCOMPARE(recorder.Requests().size(), size_t(6));
        }
        // For real: an empty address, a program that is not there, a file that is gone.
        QVERIFY(!desktop::OpenAddress(QString(), true));
        QVERIFY(!desktop::StartProgram("/nonexistent/tolvan-bank", {}, {}));
        QVERIFY(!desktop::OpenFile("/nonexistent/계산기록.xlsx"));
        QCOMPARE(boxes.Texts(),
                 (QStringList{"'https://example.com' 주소를 열지 못했습니다.",
                              "'/tmp/a.xlsx' 파일을 열지 못했습니다.",
                              "'/usr/bin/bank' 프로그램을 시작하지 못했습니다.",
                              "'' 주소를 열지 못했습니다.",
                              "'/nonexistent/tolvan-bank' 프로그램을 시작하지 못했습니다.",
                              "'/nonexistent/계산기록.xlsx' 파일이 없어 열지 못했습니다."}));
        for (const BoxRecord& r : boxes.Shown()) QCOMPARE(r.kind, BoxKind::Warning);
    }

    // A workbook the desktop has no program for is said so; with one, it is opened.
    void desktopOpensFilesWithTheirProgram() {
        QTemporaryDir bin;
        QTemporaryDir docs;
        const QString file = docs.filePath("계산기록.xlsx");
        {
            // The workbook must exist, or OpenFile would give the text for a missing file instead
            // of the one for a missing program. Two bytes do, and the block closes the file so
            // that they are on disk.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("PK");
        }
        const QString opened = bin.filePath("opened.txt");
        // Opening for writing truncates, so a second call with the same name replaces the earlier
        // script. That is how xdg-mime changes its answer halfway through.
        auto script = [&](const char* name, const QByteArray& body) {
            QFile f(bin.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n" + body);
            f.close();
            f.setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner |
                             QFileDevice::WriteOwner);
        };
        // The desktop's stand-ins: no default program for the type, an opener that notes.
        script("xdg-mime", "exit 0\n");
        // The quoted "$1" keeps the path in one piece and printf adds no newline, so the note can
        // be compared with the path as it is.
        script("xdg-open", "printf '%s' \"$1\" > \"" + QFile::encodeName(opened) + "\"\n");
        const QByteArray path = qgetenv("PATH");
        // The scripts' folder comes first, so they are found before any installed tools of the
        // same names. The system folders stay for what the scripts themselves need.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        BoxScript boxes;
        QVERIFY(!desktop::OpenFile(file));
        QCOMPARE(boxes.Texts(), QStringList{"'" + file +
                                            "' 파일을 열 프로그램이 없습니다. 이 종류의 파일을 "
                                            "여는 프로그램을 설치해주세요."});
        // No note means the opener was not even started when the type has no program.
        QVERIFY(!QFile::exists(opened));

        script("xdg-mime", "echo libreoffice-calc.desktop\n");
        boxes.Clear();
        QVERIFY(desktop::OpenFile(file));
        QVERIFY(boxes.Shown().isEmpty());
        // The opener is a process of its own and may still be running when OpenFile returns. The
        // shell creates the file empty before printf writes to it, so the size is waited for and
        // not just the file's existence.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(opened).size() > 0, 5000);
        QTest::qWait(100);
        QFile got(opened);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(got.readAll()), file);
        // The old search path comes back for the slots that follow.
        qputenv("PATH", path);
    }

    void resourcesFromTheLibrary() {
        QVERIFY2(QFile::exists(QString::fromStdString(ResourceLibraryPath())),
                 "rscdata.rcc is built beside the tests");
        QPixmap ok;
        LoadResourceItem(kPng, "IMAGE_OK", ok);
        QCOMPARE(ok.size(), QSize(16, 16));
        QIcon icon;
        LoadResourceItem(kIco, "IMAGE_MERVOK", icon);
        QVERIFY(!icon.isNull());
        QMovie cheer;
        LoadResourceItem(kGif, "IMAGE_CHEER", cheer);
        QVERIFY(cheer.isValid());
        // The test never starts the movie, so loading it must have done so.
        QCOMPARE(cheer.state(), QMovie::Running);
        QVERIFY(cheer.frameCount() > 1);

        // The old entry has no '=', so the check of every line below also proves that loading
        // replaces the list and does not append to it.
        std::vector<std::string> lines{"old"};
        LoadResourceItem(kTxt, "URL_STOCK", lines);
        QVERIFY(lines.size() >= 13);
        // Stored in code page 949: a round trip through UTF-8 gives the same bytes.
        for (const std::string& line : lines) {
            QVERIFY(line.find('=') != std::string::npos);
            QCOMPARE(FromUtf8(ToUtf8(line)), line);
        }
    }

    void missingItemRaises() {
        // An odd size no resource is expected to leave behind: finding it again after the error
        // shows that the target was not touched.
        QPixmap target(5, 5);
        try {
            LoadResourceItem(kPng, "IMAGE_NOPE", target);
            QFAIL("no error raised");
        } catch (const ResourceError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Resource IMAGE_NOPE not found"));
        }
        QCOMPARE(target.size(), QSize(5, 5));
        // A name of another kind is not found either.
        std::vector<std::string> lines;
        // IMAGE_OK exists as a picture, as resourcesFromTheLibrary shows, so this error comes from
        // the kind alone.
        QVERIFY_THROWS_EXCEPTION(ResourceError, LoadResourceItem(kTxt, "IMAGE_OK", lines));
        // The two functions that return their result do not raise for an unknown name: they give a
        // null pixmap and an empty list.
        QVERIFY(ResourcePixmap("IMAGE_NOPE").isNull());
        QVERIFY(ResourceLines("NOPE").empty());
    }

    void missingLibraryLeavesTargets() {
        // A missing library is treated differently from a missing item: loading does nothing and
        // raises nothing, and the target keeps its content, so the program can run without its
        // pictures.
        UseResourceLibrary("/nonexistent/rscdata.rcc");
        QVERIFY(!OpenResourceLibrary());
        QPixmap target(5, 5);
        LoadResourceItem(kPng, "IMAGE_OK", target);
        LoadPngResource("IMAGE_OK", target);
        QCOMPARE(target.size(), QSize(5, 5));
        std::vector<std::string> lines{"keep"};
        LoadResourceItem(kTxt, "URL_STOCK", lines);
        QCOMPARE(lines, std::vector<std::string>{"keep"});
        QMovie movie;
        LoadResourceItem(kGif, "IMAGE_NOPE", movie);  // nothing raised without a library
        QVERIFY(ResourcePixmap("IMAGE_OK").isNull());
        // Later slots paint with pictures from the library, so it has to be usable again before
        // this one ends. Loading IMAGE_OK, which gave a null pixmap just above, confirms it.
        UseResourceLibrary("");
        QVERIFY(OpenResourceLibrary());
        QVERIFY(!ResourcePixmap("IMAGE_OK").isNull());
    }

    void blendColour_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("expected");
        QTest::newRow("0 %: first") << 15921906 << 11534424 << 0 << 15921906;
        QTest::newRow("100 %: second") << 15921906 << 11534424 << 100 << 11534424;
        // Half of 255 is 127.5 and 128 (0x80) is expected. In the next row the rising channel also
        // gives 128 but the falling one 127 (0x7F), so a half goes towards the second colour in
        // both directions.
        QTest::newRow("half, rounded") << 0x000000 << 0xFFFFFF << 50 << 0x808080;
        // Each channel on its own: red falls, green rises.
        QTest::newRow("channels apart") << 0x0000FF << 0x00FF00 << 50 << 0x00807F;
        // Per channel: 0x10 + (0x50 - 0x10) / 4 = 0x20, and likewise 0x20 becomes 0x30 and 0x30
        // becomes 0x40.
        QTest::newRow("a quarter") << 0x102030 << 0x506070 << 25 << 0x203040;
    }

    void blendColour() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, percent);
        QFETCH(int, expected);
        QCOMPARE(BlendColour(first, second, percent), expected);
    }

    void bgrColours() {
        QCOMPARE(BgrColor(15921906), QColor(0xF2, 0xF2, 0xF2));
        // The grey above has three equal channels and would pass with red and blue swapped. Here
        // 136 sits in the highest byte and must come out as blue, 78 in the lowest as red.
        QCOMPARE(BgrColor(136 * 65536 + 216 * 256 + 78), QColor(78, 216, 136));
        QCOMPARE(BgrColor(0x0000FF), QColor(Qt::red));
    }

    void titleBandPainting() {
        SetHintFontSize(12);
        QPixmap band;
        PaintTitleBand("IMAGE_BELL", band, QStringLiteral("Tolvan - 알림"), 2960685, 11534424,
                       15921906, 168, 300);
        // The call gives the height, 168, before the width, 300; QSize has them the other way
        // round.
        QCOMPARE(band.size(), QSize(300, 168));
        QImage img = band.toImage();
        QCOMPARE(QColor(img.pixel(1, 100)), BgrColor(11534424));  // the 2-pixel frame
        // The frame covers the last two columns, 298 and 299, and the last two rows, 166 and 167.
        // The body therefore ends at (297, 165), which is checked below.
        QCOMPARE(QColor(img.pixel(298, 166)), BgrColor(11534424));
        QCOMPARE(QColor(img.pixel(2, 30)), BgrColor(15921906));  // the body
        QCOMPARE(QColor(img.pixel(297, 165)), BgrColor(15921906));
        QCOMPARE(QColor(img.pixel(5, 5)), BgrColor(11534424));  // the band
        // The caption is drawn from x = 29: white appears there and not before.
        bool white = false;
        // One purely white pixel is enough, as the edges of smoothed glyphs are mixed with the
        // band's colour. This shows the caption's colour; that nothing is drawn further left is
        // left to CaptionStartsAt.
        for (int x = 29; x < 120 && !white; ++x)
            for (int y = 8; y < 28 && !white; ++y) white = QColor(img.pixel(x, y)) == Qt::white;
        QVERIFY(white);
        QVERIFY(CaptionStartsAt(img, PaintedWithout(img.size(), true), 29));

        QPixmap framed;
        // Colours are BGR here too, so 0x0000FF is a red frame. With a width of 40 the right frame
        // is columns 38 and 39, which is why (37, 27) is still white and (38, 27) red.
        PaintFramedBackground(framed, 40, 30, 0x0000FF, 0xFFFFFF);
        QImage f = framed.toImage();
        QCOMPARE(QColor(f.pixel(1, 1)), QColor(Qt::red));
        QCOMPARE(QColor(f.pixel(2, 2)), QColor(Qt::white));
        QCOMPARE(QColor(f.pixel(37, 27)), QColor(Qt::white));
        QCOMPARE(QColor(f.pixel(38, 27)), QColor(Qt::red));
    }

    void titleBarCaptionStart() {
        SetHintFontSize(12);
        QPixmap bar;
        PaintTitleBar(bar, QStringLiteral("Tolvan"), 920, 238, 11534424, 15921906);
        QImage img = bar.toImage();
        // The bar's caption begins at 32, three pixels further right than the band's.
        QVERIFY(CaptionStartsAt(img, PaintedWithout(img.size(), false), 32));
    }

    void titleButtons_data() {
        QTest::addColumn<bool>("minimize");
        QTest::addColumn<bool>("maximize");
        // Distance of the minimise button from the window's right edge. The buttons stand 13
        // pixels apart, at 21, 34 and 47, and without a maximise button the minimise button takes
        // its place at 34. -1 is not read, as that row has no such button.
        QTest::addColumn<int>("minimizeX");
        QTest::newRow("close only") << false << false << -1;
        QTest::newRow("minimise and close") << true << false << 34;
        QTest::newRow("three buttons") << true << true << 47;
    }

    void titleButtons() {
        QFETCH(bool, minimize);
        QFETCH(bool, maximize);
        QFETCH(int, minimizeX);
        TitleStyle style;
        style.caption = QStringLiteral("시험");
        style.minimizeButton = minimize;
        style.maximizeButton = maximize;
        BorderlessWindow w(nullptr, style);
        w.resize(400, 200);
        w.show();
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.CloseButton()->x(), 400 - 21);
        QCOMPARE(w.MaximizeButton() != nullptr, maximize);
        if (maximize) QCOMPARE(w.MaximizeButton()->x(), 400 - 34);
        QCOMPARE(w.MinimizeButton() != nullptr, minimize);
        if (minimize) QCOMPARE(w.MinimizeButton()->x(), 400 - minimizeX);
        // The buttons keep their distance from the right edge when a shown window changes its
        // width: the close button goes from 379 to 479.
        w.resize(500, 200);
        QCOMPARE(w.CloseButton()->x(), 500 - 21);
    }

    void keyHandlerStack() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QLineEdit(&window);
        layout->addWidget(edit);
        window.show();
        QStringList seen;
        auto counting = [&seen](const QString& name, bool consume) {
            // The name and the flag are captured by value because they are parameters of the outer
            // lambda and gone when the handler runs; the list outlives the handlers and is shared
            // by reference. Other keys are passed on unrecorded.
            return [&seen, name, consume](QKeyEvent* e) {
                if (e->key() != Qt::Key_A) return false;
                seen << name;
                return consume;
            };
        };
        QObject bottom, middle;
        // On the heap, unlike the other two owners, so that it can be destroyed in the middle of
        // the test.
        auto* top = new QObject;
        PushKeyHandler(&bottom, counting("bottom", true));
        PushKeyHandler(&middle, counting("middle", true));
        PushKeyHandler(top, counting("top", false));

        // Not consumed: the field still gets the key, and the handler saw it once.
        QTest::keyClick(edit, Qt::Key_A);
        // The top handler let the key through, yet "middle" was not asked: an unconsumed key goes
        // to the widget, not down the stack.
        QCOMPARE(seen, QStringList{"top"});
        QCOMPARE(edit->text(), QStringLiteral("a"));
        // A key no widget takes travels up to the parents, and is still seen once.
        auto* plain = new QWidget(&window);
        layout->addWidget(plain);
        QTest::keyClick(plain, Qt::Key_A);
        QCOMPARE(seen, (QStringList{"top", "top"}));
        // Drops the second entry so that the lists below go on from a single "top".
        seen.removeLast();

        delete top;  // a destroyed owner takes its handler along
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(seen, (QStringList{"top", "middle"}));
        QCOMPARE(edit->text(), QStringLiteral("a"));  // consumed

        RemoveKeyHandler(&middle);
        QTest::keyClick(&window, Qt::Key_A);
        // With its middle owner gone, the stack falls back to the oldest handler. The key is sent
        // to the window itself this time, so no text is involved.
        QCOMPARE(seen, (QStringList{"top", "middle", "bottom"}));

        // Removing one below the top leaves the top in charge.
        PushKeyHandler(&middle, counting("middle", true));
        RemoveKeyHandler(&bottom);
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(seen.last(), QStringLiteral("middle"));
        RemoveKeyHandler(&middle);
        QTest::keyClick(edit, Qt::Key_A);
        // Still the four entries top, middle, bottom, middle: the stack is empty now, so the last
        // key was seen by nobody and went into the field as its second "a".
        QCOMPARE(seen.size(), 4);
        QCOMPARE(edit->text(), QStringLiteral("aa"));
    }

    void windowOnlyHandlersPassOtherKeysDown() {
        // A window that takes only its own keys (the schedule window, always open) leaves
        // the keys of other windows to the handler below it.
        QWidget main, own;
        auto* mainEdit = new QLineEdit(&main);
        auto* ownEdit = new QLineEdit(&own);
        main.show();
        own.show();
        QStringList seen;
        PushKeyHandler(&main, [&](QKeyEvent* e) {
            if (e->key() != Qt::Key_Escape) return false;
            seen << "main";
            return true;
        });
        // The last argument limits this handler to keys of its own window. It lies on top of the
        // stack, so without that limit it would take the Escape sent to mainEdit as well, and
        // "main" would never be noted.
        PushKeyHandler(
            &own,
            [&](QKeyEvent* e) {
                if (e->key() != Qt::Key_Escape) return false;
                seen << "own";
                return true;
            },
            true);
        QTest::keyClick(mainEdit, Qt::Key_Escape);
        QTest::keyClick(ownEdit, Qt::Key_Escape);
        QCOMPARE(seen, (QStringList{"main", "own"}));
        RemoveKeyHandler(&own);
        RemoveKeyHandler(&main);
    }

    void modalWindowWithoutHandlerKeepsItsKeys() {
        QObject below;
        int seen = 0;
        // Consumes every key, so if the Escape for the dialog got here, the dialog would stay open
        // until the timer below closes it.
        PushKeyHandler(&below, [&](QKeyEvent*) {
            ++seen;
            return true;
        });
        QDialog box;
        // exec() blocks in an event loop of its own, so the key has to come from a timer set
        // beforehand.
        QTimer::singleShot(50, [&] { QTest::keyClick(&box, Qt::Key_Escape); });
        QTimer::singleShot(3000, &box, &QDialog::accept);  // a way out if the key is lost
        // The way out accepts the dialog, so a lost key shows as a wrong result here instead of a
        // test that hangs.
        QCOMPARE(box.exec(), int(QDialog::Rejected));
        QCOMPARE(seen, 0);
        RemoveKeyHandler(&below);
    }

    void borderlessWindowTakesKeysWhileShown() {
        QObject before;
        int escapes = 0;
        PushKeyHandler(&before, [&](QKeyEvent* e) {
            if (e->key() == Qt::Key_Escape) ++escapes;
            return e->key() == Qt::Key_Escape;
        });
        QWidget elsewhere;
        elsewhere.show();
        BorderlessWindow w(nullptr, TitleStyle{});
        w.show();
        // The key goes to another window on purpose: the borderless window takes keys from the
        // whole program while it is shown.
        QTest::keyClick(&elsewhere, Qt::Key_Escape);
        QVERIFY(!w.isVisible());  // Escape: rejected
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(escapes, 0);
        // Once hidden, the window no longer takes keys, so the same Escape now reaches the older
        // handler.
        QTest::keyClick(&elsewhere, Qt::Key_Escape);
        QCOMPARE(escapes, 1);
        // Showing the window again puts it back in charge, so Return at the other window accepts
        // it.
        w.show();
        QTest::keyClick(&elsewhere, Qt::Key_Return);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        RemoveKeyHandler(&before);
    }

    void moveAndResizeByHand() {
        // The offscreen platform has no system move or resize: the fallbacks do the work.
        BorderlessWindow w(nullptr, TitleStyle{});
        w.setGeometry(100, 100, 300, 200);
        w.SetResizable(true, QSize(250, 150), QSize(400, 300));
        w.show();
        // Points are relative to the window, and the global position is worked out anew for each
        // event, from where the window is by then. A move carries no button of its own, just the
        // ones held.
        auto send = [&w](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(local), QPointF(w.mapToGlobal(local)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QApplication::sendEvent(&w, &e);
        };
        // Dragging the background moves the window.
        send(QEvent::MouseButtonPress, {150, 100}, Qt::LeftButton);
        send(QEvent::MouseMove, {170, 110}, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {170, 110}, Qt::NoButton);
        // 20 to the right and 10 down from (100, 100). By the release the window has moved, so the
        // same local point lies further on the screen; the position must not follow it.
        QCOMPARE(w.pos(), QPoint(120, 110));

        // Dragging the bottom right corner resizes it, within the limits.
        QStringList calls;
        TResizeManager* manager = w.findChild<TResizeManager*>();
        QVERIFY(manager);
        manager->SetHandlers([&] { calls << "before"; }, [&] { calls << "after"; });
        // Under 5 pixels of movement the bounds stay.
        send(QEvent::MouseButtonPress, {298, 198}, Qt::LeftButton);
        send(QEvent::MouseMove, {302, 202}, Qt::LeftButton);
        QCOMPARE(w.size(), QSize(300, 200));
        send(QEvent::MouseButtonRelease, {302, 202}, Qt::NoButton);
        QCOMPARE(w.size(), QSize(300, 200));
        // Whatever the short drag reported is dropped, so that the list below belongs to the real
        // resize alone.
        calls.clear();
        send(QEvent::MouseButtonPress, {298, 198}, Qt::LeftButton);
        // 40 and 20 pixels from the press at (298, 198), so 300 x 200 becomes 340 x 220.
        send(QEvent::MouseMove, {338, 218}, Qt::LeftButton);
        QCOMPARE(w.size(), QSize(340, 220));
        // 200 pixels each way from the press would give 500 x 400; the maximum of 400 x 300 stops
        // it.
        send(QEvent::MouseMove, {498, 398}, Qt::LeftButton);
        QCOMPARE(w.size(), QSize(400, 300));
        send(QEvent::MouseButtonRelease, {498, 398}, Qt::NoButton);
        // Once each for the whole drag, although it had two moves.
        QCOMPARE(calls, (QStringList{"before", "after"}));
        QCOMPARE(w.pos(), QPoint(120, 110));
    }

    void setGridRows_data() {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<bool>("heading");
        QTest::addColumn<int>("rows");  // as the grid counts them, the heading row too
        // The expected count is the larger of the minimum and the data rows plus the heading row,
        // if there is one. Five data rows with a heading give 6; three with a heading are 4, so a
        // minimum of 5 wins.
        QTest::newRow("empty keeps the minimum") << 2 << 0 << true << 2;
        QTest::newRow("data rows and the heading") << 1 << 5 << true << 6;
        QTest::newRow("minimum above the data") << 5 << 3 << true << 5;
        QTest::newRow("no heading row") << 2 << 0 << false << 2;
        QTest::newRow("no heading, more data") << 2 << 5 << false << 5;
    }

    void setGridRows() {
        QFETCH(int, minimum);
        QFETCH(int, dataRows);
        QFETCH(bool, heading);
        QFETCH(int, rows);
        // Seven rows are more than any case asks for, so SetGridRows has to take rows away each
        // time.
        QTableWidget grid(7, 3);
        // Set before the call, as the grid itself is what tells SetGridRows whether there is a
        // heading row.
        grid.horizontalHeader()->setHidden(!heading);
        SetGridRows(&grid, minimum, dataRows);
        // Qt does not count the header among the rows, so it is added here: the first case leaves
        // 1 row in the table for an expected 2.
        QCOMPARE(grid.rowCount() + (heading ? 1 : 0), rows);
    }

    void markColumnAndClearedRows() {
        QTableWidget grid(3, 3);
        grid.setItem(1, 1, new QTableWidgetItem(QStringLiteral("삼성전자")));
        QVERIFY(!RowMarked(&grid, 1));
        SetRowMarked(&grid, 1, true);
        QVERIFY(RowMarked(&grid, 1));
        QVERIFY(!RowMarked(&grid, 0));
        ClearGridRow(&grid, 1);
        QVERIFY(!RowMarked(&grid, 1));
        // The cell must still hold an item for this read: clearing a row empties its text and does
        // not leave the cell without an item.
        QCOMPARE(grid.item(1, 1)->text(), QString());

        AppendGridRow(&grid, 2, false);
        QCOMPARE(grid.rowCount(), 4);
        // The new row is the last one, index 3 of 4, and the current cell goes there, in the
        // column given to the call.
        QCOMPARE(grid.currentRow(), 3);
        QCOMPARE(grid.currentColumn(), 2);
    }

    void sortHint_data() {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("hint");
        QTest::newRow("title of a sortable column") << 10 << 1 << true;
        // The band is 48 pixels high, rows 0 to 47, so the next case at 48 is the first one
        // outside.
        QTest::newRow("last pixel of the band") << 47 << 3 << true;
        QTest::newRow("below the band") << 48 << 1 << false;
        QTest::newRow("column not sortable") << 10 << 2 << false;
        // Column 40 lies beyond the bits of the unsigned set, and shifting by that much is
        // undefined in C++, so the column's range matters before its bit is looked up.
        QTest::newRow("column out of the set") << 10 << 40 << false;
    }

    void sortHint() {
        QFETCH(int, y);
        QFETCH(int, column);
        QFETCH(bool, hint);
        QWidget grid;
        // An old hint is there from the start, so the cases without a hint prove that it is taken
        // away and not just left unset.
        grid.setToolTip(QStringLiteral("old"));
        // The set has one bit for each sortable column, here columns 1 and 3.
        ShowSortHint(&grid, 20, y, column, (1u << 1) | (1u << 3));
        QCOMPARE(grid.toolTip(),
                 hint ? QStringLiteral("여기를 클릭하면 정렬이 됩니다.") : QString());
    }

    void fitTextTrimsOnlyBlanksAndControls() {
        QFontMetrics fm(ProgramFont(12));
        // The tab in front and the space, CR and LF behind are trimmed, but the ideographic space
        // U+3000 stays. QString::trimmed() would remove that too, so fitText can compare with it
        // just because its texts have plain spaces.
        QCOMPARE(FitText(fm, 500, QStringLiteral("\t\u3000삼성 \r\n")),
                 QStringLiteral("\u3000삼성"));
    }

    void fitText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("fits, trimmed") << "  삼성전자  " << 500;
        QTest::newRow("cut") << "한국전력공사 우선주 신주인수권" << 80;
        // Not even the two dots fit into one pixel; they are returned all the same, wider than
        // asked.
        QTest::newRow("nothing fits") << "가나다" << 1;
    }

    void fitText() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFontMetrics fm(ProgramFont(12));
        QString fitted = FitText(fm, width, text);
        QString trimmed = text.trimmed();
        // The branch is chosen by measuring, not by the name of the row, as the widths depend on
        // the fonts of the machine.
        if (fm.horizontalAdvance(trimmed) <= width) {
            QCOMPARE(fitted, trimmed);
            return;
        }
        QVERIFY(fitted.endsWith(QStringLiteral("..")));
        // Without the dots the rest must be an unchanged beginning of the text. Its length is then
        // used to check that the cut is as late as possible.
        QString kept = fitted.chopped(2);
        QVERIFY(trimmed.startsWith(kept));
        if (!kept.isEmpty()) {
            QVERIFY(fm.horizontalAdvance(fitted) <= width);
            // One character more would not have fitted.
            QVERIFY(fm.horizontalAdvance(trimmed.left(kept.size() + 1) + "..") > width);
        } else {
            QCOMPARE(fitted, QStringLiteral(".."));
        }
    }

    void statusPanelWidth() {
        StatusPanels bar(3);
        SetStatusPanel(&bar, 1, QStringLiteral("수수료: 1,500원"));
        QCOMPARE(bar.PanelText(1), QStringLiteral("수수료: 1,500원"));
        // The panel is as wide as its text with seven zeros after it, measured in the bar's own
        // font, so the margin grows with the font.
        QCOMPARE(
            bar.Panel(1)->width(),
            QFontMetrics(bar.font()).horizontalAdvance(QStringLiteral("수수료: 1,500원0000000")));
        SetStatusPanel(&bar, 7, QStringLiteral("없는 칸"));  // out of range: ignored
    }

    void hintWindowStyle() {
        // Set before the style is installed and different from the 12 used elsewhere, so the 15
        // found in the tooltip font must come from this setting.
        SetHintFontSize(15);
        InstallHintWindowStyle();
        // As BGR the number is 0xFFDFFC: red 252, green 223, blue 255.
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), BgrColor(16769020));
        QCOMPARE(QToolTip::font().pixelSize(), 15);
        QCOMPARE(QToolTip::font().families().value(0), QStringLiteral("맑은 고딕"));
        // The size is shared by the whole program, so the other slots' value is put back.
        SetHintFontSize(12);
    }
};

// Creates the QApplication before the first slot runs; widgets, pixmaps and fonts cannot be used
// without it.
QTEST_MAIN(HelpersTest)
#include "helpers_test.moc"
