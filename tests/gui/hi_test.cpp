// Alert popups, notices, the 30 slots and the tray's busy animation.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "base/paths.h"
#include "base/settings.h"
#include "gui/borderless.h"
#include "gui/dialogs.h"
#include "gui/hi.h"
#include "gui/keyhook.h"
#include "gui/painting.h"
#include "gui/placement.h"
#include "gui/sound.h"
#include "modal.h"

using namespace tolvan;

namespace {

// The main window's broker chooser, as the popups see it.
class FakeBrokers : public BrokerChooser {
public:
    // Empty unless a test fills it, which only chooserForm does.
    QStringList brokers;
    // Where the popup's chooser starts while the stored kMoveIndex is -1; chooserForm sets 1 and
    // expects ChooserIndex() to be 1.
    int brokerIndex = 0;
    // Indexes in call order, so a test can tell a site opened once from one opened twice or not at
    // all.
    QList<int> opened;

    QStringList BrokerNames() const override { return brokers; }
    int BrokerIndex() const override { return brokerIndex; }
    void OpenFeePage(int) override {}
    void OpenBrokerSite(int index) override { opened << index; }
};

// Counts the times a window is blocked by a modal one.
class BlockCounter : public QObject {
public:
    // Declare the counter after the window it watches: it is then destroyed first, and Qt drops
    // the filter along with it.
    explicit BlockCounter(QWidget* window) { window->installEventFilter(this); }
    int blocked = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Qt sends WindowBlocked to a window when a modal one starts to block it, so a count above
        // 0 proves that the block took place.
        if (e->type() == QEvent::WindowBlocked) ++blocked;
        // False lets the event go on to the window, so counting does not alter what is being
        // tested.
        return false;
    }
};

// Counts the times a window is raised.
class RaiseCounter : public QObject {
public:
    explicit RaiseCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // QWidget::raise() sends ZOrderChange, but so does lower(): the count stands for raises
        // only as long as nothing lowers the widget.
        if (e->type() == QEvent::ZOrderChange) ++count;
        return false;
    }
};

// The available geometry leaves out task bars and docks. Expected popup positions are worked out
// from this rectangle, not from the full screen.
QRect Screen() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Objects given to deleteLater() normally die only when control is back in the event loop, which a
// test running straight through does not reach. The null receiver covers every object with such a
// deletion pending.
void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Leaves a file holding one byte, cutting off what was there before. A failed QVERIFY returns from
// this function only: the test is marked failed, but its caller carries on.
void Touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Runs `check` on the modal notice once it is up, then presses `key` on it; a notice
// that never comes is given up on instead of waiting for good.
std::shared_ptr<test::ModalWatch> WhenNoticeShows(std::function<void(TFrmHi*)> check, int key) {
    return test::AnswerModal<TFrmHi>([check, key](TFrmHi* notice) {
        // A failed QCOMPARE inside `check` returns from `check` alone, so the key press below
        // still follows and the modal loop gets its chance to end.
        check(notice);
        QTest::keyClick(notice, static_cast<Qt::Key>(key));
    });
}

// A click at the middle of `w`, sent to its window the way the desktop sends it: a window
// blocked by a modal one never gets it.
void ClickThroughWindow(QWidget* w) {
    QWidget* top = w->window();
    // Besides being visible, the window needs its native handle: windowHandle() is null until that
    // exists, and the click below goes to the handle.
    QVERIFY(QTest::qWaitForWindowExposed(top));
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
}

}  // namespace

