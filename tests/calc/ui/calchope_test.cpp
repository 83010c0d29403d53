// The hope-price dialog through AskHopePrice: the focused edit drives the other.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "base/paths.h"
#include "calc/ui/calchope.h"
#include "gui/focus_colour.h"
#include "gui/painting.h"
#include "modal.h"

using namespace tolvan;

namespace {

// Plays a user at the hope-price dialog and checks what AskHopePrice hands back. A test packs its
// actions into a lambda, and WithDialog arms them before AskHopePrice is called, because that call
// does not return until the dialog is closed. The steps run inside the call, copy texts and flags
// into locals of the test, and end the dialog by Enter, OK, Escape, the close button or reject().
// The checks on those locals follow after the call, together with the watch, which proves that the
// dialog came. `target` goes in as the starting price and changes only when the dialog is
// accepted.
QLineEdit* Edit(TFrmCalcHope* d, const char* name) {
    return d->findChild<QLineEdit*>(name);
}
QPushButton* Ok(TFrmCalcHope* d) {
    return d->findChild<QPushButton*>("BtnOk");
}

// Runs `steps` on the dialog once it is shown and active; the returned watch tells
// whether it came.
std::shared_ptr<test::ModalWatch> WithDialog(std::function<void(TFrmCalcHope*)> steps) {
    // `steps` is captured by value because this function returns before the dialog appears. What
    // the steps themselves capture by reference must live until AskHopePrice has returned.
    return test::AnswerModal<TFrmCalcHope>([steps](TFrmCalcHope* d) {
        d->activateWindow();
        // Keyboard focus needs an active window. Failing here only logs a warning, and the steps
        // still run; the focus waits in them then record the failure.
        if (!QTest::qWaitForWindowActive(d)) qWarning("dialog not active");
        steps(d);
    });
}

// Empties the edit with a key press before typing, so an empty `text` still counts as an edit by
// the user. The characters arrive one by one, so the dialog also works through the values in
// between: "10" passes through "1".
void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    // The edit that has the focus drives the other one, so typing must wait for it. A failure
    // returns from Type alone, and the calling steps carry on.
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

}  // namespace

