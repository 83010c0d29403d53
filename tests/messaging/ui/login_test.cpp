// The account dialog: the phone field's formatting as typed, the OK rule, the stored account.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "base/inifile.h"
#include "base/settings.h"
#include "fixtures.h"
#include "messaging/ui/PhoneEdit.h"
#include "messaging/ui/login.h"

using namespace tolvan;
using namespace tolvan::test;

// Both tests drive real widgets with key events, so the key filter and the formatting run in the
// order they do for a user.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void phoneFieldFormatsAsTyped();
    void okRuleAndConfirm();
};

void TestLogin::phoneFieldFormatsAsTyped() {
    TPhoneEdit edit;
    QStringList shown;
    // Each key is sent singly and the text read back at once, because the dashes must be right
    // after every digit and not just at the end.
    for (QChar c : QStringLiteral("01012345678")) {
        QTest::keyClick(&edit, c.toLatin1());
        shown << edit.text();
    }
    QCOMPARE(shown, (QStringList{"0", "01", "010", "010-1", "010-12", "010-123", "010-123-4",
                                 "010-123-45", "010-123-456", "010-123-4567", "010-1234-5678"}));
    // Reformatting replaces the text, so the cursor has to be put back at the end; otherwise the
    // next digit would land in the middle of the number.
    QCOMPARE(edit.cursorPosition(), int(edit.text().size()));
    // Letters and punctuation are refused; a pasted number with blanks is formatted.
    edit.clear();
    QTest::keyClicks(&edit, "a-#.");
    QCOMPARE(edit.text(), QString());
    // insert() bypasses the key events, as a paste does, so this shows that formatting does not
    // depend on the key filter.
    edit.insert("010 1234 5678");
    QCOMPARE(edit.text(), QStringLiteral("010-1234-5678"));
}

void TestLogin::okRuleAndConfirm() {
    // The temporary home comes before LoadSettings(), so the settings are read from and written to
    // a scratch folder. Account() is shared state and is cleared before the test fills it.
    TempHome home;
    LoadSettings();
    Account() = MessagingAccount{};
    Account().serviceId = "tolvan";
    Account().password = "mesora";
    Account().cellPhone = "010-9999-9999";
    TFrmLogin dialog(nullptr);
    auto* ok = dialog.findChild<QPushButton*>("BtnOk");
    auto* mobile = dialog.findChild<QLineEdit*>("EdMobile");
    QCOMPARE(dialog.findChild<QLineEdit*>("EdId")->text(), QStringLiteral("tolvan"));
    QCOMPARE(dialog.findChild<QLineEdit*>("EdPasswd")->echoMode(), QLineEdit::Password);
    // Six stars for the six letters of the stored password: the field is filled in but shows no
    // clear text.
    QCOMPARE(dialog.findChild<QLineEdit*>("EdPasswd")->displayText(), QString(6, '*'));
    QVERIFY(mobile->text().isEmpty());  // typed again every time
    QVERIFY(!ok->isEnabled());
    // One digit enables OK and removing it disables OK again, so the rule runs on every change of
    // the field and not just when the dialog opens.
    QTest::keyClick(mobile, '0');
    QVERIFY(ok->isEnabled());
    QTest::keyClick(mobile, Qt::Key_Backspace);
    QVERIFY(!ok->isEnabled());
    QTest::keyClicks(mobile, "0212345678");
    QCOMPARE(mobile->text(), QStringLiteral("02-1234-5678"));
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The click on OK both updates the account in memory and writes the settings file, with the
    // dashes kept in the number.
    QCOMPARE(Account().cellPhone, std::string("02-1234-5678"));
    // Stored protected: the file does not hold the clear text, the reader gets it back.
    QFile file(QString::fromStdString(Settings().settingsPath));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The key name must be there, or the two checks for missing clear text would also pass on a
    // file that was never written.
    QVERIFY(bytes.contains("CellPhone="));
    QVERIFY(!bytes.contains("02-1234-5678"));
    QVERIFY(!bytes.contains("mesora"));
    QCOMPARE(ReadSetting(setting::kCellPhone), std::string("02-1234-5678"));
    QCOMPARE(ReadSetting(setting::kPushPasswd), std::string("mesora"));
}

QTEST_MAIN(TestLogin)
#include "login_test.moc"