// QTest runs init and cleanup around each test function and each data row, so every run gets its
// own AlertCenter. The temporary folder, settings path and sound files from initTestCase serve the
// whole program, so a test that removes one of them has to put it back, as soundChoice does with
// hope.mp3.
class HiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SoundPlayer::SetSilent(true);
        QVERIFY(home_.isValid());
        // Has to come before the next line, which builds the settings path from ProgramFolder().
        SetProgramFolder(home_.path().toStdString());
        Settings().settingsPath = ProgramFolder() + "mervok.ini";
        for (const char* name : {"notify.wav", "hope.mp3", "uptostart.mp3", "tofinal.mp3"})
            Touch(SoundPath(QString::fromLatin1(name)));
    }

    // AlertCenter is given the addresses of host_ and targetHit_, so a test may change either
    // after this and the centre sees the new value. kMoveIndex goes back to -1 because chooserForm
    // leaves the index it chose in the settings, and a later chooser would start there.
    void init() {
        host_ = FakeBrokers();
        targetHit_ = false;
        Settings().soundOn = true;
        WriteSetting(setting::kMoveIndex, "-1");
        center_ = new AlertCenter(nullptr, &host_, &targetHit_);
    }

    // Also runs after a failed test, so popups left open do not reach the next one. The flush
    // comes last of the three steps on the centre, to catch deletions that Clear() or the
    // destructor put off.
    void cleanup() {
        center_->Clear();
        delete center_;
        FlushDeletes();
        // The delay belongs to the class, not to one popup, so the 100 ms set by autoClose would
        // last. With a minute, popups do not close by themselves in the middle of another test.
        TFrmHi::SetAutoCloseDelay(60000);
        SoundPlayer::Instance().Clear();
    }

    // Alerts 0 to 29 fill the slots in order; alert 30 lands in slot 30 % 30 = 0. AlertCount()
    // counts the alerts that opened a popup, not the open windows, so it reaches 31 while 30 slots
    // exist.
    void thirtyFirstPopupReplacesTheFirst() {
        QSignalSpy closed(center_, &AlertCenter::childClosed);
        for (int i = 0; i < 30; ++i)
            center_->ShowAlert(QStringLiteral("경보 %1").arg(i), true, false, {},
                               QStringLiteral("notify.wav"), 0);
        QCOMPARE(center_->AlertCount(), 30);
        for (int i = 0; i < 30; ++i) {
            QVERIFY(center_->SlotWindow(i));
            QCOMPARE(center_->SlotWindow(i)->Slot(), i);
            QCOMPARE(center_->SlotText(i), QStringLiteral("경보 %1").arg(i));
        }
        QPointer<TFrmHi> first = center_->SlotWindow(0);
        QPointer<TFrmHi> second = center_->SlotWindow(1);

        center_->ShowAlert(QStringLiteral("경보 30"), true, false, {}, QString(), 0);
        // Null without a FlushDeletes() in between: the old popup has to be destroyed during
        // ShowAlert, not left to the event loop.
        QVERIFY(first.isNull());
        QVERIFY(center_->SlotWindow(0));
        QCOMPARE(center_->SlotWindow(0)->Slot(), 0);
        QCOMPARE(center_->SlotText(0), QStringLiteral("경보 30"));
        QCOMPARE(center_->SlotWindow(1), second.data());
        QCOMPARE(center_->AlertCount(), 31);
        // The replaced popup reports nothing: its slot now belongs to the new one.
        QCOMPARE(closed.count(), 0);
    }

    void sameTextOnlyComesToFront() {
        const QString text = QStringLiteral("삼성전자 목표가 도달");
        center_->ShowAlert(text, true, true, {}, QString(), 0);
        TFrmHi* open = center_->SlotWindow(0);
        // Installed after the first ShowAlert, so that only the raise caused by the second one is
        // counted.
        RaiseCounter raised(open);
        QWidget elsewhere;
        elsewhere.show();
        // Takes the focus away from the popup first; without this the last activeWindow() check
        // could pass although the second ShowAlert did nothing.
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        center_->ShowAlert(text, true, true, {}, QString(), 0);
        QCOMPARE(center_->AlertCount(), 1);
        QVERIFY(!center_->SlotWindow(1));
        // The open popup comes to the front and takes the focus.
        QCOMPARE(raised.count, 1);
        // Activation is answered by the window system some time later, so this polls instead of
        // comparing once.
        QTRY_COMPARE(QApplication::activeWindow(), open);

        // Popups made of lines keep no text, so equal lines open twice.
        center_->ShowAlert(QString(), true, false, {QStringLiteral("공시")}, QString(), 0);
        center_->ShowAlert(QString(), true, false, {QStringLiteral("공시")}, QString(), 0);
        QCOMPARE(center_->AlertCount(), 3);

        // Once closed, the same text opens a popup again.
        center_->SlotWindow(0)->CloseButton()->click();
        center_->ShowAlert(text, true, true, {}, QString(), 0);
        QCOMPARE(center_->AlertCount(), 4);
        // The new popup goes to slot 3, not to slot 0 which was just closed: the slot follows the
        // running count, here 4 - 1 = 3, and does not look for a free place.
        QCOMPARE(center_->SlotText(3), text);
    }

    void firstPopupCentredLaterOnesRandom() {
        // Always picks the highest value allowed, which makes the random place predictable. On a
        // screen 1920 wide, a popup 300 wide draws from 1620 values and gets 1619, hence the - 1
        // in the expected corner below.
        center_->SetRandom([](int n) { return n - 1; });
        center_->ShowAlert(QStringLiteral("하나"), true, false, {}, QString(), 0);
        center_->ShowAlert(QStringLiteral("둘"), true, false, {}, QString(), 0);
        TFrmHi* first = center_->SlotWindow(0);
        TFrmHi* later = center_->SlotWindow(1);
        QRect s = Screen();
        // The first popup ignores the random function: it is centred, with the halves rounded by
        // integer division.
        QCOMPARE(first->SlideTarget(), QPoint(s.x() + (s.width() - first->width()) / 2,
                                              s.y() + (s.height() - first->height()) / 2));
        QCOMPARE(later->SlideTarget(), QPoint(s.x() + s.width() - later->width() - 1,
                                              s.y() + s.height() - later->height() - 1));
        // It slides in from above and stops at its place.
        QVERIFY(later->pos().y() < later->SlideTarget().y());
        QTRY_COMPARE_WITH_TIMEOUT(later->pos(), later->SlideTarget(), 2000);
        QVERIFY(later->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(later->windowTitle(), QStringLiteral("Tolvan - 알림"));
    }

    // `owned` picks the area the notice is centred on, and `widened` says whether the text is too
    // long for the designed width of 300. The long row is also the one that has to be pushed back
    // onto the screen.
    void notice_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("widened");
        QTest::newRow("long text, owner, Escape")
            << QStringLiteral(
                   "'/home/user/문서/Tolvan/계산기록_2024년_12월_31일.xlsx' 파일로 "
                   "저장되었습니다.")
            << true << int(Qt::Key_Escape) << true;
        QTest::newRow("short text, no owner, Enter")
            << QStringLiteral("메시지가 전송되었습니다.") << false << int(Qt::Key_Return) << false;
    }

    // ShowNotice does not return before the notice is answered, so whatever concerns the open
    // notice is checked in the lambda, and only what must hold afterwards is checked below the
    // call.
    void notice() {
        QFETCH(QString, text);
        QFETCH(bool, owned);
        QFETCH(int, key);
        QFETCH(bool, widened);
        QWidget owner;
        // Narrow and near the left edge on purpose: a notice 500 wide would be centred at x = 120
        // + (200 - 500) / 2 = -30, which is off a screen that starts at 0.
        owner.setGeometry(120, 90, 200, 150);
        owner.show();
        BlockCounter ownerBlocked(&owner);
        // Something has to be playing beforehand, or the final check that the notice stopped the
        // sound would prove nothing.
        SoundPlayer::Instance().Load(SoundPath(QStringLiteral("notify.wav")));
        SoundPlayer::Instance().Play();

        bool checked = false;
        // The watch must be set up before ShowNotice, since no line after that call runs while the
        // notice is open.
        auto watch = WhenNoticeShows(
            [&](TFrmHi* n) {
                QLabel* label = n->MessageLabel();
                QCOMPARE(label->text(), text);
                if (widened) {
                    QVERIFY(label->width() > 275);
                    // A widened notice is its label plus 68 pixels: a label of 400 makes it 468
                    // wide. Shorter texts keep the designed 300.
                    QCOMPARE(n->width(), label->width() + 68);
                } else {
                    QCOMPARE(n->width(), 300);
                }
                QCOMPARE(n->height(), 168);
                // Centred in the panel, which keeps 10 pixels on either side.
                QCOMPARE(label->x(), (n->width() - 20 - label->width()) / 2);
                // Centred over the owner, even when larger, but never off the screen.
                QRect area = owned ? owner.geometry() : Screen();
                QRect centred(area.x() + (area.width() - n->width()) / 2,
                              area.y() + (area.height() - n->height()) / 2, n->width(),
                              n->height());
                // KeptInside gives the centred rectangle back moved onto the screen, so this one
                // comparison covers both the plain and the pushed-back case.
                QCOMPARE(n->SlideTarget(), KeptInside(centred, Screen()).topLeft());
                if (owned && widened) QVERIFY(centred.left() < 0);  // the case it catches
                QVERIFY(!n->AutoCloses());
                QVERIFY(!n->ChooserShown());
                // Modal: its owner, and without one every other window, waits for it.
                QVERIFY(QApplication::activeModalWidget() == n);
                // The owner has to be blocked in the row without an owner too: the notice then
                // holds up the whole application.
                QVERIFY(ownerBlocked.blocked > 0);
                checked = true;
            },
            key);
        ShowNotice(owned ? &owner : nullptr, text);
        QVERIFY(watch->Seen());
        // Shows that the lambda ran to its end; Seen() alone would also be satisfied by checks
        // that stopped halfway.
        QVERIFY(checked);
        QVERIFY(!SoundPlayer::Instance().IsPlaying());
    }

    // Follows the chosen firm through three popups: confirming stores it, the next chooser starts
    // from it, and a popup without a chooser goes back to the plain size.
    void chooserForm() {
        host_.brokers = {QStringLiteral("가증권"), QStringLiteral("나증권"),
                         QStringLiteral("다증권")};
        host_.brokerIndex = 1;
        QWidget elsewhere;
        elsewhere.show();
        QSignalSpy closed(center_, &AlertCenter::childClosed);

        center_->ShowAlert(QStringLiteral("목표가 도달"), true, true, {}, QString(), 5);
        TFrmHi* w = center_->SlotWindow(0);
        // The chooser adds 30 pixels on top: 168 + 30 = 198 for the height, and the panel moves
        // from 37 to 67. The plain popup at the end of this test has the smaller figures.
        QCOMPARE(w->height(), 198);
        QCOMPARE(w->findChild<QWidget*>("PnlMain")->geometry().top(), 67);
        QCOMPARE(w->findChild<QWidget*>("PnlMain")->height(), 82);
        QVERIFY(w->ChooserShown());
        auto* cb = w->findChild<QComboBox*>("CbSite");
        QStringList items;
        for (int i = 0; i < cb->count(); ++i) items << cb->itemText(i);
        QCOMPARE(items, host_.brokers);
        QCOMPARE(w->ChooserIndex(), 1);  // MoveIndex -1: the main window's firm

        cb->setCurrentIndex(2);
        // Typed into another window on purpose: the popup has to get the key without having the
        // focus.
        QTest::keyClick(&elsewhere, Qt::Key_Return);
        QCOMPARE(host_.opened, QList<int>{2});
        QCOMPARE(ReadSetting(setting::kMoveIndex), "2");
        QCOMPARE(closed.count(), 1);
        // childClosed carries the slot first, then the number given as the last argument of
        // ShowAlert, here 5 because the popup was confirmed.
        QCOMPARE(closed.at(0).at(0).toInt(), 0);
        QCOMPARE(closed.at(0).at(1).toInt(), 5);

        // The next chooser starts at the firm chosen last; closing it opens nothing.
        center_->ShowAlert(QStringLiteral("다른 목표가"), true, true, {}, QString(), 0);
        QCOMPARE(center_->SlotWindow(1)->ChooserIndex(), 2);
        QTest::keyClick(&elsewhere, Qt::Key_Escape);
        QCOMPARE(host_.opened, QList<int>{2});

        // Without the chooser: the designed size.
        center_->ShowAlert(QStringLiteral("장시작 10분전입니다."), true, false, {}, QString(), 0);
        TFrmHi* plain = center_->SlotWindow(2);
        QCOMPARE(plain->size(), QSize(300, 168));
        QVERIFY(!plain->ChooserShown());
        QCOMPARE(plain->findChild<QWidget*>("PnlMain")->geometry().top(), 37);
    }

    // Each row gives the lines passed in and the lines expected on the popup. An empty line on its
    // own is dropped, two in a row leave one, and a line with [ gets an empty line before it
    // unless it is the first.
    void linesLayout_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("plain lines")
            << QStringList{"첫째 줄", "둘째 줄"} << QStringList{"첫째 줄", "둘째 줄"};
        QTest::newRow("empty line before each later [ line")
            << QStringList{"[ 오후 02:30 ]", "회의, 장소: 본사", "[ 오후 03:00 ]", "통화"}
            << QStringList{"[ 오후 02:30 ]", "회의, 장소: 본사", "", "[ 오후 03:00 ]", "통화"};
        QTest::newRow("one empty line goes, two become one")
            << QStringList{"a", "", "b", "", "", "c"} << QStringList{"a", "b", "", "c"};
        QTest::newRow("line ends inside a line split it")
            << QStringList{"x\r\ny", "z"} << QStringList{"x", "y", "z"};
    }

    void linesLayout() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, shown);
        center_->ShowAlert(QString(), false, false, lines, QString(), 0);
        TFrmHi* w = center_->SlotWindow(0);
        QCOMPARE(w->LineTexts(), shown);
        // Each line after the first adds 20 pixels, empty ones included: five lines shown make 168
        // + 20 * 4 = 248.
        QCOMPARE(w->height(), 168 + 20 * (shown.size() - 1));
        QCOMPARE(center_->SlotText(0), QString());
        QVERIFY(!w->ChooserShown());
        // The second argument of ShowAlert decides this; the third, also false here, asks for the
        // chooser.
        QVERIFY(!w->AutoCloses());

        QLabel* first = w->MessageLabel();
        int panelWidth = w->findChild<QWidget*>("PnlMain")->width();
        QCOMPARE(first->x(), (panelWidth - first->width()) / 2);
        QList<QLabel*> labels = w->findChild<QWidget*>("PnlMain")->findChildren<QLabel*>();
        int placed = 0;
        for (QLabel* label : labels) {
            // The first label is checked above and serves as the origin for the others. ImgNotify
            // is a QLabel too, but it holds no line.
            if (label == first || label->objectName() == "ImgNotify") continue;
            int i = (label->y() - first->y()) / 20;
            QCOMPARE(label->y(), first->y() + 20 * i);
            QCOMPARE(label->text(), shown.at(i));
            // Lines with a [ are centred like headings; the others start at a fixed left edge of
            // 15.
            if (label->text().contains('['))
                QCOMPARE(label->x(), (panelWidth - label->width()) / 2);
            else
                QCOMPARE(label->x(), 15);
            ++placed;
        }
        // Guards against a lost line: without the count, a label that was never made would go
        // unnoticed by the loop.
        QCOMPARE(placed, shown.size() - 1);
    }

    void longestLineByBytesSetsTheWidth() {
        // 30 Korean characters are 60 bytes; the Latin line is wider on screen but has
        // fewer bytes, so the Korean one sizes the popup.
        const QString korean = QString(30, QChar(0xAC00));
        // 55 bytes against the 60 of the Korean line, though each W is a wide letter.
        const QString latin = QString(55, QLatin1Char('W'));
        center_->ShowAlert(QString(), true, false, {latin, korean}, QString(), 0);
        TFrmHi* w = center_->SlotWindow(0);
        QFontMetrics fm(w->MessageLabel()->font());
        int koreanWidth = fm.size(0, korean).width() + 1;  // + the shadow's pixel
        // Makes sure the test can tell the difference: 250 + 50 is just the designed width of 300,
        // so a narrower line would not show which one set the size.
        QVERIFY(koreanWidth > 250);
        QCOMPARE(w->width(), koreanWidth + 50);
        QVERIFY(w->AutoCloses());
        QCOMPARE(w->MessageLabel()->text(), latin);
    }

    // Key handlers form a stack, with the test's own one at the bottom and each popup's above it.
    // Return and Escape go to the newest popup still open, and reach the bottom only when both are
    // closed.
    void keysConfirmAndClose() {
        QWidget elsewhere;
        elsewhere.show();
        QObject base;
        int baseEscapes = 0;
        PushKeyHandler(&base, [&](QKeyEvent* e) {
            // False hands the key on; only Escape is taken and counted here.
            if (e->key() != Qt::Key_Escape) return false;
            ++baseEscapes;
            return true;
        });
        QSignalSpy closed(center_, &AlertCenter::childClosed);
        center_->ShowAlert(QString(), true, false, {QStringLiteral("공시 하나")}, QString(), 1);
        center_->ShowAlert(QString(), true, false, {QStringLiteral("공시 둘")}, QString(), 2);

        // The newest popup takes the keys, wherever they are typed.
        QTest::keyClick(&elsewhere, Qt::Key_Return);
        QCOMPARE(closed.count(), 1);
        // Return confirms the newest popup, slot 1, and reports its number 2.
        QCOMPARE(closed.at(0), (QList<QVariant>{1, 2}));
        QTest::keyClick(&elsewhere, Qt::Key_Escape);
        QCOMPARE(closed.count(), 2);
        // Escape closes slot 0 and reports 0 in place of its number 1: a popup that was dismissed
        // does not pass its number on.
        QCOMPARE(closed.at(1), (QList<QVariant>{0, 0}));
        QCOMPARE(baseEscapes, 0);
        // Both closed: the handling from before is back.
        QTest::keyClick(&elsewhere, Qt::Key_Escape);
        QCOMPARE(baseEscapes, 1);
        QCOMPARE(closed.count(), 2);
        // The handler refers to local variables, so it must be gone before they are.
        RemoveKeyHandler(&base);
    }

    void popupsUsableUnderAModalWindow_data() {
        QTest::addColumn<bool>("windowModal");
        QTest::newRow("window-modal search window") << true;
        QTest::newRow("application-modal box") << false;
    }

    // A modal window (the company search, a message box) leaves the popups working: their
    // buttons and keys answer and they close.
    void popupsUsableUnderAModalWindow() {
        QFETCH(bool, windowModal);
        QWidget owner;
        owner.resize(300, 200);
        owner.show();
        // A centre of its own, tied to the owner window. It is declared after the owner, so it is
        // destroyed before it.
        AlertCenter center(&owner, &host_, &targetHit_);
        QSignalSpy closed(&center, &AlertCenter::childClosed);

        // The dialog has the owner as its parent as well, but being declared later it is deleted
        // first and takes itself off the owner's list, so it is not deleted twice.
        std::unique_ptr<QDialog> modal;
        if (windowModal)
            modal = std::make_unique<BorderlessWindow>(&owner, TitleStyle{.caption = "검색"});
        else
            modal = std::make_unique<QMessageBox>(QMessageBox::Warning, "Tolvan", "상자",
                                                  QMessageBox::Ok, &owner);
        modal->resize(200, 120);
        bool checked = false;
        // With a delay of 0 this fires as soon as exec() below runs its event loop, which is when
        // the dialog is already modal.
        QTimer::singleShot(0, modal.get(), [&] {
            QCOMPARE(QApplication::activeModalWidget(), modal.get());
            center.ShowAlert(QStringLiteral("목표가 도달"), true, false, {}, QString(), 3);
            center.ShowAlert(QString(), false, false, {QStringLiteral("일정")}, QString(), 0);
            TFrmHi* first = center.SlotWindow(0);
            TFrmHi* second = center.SlotWindow(1);
            ClickThroughWindow(first->findChild<QPushButton*>("BtnOk"));
            QCOMPARE(closed.count(), 1);
            QCOMPARE(closed.at(0), (QList<QVariant>{0, 3}));
            QVERIFY(QTest::qWaitForWindowExposed(second));
            // Sent to the native window and not to the widget, so it meets the same modal check as
            // a key from the desktop.
            QTest::keyClick(second->windowHandle(), Qt::Key_Escape);
            QCOMPARE(closed.count(), 2);
            QCOMPARE(closed.at(1), (QList<QVariant>{1, 0}));
            // The modal window is still there and still modal.
            QVERIFY(modal->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), modal.get());
            checked = true;
            modal->reject();
        });
        // A failed check leaves the lambda above before its reject(). This timer then ends exec(),
        // so the test fails after five seconds instead of hanging.
        QTimer::singleShot(5000, modal.get(), [&] { modal->reject(); });
        modal->exec();
        QVERIFY(checked);
    }

    // A notice stays answerable when another modal box comes up over it.
    void noticeUsableUnderALaterModalBox() {
        QWidget owner;
        owner.resize(300, 200);
        owner.show();
        QMessageBox box(QMessageBox::Warning, "Tolvan", "나중 상자", QMessageBox::Ok, &owner);
        bool clicked = false;
        box.setWindowModality(Qt::ApplicationModal);
        auto watch = test::AnswerModal<TFrmHi>([&](TFrmHi* notice) {
            // show() and not exec(): the lambda has to go on and click the notice while the box is
            // up.
            box.show();
            QCOMPARE(QApplication::activeModalWidget(), &box);
            ClickThroughWindow(notice->findChild<QPushButton*>("BtnOk"));
            clicked = true;
            // If the click did not close the notice, it is closed here, because ShowNotice would
            // otherwise never return.
            if (notice->isVisible()) notice->reject();
        });
        ShowNotice(&owner, QStringLiteral("알림"));
        QVERIFY(watch->Seen());
        QVERIFY(clicked);
        // Answering the notice must not take the later box down with it.
        QVERIFY(box.isVisible());
        box.reject();
    }

    // A box stays above the always-on-top popups, those that come after it too, and
    // leaves them usable.
    void boxesStandAbovePopups() {
        QWidget owner;
        owner.resize(300, 200);
        owner.show();
        AlertCenter center(&owner, &host_, &targetHit_);
        QSignalSpy closed(&center, &AlertCenter::childClosed);
        bool checked = false;
        // Set up before WarnBox, which holds this function until the box is answered by accept()
        // in the lambda.
        auto watch = test::AnswerModal<QMessageBox>([&](QMessageBox* box) {
            QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(box->windowModality(), Qt::WindowModal);
            // Installed once the box is up, so the single raise counted is the one the new popup
            // brings about.
            RaiseCounter raised(box);
            center.ShowAlert(QStringLiteral("목표가 도달"), true, false, {}, QString(), 0);
            QCOMPARE(raised.count, 1);
            ClickThroughWindow(center.SlotWindow(0)->findChild<QPushButton*>("BtnOk"));
            QCOMPARE(closed.count(), 1);
            checked = true;
            box->accept();
        });
        WarnBox(&owner, QStringLiteral("시세를 읽지 못했습니다."));
        QVERIFY(watch->Seen());
        QVERIFY(checked);
    }

    void autoClose() {
        // Set before the popups are shown, so that both are opened under the short delay.
        TFrmHi::SetAutoCloseDelay(100);
        QSignalSpy closed(center_, &AlertCenter::childClosed);
        center_->ShowAlert(QStringLiteral("곧 닫힘"), true, false, {}, QString(), 0);
        center_->ShowAlert(QString(), false, false, {QStringLiteral("일정")}, QString(), 0);
        TFrmHi* closing = center_->SlotWindow(0);
        TFrmHi* staying = center_->SlotWindow(1);
        QVERIFY(closing->AutoCloses());
        QVERIFY(!staying->AutoCloses());
        QTRY_VERIFY_WITH_TIMEOUT(closing->Finished(), 2000);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.at(0), (QList<QVariant>{0, 0}));
        // Twice the delay: a popup that had wrongly started a timer would have closed by now.
        QTest::qWait(200);
        QVERIFY(!staying->Finished());
    }

    // DestroySlot may come late, when the slot already holds another popup. It has to remove a
    // closed popup and leave an open one alone.
    void destroySlotSparesANewerPopup() {
        center_->ShowAlert(QStringLiteral("처음"), true, false, {}, QString(), 0);
        QPointer<TFrmHi> w = center_->SlotWindow(0);
        w->CloseButton()->click();
        center_->DestroySlot(0);
        QVERIFY(!center_->SlotWindow(0));
        FlushDeletes();
        QVERIFY(w.isNull());

        // A popup closes; before its late destruction comes, its slot is taken again.
        for (int i = 1; i <= 30; ++i)
            center_->ShowAlert(QStringLiteral("경보 %1").arg(i), true, false, {}, QString(), 0);
        // The first alert took slot 0 and the loop took 1 to 29 and then 0 again, 31 alerts in
        // all. The next goes to slot 31 % 30 = 1, and the one after it to slot 2.
        QPointer<TFrmHi> replaced = center_->SlotWindow(1);
        center_->ShowAlert(QStringLiteral("경보 31"), true, false, {}, QString(), 0);
        QVERIFY(replaced.isNull());  // slot 1 was still open
        QPointer<TFrmHi> closing = center_->SlotWindow(2);
        closing->CloseButton()->click();
        center_->ShowAlert(QStringLiteral("새 경보"), true, false, {}, QString(), 0);
        QPointer<TFrmHi> newer = center_->SlotWindow(2);
        // Makes sure slot 2 really changed hands; otherwise the late call below would be tried on
        // the wrong popup.
        QVERIFY(newer && newer != closing);
        center_->DestroySlot(2);  // the late destruction meant for the closed one
        FlushDeletes();
        QVERIFY(!newer.isNull());
        QCOMPARE(center_->SlotWindow(2), newer.data());
        QCOMPARE(center_->SlotText(2), QStringLiteral("새 경보"));
    }

    // The rows spell out the order of choice: hope.mp3 wins when the target is hit and the file
    // exists, even with sound off. Otherwise the caller's sound plays, provided sound is on, a
    // name was given and its file is there.
    void soundChoice_data() {
        QTest::addColumn<bool>("soundOn");
        QTest::addColumn<bool>("targetHit");
        QTest::addColumn<bool>("hopeThere");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("played");
        QTest::newRow("caller's sound") << true << false << true << "notify.wav"
                                        << "notify.wav";
        QTest::newRow("sound off") << false << false << true << "notify.wav"
                                   << "";
        QTest::newRow("hope even with sound off") << false << true << true << "notify.wav"
                                                  << "hope.mp3";
        QTest::newRow("no hope file: caller's") << true << true << false << "tofinal.mp3"
                                                << "tofinal.mp3";
        QTest::newRow("no sound asked") << true << false << true << ""
                                        << "";
        QTest::newRow("missing file is silent") << true << false << true << "none.wav"
                                                << "";
    }

    void soundChoice() {
        QFETCH(bool, soundOn);
        QFETCH(bool, targetHit);
        QFETCH(bool, hopeThere);
        QFETCH(QString, sound);
        QFETCH(QString, played);
        const QString hope = SoundPath(QStringLiteral("hope.mp3"));
        if (hopeThere)
            Touch(hope);
        else
            QFile::remove(hope);
        Settings().soundOn = soundOn;
        targetHit_ = targetHit;
        // Something still playing from before is stopped in every case.
        SoundPlayer::Instance().Load(SoundPath(QStringLiteral("uptostart.mp3")));
        SoundPlayer::Instance().Play();

        center_->ShowAlert(QStringLiteral("소리"), true, false, {}, sound, 0);
        SoundPlayer& player = SoundPlayer::Instance();
        // An empty file name, not just silence, is expected here: the sound loaded above has to be
        // dropped as well as stopped.
        if (played.isEmpty()) {
            QVERIFY(player.CurrentFile().isEmpty());
            QVERIFY(!player.IsPlaying());
        } else {
            QCOMPARE(player.CurrentFile(), SoundPath(played));
            QVERIFY(player.IsPlaying());
            // The sound belongs to its popup: closing the popup cuts it short.
            center_->SlotWindow(0)->CloseButton()->click();
            QVERIFY(!player.IsPlaying());
        }
        // Puts the shared file back after the row that removed it.
        Touch(hope);
    }

    void busyIndicator() {
        // Plain colours are enough, as the icons are compared by cacheKey(). Copies of one QIcon
        // share the key, while icons made separately differ even if their pixels were equal.
        auto picture = [](Qt::GlobalColor c) {
            QPixmap p(16, 16);
            p.fill(c);
            return QIcon(p);
        };
        QIcon normal = picture(Qt::white);
        QList<QIcon> frames;
        for (Qt::GlobalColor c :
             {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::gray, Qt::black})
            frames << picture(c);
        QSystemTrayIcon tray(normal);
        BusyIndicator busy(&tray, normal, frames);
        bool progressClosed = false;
        busy.SetProgressCloser([&] { progressClosed = true; });

        busy.SetBusy(true, QStringLiteral("실시간 조회중입니다."), false);
        QVERIFY(busy.IsBusy());
        QVERIFY(busy.BalloonShown());  // remembered even where no tray exists
        QCOMPARE(tray.icon().cacheKey(), frames[0].cacheKey());
        // Waits for the animation to move on by itself; the test does not advance the frame.
        QTRY_COMPARE_WITH_TIMEOUT(tray.icon().cacheKey(), frames[1].cacheKey(), 2000);

        SoundPlayer::Instance().Load(SoundPath(QStringLiteral("notify.wav")));
        SoundPlayer::Instance().Play();
        // The last argument asks for the sound to be stopped. Going idle also closes the progress
        // window through the callback and puts the normal icon back.
        busy.SetBusy(false, QString(), true);
        QVERIFY(!busy.IsBusy());
        QVERIFY(!busy.BalloonShown());
        QVERIFY(progressClosed);
        QVERIFY(SoundPlayer::Instance().CurrentFile().isEmpty());
        QCOMPARE(tray.icon().cacheKey(), normal.cacheKey());

        // Without stop-sound the player is left alone.
        SoundPlayer::Instance().Load(SoundPath(QStringLiteral("notify.wav")));
        SoundPlayer::Instance().Play();
        busy.SetBusy(true, QString(), false);
        // An empty text means no balloon, even while busy.
        QVERIFY(!busy.BalloonShown());
        busy.SetBusy(false, QStringLiteral("완료"), false);
        QVERIFY(SoundPlayer::Instance().IsPlaying());
    }

private:
    // Deleted with its contents when the test object goes, so settings and sound files leave
    // nothing behind.
    QTemporaryDir home_;
    // The centre holds its address, so init assigns a new value to it instead of making another
    // object.
    FakeBrokers host_;
    bool targetHit_ = false;
    // Made in init and deleted in cleanup, so it is valid in the test functions but not in
    // initTestCase.
    AlertCenter* center_ = nullptr;
};

// Creates the QApplication the widgets need before it runs the test functions.
QTEST_MAIN(HiTest)
#include "hi_test.moc"
