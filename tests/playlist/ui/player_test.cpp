// The lock cover's player: the chosen entry, continuous play with its times and wrap,
// the check box, the playlist window's button, unlocking, and the player page itself.
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariant>

#include <memory>

#include "app/playlist_controller.h"
#include "base/http.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "gui/dialogs.h"
#include "gui/resources.h"
#include "playlist/ui/video_player.h"
#include "sandbox_server.h"

using namespace tolvan;

namespace {

TSongRecord Song(const char* line) {
    return ParseSongLine(line);
}

// The player's controls as the main window holds them, with a lock switch of its own.
struct Cover {
    QWidget window;
    QWidget* panel = new QWidget(&window);
    QComboBox* cbSongs = new QComboBox(&window);
    QCheckBox* chkNext = new QCheckBox(&window);
    QToolButton* btnSong = new QToolButton(&window);
    bool locked = false;
    std::unique_ptr<PlaylistController> player;

    Cover() {
        panel->resize(320, 240);
        player = std::make_unique<PlaylistController>(&window, panel, cbSongs, chkNext, btnSong,
                                                      [this] { return locked; });
    }
    bool Start() {
        player->Start();
        return QTest::qWaitFor([this] { return player->Loaded(); }, 10000);
    }
    void Lock(bool on) {
        locked = on;
        player->LockApplied(on);
    }
    QString Shown() const { return player->Player() ? player->Player()->ShownCode() : "none"; }
};

// What the page in the player holds: the embed's source, or "" without one.
QString EmbedSource(VideoPlayer* player) {
    QString result = "unanswered";
    player->RunScript(QStringLiteral("(function(){var e=document.getElementsByTagName('embed');"
                                     "return e.length?e[0].getAttribute('src'):'';})()"),
                      [&result](const QVariant& v) { result = v.toString(); });
    if (!QTest::qWaitFor([&result] { return result != "unanswered"; }, 10000)) return result;
    return result;
}

}  // namespace

class PlayerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;
    std::unique_ptr<test::SandboxServer> server_;

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        SetProgramFolder(home_.path().toStdString() + "/");
        OpenResourceLibrary();
        server_ = std::make_unique<test::SandboxServer>();
        InstallConfig config = DefaultInstallConfig();
        config.serviceHost = server_->BaseUrl();
        config.videoHost = server_->BaseUrl();
        config.httpTimeout = 5;
        SetInstall(config);
    }
    void cleanupTestCase() {
        WaitForRequests(10000);
        server_.reset();
    }
    void init() {
        Settings().songIndex = 1;
        Settings().autoPlay = true;
        Settings().songList.clear();
    }

    void continuousPlayMovesOnAndWraps() {
        Cover c;
        QVERIFY(c.Start());
        QCOMPARE(c.cbSongs->count(), 3);
        QCOMPARE(c.cbSongs->itemText(0), QString::fromUtf8(u8"[봄여름] 벚꽃 엔딩"));
        QCOMPARE(c.cbSongs->currentIndex(), 1);
        QVERIFY(c.chkNext->isChecked());

        // Outside lock mode choosing plays nothing.
        c.cbSongs->setCurrentIndex(2);
        c.player->CbSongsChange();
        QVERIFY(!c.player->Player());
        QCOMPARE(c.player->SongIndex(), 1);
        c.cbSongs->setCurrentIndex(1);

        c.Lock(true);
        QCOMPARE(c.Shown(), QString("sbxVideo002"));
        QVERIFY(c.player->TmrNext().isActive());
        QCOMPARE(c.player->TmrNext().interval(), 8000);  // 0:07 and one second

        c.player->TmrNextTimer();
        QCOMPARE(c.player->SongIndex(), 2);
        QCOMPARE(c.cbSongs->currentIndex(), 2);
        QCOMPARE(c.Shown(), QString("sbx-Video_3"));
        QCOMPARE(c.player->TmrNext().interval(), 7000);
        // After the last entry the first one plays.
        c.player->TmrNextTimer();
        QCOMPARE(c.player->SongIndex(), 0);
        QCOMPARE(c.Shown(), QString("sbxVideo001"));
        QVERIFY(c.player->TmrNext().isActive());

        // The timer itself moves on.
        QTRY_COMPARE_WITH_TIMEOUT(c.player->SongIndex(), 1, 12000);

        // Unlocking stops the video and the timer; the player's page goes.
        c.Lock(false);
        QVERIFY(!c.player->TmrNext().isActive());
        QTRY_VERIFY(!c.player->Player());
        c.player->Exit();
        QCOMPARE(Settings().songIndex, 1);
        QCOMPARE(Settings().autoPlay, true);
    }

    void checkBoxOnAndOff() {
        Settings().autoPlay = false;
        Cover c;
        QVERIFY(c.Start());
        c.Lock(true);
        QCOMPARE(c.Shown(), QString("sbxVideo002"));
        QVERIFY(!c.player->TmrNext().isActive());

        // On: the current entry starts again and the timer runs.
        c.chkNext->click();
        QVERIFY(c.chkNext->isChecked());
        QVERIFY(c.player->TmrNext().isActive());
        QCOMPARE(c.player->TmrNext().interval(), 8000);
        QCOMPARE(c.Shown(), QString("sbxVideo002"));
        // Off: the timer stops, the video plays on.
        c.chkNext->click();
        QVERIFY(!c.player->TmrNext().isActive());
        QCOMPARE(c.Shown(), QString("sbxVideo002"));
        c.player->Exit();
        QCOMPARE(Settings().autoPlay, false);
    }

    void playlistWindowButton() {
        Cover c;
        QVERIFY(c.Start());
        c.Lock(true);
        int asked = 0, wrongState = 0;
        bool answer = false;
        c.player->SetEditor([&](QWidget*, std::vector<TSongRecord>& songs, std::string& list) {
            ++asked;
            // The window is open on the black page, the timer stopped.
            if (!c.Shown().isEmpty() || c.player->TmrNext().isActive()) ++wrongState;
            if (answer) {
                songs = {Song("mv00001=a|one|codeA|3:45"), Song("mv00002=b|two|codeB|1")};
                list = "mine.lst";
            }
            return answer;
        });
        // Closed otherwise: the entry is kept and starts again.
        c.btnSong->click();
        QCOMPARE(asked, 1);
        QCOMPARE(c.player->SongIndex(), 1);
        QCOMPARE(c.Shown(), QString("sbxVideo002"));
        QVERIFY(c.player->TmrNext().isActive());

        // OK: the new list from its first entry, its running time 3:45 + 1 s.
        answer = true;
        c.btnSong->click();
        QCOMPARE(c.player->SongIndex(), 0);
        QCOMPARE(c.cbSongs->count(), 2);
        QCOMPARE(c.cbSongs->itemText(1), QString("[b] two"));
        QCOMPARE(c.Shown(), QString("codeA"));
        QCOMPARE(c.player->TmrNext().interval(), 226000);
        QCOMPARE(Settings().songList, std::string("mine.lst"));
        QCOMPARE(wrongState, 0);
    }

    void emptyListAndBadCodes() {
        QVERIFY(server_->Set("/program/movietime.dat", 500, ""));
        Cover c;
        QVERIFY(c.Start());
        QVERIFY(server_->Reset());
        QCOMPARE(c.cbSongs->count(), 0);
        QVERIFY(!c.cbSongs->isEnabled());
        c.Lock(true);
        // The black page, and continuous play does nothing.
        QCOMPARE(c.Shown(), QString());
        QVERIFY(!c.player->TmrNext().isActive());
        c.chkNext->click();
        c.chkNext->click();
        QVERIFY(!c.player->TmrNext().isActive());
        c.player->TmrNextTimer();
        QCOMPARE(c.Shown(), QString());
        c.player->Exit();
        // Nothing was chosen: the stored entry stays.
        QCOMPARE(Settings().songIndex, 1);
    }

    void refusedListNameFallsBack() {
        BoxScript boxes;
        Settings().songList = "../../etc/passwd";
        Cover c;
        QVERIFY(c.Start());
        QCOMPARE(c.cbSongs->count(), 3);
        QCOMPARE(boxes.Shown().size(), 1);
        QVERIFY(boxes.Shown()[0].text.contains("../../etc/passwd"));
    }

    void playerPage() {
        VideoPlayer player(nullptr);
        player.resize(320, 240);
        player.show();
        if (!player.CanShowPages()) QSKIP("no web engine module");
        player.ShowVideo("sbxVideo001");
        QTRY_VERIFY_WITH_TIMEOUT(player.PageReady(), 15000);
        QCOMPARE(EmbedSource(&player),
                 QString::fromStdString(server_->BaseUrl()) +
                     "/embed/sbxVideo001?autoplay=1&rel=0&playsinline=1&fs=1");

        // Stopping empties the player and reloads the page.
        player.StopVideo();
        QTRY_COMPARE_WITH_TIMEOUT(EmbedSource(&player), QString(), 10000);

        // A code that is not one never reaches the page: the black page instead.
        for (const char* bad : {"x\"><script>alert(1)</script>", "a b", ""}) {
            QCOMPARE(VideoPage(bad), BlackPage());
            player.ShowVideo(bad);
            QTRY_VERIFY_WITH_TIMEOUT(player.PageReady(), 15000);
            QCOMPARE(EmbedSource(&player), QString());
            QCOMPARE(player.ShownCode(), QString());
        }
    }
};

QTEST_MAIN(PlayerTest)
#include "player_test.moc"
