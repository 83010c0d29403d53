// The hope-price dialog through AskHopePrice: the focused edit drives the other.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "base/paths.h"
#include "calc/ui/calchope.h"

using namespace tolvan;

namespace {

// Runs `steps` on the dialog once it is shown and active.
void WithDialog(std::function<void(TFrmCalcHope*)> steps) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, steps] {
        auto* d = qobject_cast<TFrmCalcHope*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d)) qWarning("dialog not active");
        steps(d);
    });
    timer->start();
}

void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

}  // namespace

class CalcHopeTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        SetProgramFolder(home_.path().toStdString() + "/");
    }

    void rateAndPriceDriveEachOther() {
        QStringList seen;
        bool onTop = false;
        WithDialog([&](TFrmCalcHope* d) {
            onTop = d->windowFlags() & Qt::WindowStaysOnTopHint;
            seen << d->windowTitle() << d->EdRate->text() << d->EdYesterday->text()
                 << d->EdHope->text();
            Type(d->EdRate, "10");
            seen << d->EdHope->text();
            Type(d->EdRate, "3.333");
            seen << d->EdHope->text();
            // Emptied: the price keeps its last value.
            Type(d->EdRate, "");
            seen << d->EdHope->text();
            // The price typed: only the rate follows, the price is not put on a tick.
            Type(d->EdHope, "10350");
            seen << d->EdRate->text() << d->EdHope->text();
            Type(d->EdHope, "10333");
            seen << d->EdRate->text() << d->EdHope->text();
            QTest::keyClick(d->EdHope, Qt::Key_Return);
        });
        int32_t target = 10100;
        QVERIFY(AskHopePrice(nullptr, true, 10000, target, 1.5));
        QVERIFY(onTop);
        QCOMPARE(seen, (QStringList{"희망가 계산", "1.5", "10000", "10100", "11000", "10350",
                                    "10350", "3.50", "10350", "3.33", "10333"}));
        QCOMPARE(target, 10333);
    }

    void ticksOfTheMarket() {
        QStringList seen;
        WithDialog([&](TFrmCalcHope* d) {
            Type(d->EdRate, "20.26");  // 120,260: steps of 100 on KOSDAQ
            seen << d->EdHope->text();
            d->BtnOk->click();
        });
        int32_t target = 0;
        QVERIFY(AskHopePrice(nullptr, false, 100000, target, 0));
        QCOMPARE(seen, QStringList{"120300"});
        QCOMPARE(target, 120300);
    }

    void keys() {
        QString afterEnter;
        bool okEnabled = true;
        WithDialog([&](TFrmCalcHope* d) {
            d->EdRate->setFocus();
            QTRY_VERIFY(d->EdRate->hasFocus());
            QTest::keyClick(d->EdRate, Qt::Key_Return);  // to the next field, not OK
            afterEnter = QApplication::focusWidget()->objectName();
            // No integer in the price: OK is off and Enter does nothing.
            Type(d->EdHope, "abc");
            okEnabled = d->BtnOk->isEnabled();
            QTest::keyClick(d->EdHope, Qt::Key_Return);
            QTest::keyClick(d->EdHope, Qt::Key_Escape);
        });
        int32_t target = 5000;
        QVERIFY(!AskHopePrice(nullptr, true, 5000, target, 0));
        QCOMPARE(target, 5000);
        QCOMPARE(afterEnter, QString("EdYesterday"));
        QVERIFY(!okEnabled);
    }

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
        WithDialog([&](TFrmCalcHope* d) {
            auto* e = d->findChild<QLineEdit*>(edit);
            Type(e, text);
            rate = d->EdRate->text();
            hope = d->EdHope->text();
            status = d->StatusText();
            d->reject();
        });
        int32_t target = 7000;
        QVERIFY(!AskHopePrice(nullptr, true, prevClose, target, 2));
        // The other field keeps its value and the status line says why.
        QCOMPARE(edit == "EdRate" ? hope : rate, edit == "EdRate" ? QString("7000") : QString("2"));
        QVERIFY(!status.isEmpty());
        QCOMPARE(target, 7000);
    }
};

QTEST_MAIN(CalcHopeTest)
#include "calchope_test.moc"