// Each slot is a test of its own with its own dialog; what they share is the temporary program
// folder.
class CalcHopeTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // QTemporaryDir gives its path without a closing slash, and the program folder is passed
        // with one.
        SetProgramFolder(home_.path().toStdString() + "/");
    }

    void rateAndPriceDriveEachOther() {
        QStringList seen;
        bool onTop = false;
        auto watch = WithDialog([&](TFrmCalcHope* d) {
            // Flags and texts are read while the dialog is open and kept in locals for the checks
            // after the call.
            onTop = d->windowFlags() & Qt::WindowStaysOnTopHint;
            seen << d->windowTitle() << Edit(d, "EdRate")->text() << Edit(d, "EdYesterday")->text()
                 << Edit(d, "EdHope")->text();
            // 10 % on 10,000 is 11,000, which already lies on a tick.
            Type(Edit(d, "EdRate"), "10");
            seen << Edit(d, "EdHope")->text();
            // 3.333 % on 10,000 gives 10,333.3, which goes to 10,350 on the main market's step of
            // 50.
            Type(Edit(d, "EdRate"), "3.333");
            seen << Edit(d, "EdHope")->text();
            // Emptied: the price keeps its last value.
            Type(Edit(d, "EdRate"), "");
            seen << Edit(d, "EdHope")->text();
            // The price typed: only the rate follows, the price is not put on a tick.
            Type(Edit(d, "EdHope"), "10350");
            seen << Edit(d, "EdRate")->text() << Edit(d, "EdHope")->text();
            // 10,333 lies on no tick and still stays as typed; the rate becomes 333 / 10,000,
            // shown as 3.33.
            Type(Edit(d, "EdHope"), "10333");
            seen << Edit(d, "EdRate")->text() << Edit(d, "EdHope")->text();
            QTest::keyClick(Edit(d, "EdHope"), Qt::Key_Return);
        });
        // The starting price does not fit the starting rate: 1.5 % on 10,000 would be 10,150. The
        // dialog shows 10100 all the same, so neither field is recomputed on opening.
        int32_t target = 10100;
        QVERIFY(AskHopePrice(nullptr, true, 10000, target, 1.5));
        QVERIFY(watch->Seen());
        QVERIFY(onTop);
        QCOMPARE(seen, (QStringList{"희망가 계산", "1.5", "10000", "10100", "11000", "10350",
                                    "10350", "3.50", "10350", "3.33", "10333"}));
        // Enter in the price edit accepts the typed price without putting it on a tick.
        QCOMPARE(target, 10333);
    }

    void ticksOfTheMarket() {
        QStringList seen;
        auto watch = WithDialog([&](TFrmCalcHope* d) {
            Type(Edit(d, "EdRate"), "20.26");  // 120,260: steps of 100 on KOSDAQ
            seen << Edit(d, "EdHope")->text();
            Ok(d)->click();
        });
        int32_t target = 0;
        // False selects KOSDAQ. With the main market's step of 500, the same 120,260 would become
        // 120,500.
        QVERIFY(AskHopePrice(nullptr, false, 100000, target, 0));
        QVERIFY(watch->Seen());
        QCOMPARE(seen, QStringList{"120300"});
        QCOMPARE(target, 120300);
    }

    void keys() {
        QString afterEnter;
        // Starts as true, so the last check fails if the steps did not run.
        bool okEnabled = true;
        auto watch = WithDialog([&](TFrmCalcHope* d) {
            Edit(d, "EdRate")->setFocus();
            QTRY_VERIFY(Edit(d, "EdRate")->hasFocus());
            QTest::keyClick(Edit(d, "EdRate"), Qt::Key_Return);  // to the next field, not OK
            afterEnter = QApplication::focusWidget()->objectName();
            // No integer in the price: OK is off and Enter does nothing.
            Type(Edit(d, "EdHope"), "abc");
            okEnabled = Ok(d)->isEnabled();
            // Had this Enter accepted the dialog, AskHopePrice would return true; the false result
            // below shows that Escape ended it.
            QTest::keyClick(Edit(d, "EdHope"), Qt::Key_Return);
            QTest::keyClick(Edit(d, "EdHope"), Qt::Key_Escape);
        });
        int32_t target = 5000;
        QVERIFY(!AskHopePrice(nullptr, true, 5000, target, 0));
        QVERIFY(watch->Seen());
        QCOMPARE(target, 5000);
        QCOMPARE(afterEnter, QString("EdYesterday"));
        QVERIFY(!okEnabled);
    }

    // Two rows spoil the text of one edit, and two leave the texts valid but give a previous close
    // of 0, from which neither a price nor a rate can be worked out.
    void noNumberOrNoPreviousClose_data() {
        QTest::addColumn<int>("prevClose");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::newRow("rate not a number") << 10000 << "EdRate"
                                           << "x1.5";
        QTest::newRow("price not a number") << 10000 << "EdHope"
                                            << "a12";
        QTest::newRow("no close, rate") << 0 << "EdRate"
                                        << "10";
        QTest::newRow("no close, price") << 0 << "EdHope"
                                         << "12000";
    }
    void noNumberOrNoPreviousClose() {
        QFETCH(int, prevClose);
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QString rate, hope, status;
        auto watch = WithDialog([&](TFrmCalcHope* d) {
            auto* e = d->findChild<QLineEdit*>(edit);
            QVERIFY(e);
            Type(e, text);
            rate = Edit(d, "EdRate")->text();
            hope = Edit(d, "EdHope")->text();
            // Read before reject(), while the dialog is still there.
            status = d->StatusText();
            d->reject();
        });
        // The start values 7000 and 2 are what the field that was not typed into must still show
        // afterwards.
        int32_t target = 7000;
        QVERIFY(!AskHopePrice(nullptr, true, prevClose, target, 2));
        QVERIFY(watch->Seen());
        // The other field keeps its value and the status line says why.
        QCOMPARE(edit == "EdRate" ? hope : rate, edit == "EdRate" ? QString("7000") : QString("2"));
        QVERIFY(!status.isEmpty());
        QCOMPARE(target, 7000);
    }

    void borderlessWithItsOwnButtonsAndFocusColours() {
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QImage band;
        QColor yesterdayFocused;
        QString yesterdaySheet;
        // This and the flag below start with the values that would fail, so steps that did not run
        // cannot pass the test.
        Qt::WindowModality modality = Qt::NonModal;
        bool frameless = false;
        auto watch = WithDialog([&](TFrmCalcHope* d) {
            frameless = d->windowFlags() & Qt::FramelessWindowHint;
            modality = d->windowModality();
            band = d->grab().toImage();
            QLineEdit* yesterday = Edit(d, "EdYesterday");
            yesterday->setFocus();
            QTRY_VERIFY(yesterday->hasFocus());
            // The focus colour has to come through the palette; the empty style sheet checked at
            // the end shows that it was not set as a sheet on the edit.
            yesterdayFocused = yesterday->palette().color(QPalette::Base);
            yesterdaySheet = yesterday->styleSheet();
            QVERIFY(d->CloseButton());
            // The dialog's own close button cancels: AskHopePrice returns false and the target
            // stays 7000.
            d->CloseButton()->click();
        });
        int32_t target = 7000;
        QVERIFY(!AskHopePrice(&owner, true, 7000, target, 0));
        QVERIFY(watch->Seen());
        QVERIFY(frameless);
        // Modal to its owner only, so a web window stays usable.
        QCOMPARE(modality, Qt::WindowModal);
        // The painted title band across the top, the frame around the body.
        QCOMPARE(band.pixelColor(4, 4), BgrColor(11534424));
        // The leftmost pixel at half height belongs to the frame, which has the colour of the
        // title band.
        QCOMPARE(band.pixelColor(0, band.height() / 2), BgrColor(11534424));
        QCOMPARE(yesterdayFocused, BgrColor(kFocusColour));
        QVERIFY(yesterdaySheet.isEmpty());
        QCOMPARE(target, 7000);
    }
};

// The class with Q_OBJECT stands in a .cpp, so its generated moc code has to be included at the
// end of this same source.
QTEST_MAIN(CalcHopeTest)
#include "calchope_test.moc"
