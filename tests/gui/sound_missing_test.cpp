// The sound player when the multimedia module cannot be found: the first sound says the
// media player is needed and opens its download page, once; the program goes on silent.
#include <QTest>

#include "base/install.h"
#include "fixtures.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/sound.h"

using namespace tolvan;

class SoundMissingTest : public QObject {
    Q_OBJECT

private slots:
    void firstSoundSaysThePlayerIsMissing() {
        test::TempHome home;
        InstallConfig install;
        install.mediaPlayerPage = "http://player.test/download";
        SetInstall(install);
        QFile f(SoundPath(QStringLiteral("notify.wav")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        f.close();
        BoxScript boxes;
        DesktopRecorder desktop;
        SoundPlayer& player = SoundPlayer::Instance();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no multimedia module"));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(player.Load(f.fileName()));
            player.Play();
            QVERIFY(!player.IsPlaying());
        }
        // Said after the caller's step, not inside it.
        QVERIFY(boxes.Shown().isEmpty());
        QTRY_COMPARE(boxes.Shown().size(), 1);
        QTest::qWait(50);
        QCOMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("윈도우즈 미디어 플레이어가 설치되어 있어야합니다.")});
        QCOMPARE(boxes.Shown()[0].kind, BoxKind::Warning);
        QCOMPARE(boxes.Shown()[0].caption, QStringLiteral("Tolvan"));
        QCOMPARE(desktop.Targets(DesktopRecorder::Request::Address),
                 QStringList{QStringLiteral("http://player.test/download")});
        QVERIFY(!player.PlayerLoaded());
    }
};

QTEST_MAIN(SoundMissingTest)
#include "sound_missing_test.moc"
