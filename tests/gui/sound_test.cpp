// The sound player: only regular files are played, the start's copy puts the install's
// sounds in place of special files, and Qt Multimedia comes with the first sound.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "base/paths.h"
#include "base/settings.h"
#include "fixtures.h"
#include "gui/dialogs.h"
#include "gui/hi.h"
#include "gui/sound.h"

using namespace tolvan;

namespace {

// A failed QVERIFY here returns only from this helper: the test is marked failed, but its caller
// carries on. The file is flushed and closed when f goes out of scope, so the bytes are on disk
// once the call returns.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, just like a file with no bytes, so callers compare
// against contents that are not empty.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A tenth of a second of silence, 8 kHz mono, 8 bits.
QByteArray SilentWav() {
    const quint32 samples = 800;
    QByteArray w;
    // WAV numbers are little-endian: 8000 is 0x1F40 and goes out as 40 1F 00 00.
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) w.append(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](quint16 v) {
        w.append(char(v & 0xff));
        w.append(char(v >> 8));
    };
    w += "RIFF";
    // The RIFF size counts what follows this field: 36 header bytes plus 800 samples make 836, in
    // a file of 844 bytes.
    u32(36 + samples);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // Bytes per second equal the sample rate, because one mono 8-bit sample is one byte.
    u32(8000);
    u16(1);
    u16(8);
    w += "data";
    u32(samples);
    // 8-bit WAV samples are unsigned, so silence is the midpoint 0x80, not zero.
    w.append(QByteArray(int(samples), char(0x80)));
    return w;
}

// Searches the process's own memory map for a part of the library's file name, so a version suffix
// does not matter.
bool Mapped(const char* library) {
    return Read(QStringLiteral("/proc/self/maps")).contains(library);
}

const QRegularExpression kNotRegular(QStringLiteral("is not a regular file"));

}  // namespace

// Qt Test runs the slots in the order they are declared, and they share one player and one home
// folder, so both order and cleanup matter.
class SoundTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SoundPlayer::SetSilent(true);
        sounds_ = SoundPath(QString());
        QVERIFY(QDir(sounds_).exists());
    }

    // Runs after each data row too; the player is a single shared instance and would otherwise
    // carry its current file into the next row.
    void cleanup() { SoundPlayer::Instance().Clear(); }

    void onlyRegularFilesPlay_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("played");
        // Separate from "played" because a missing file is refused without a warning, while a
        // special file is refused with one.
        QTest::addColumn<bool>("said");
        QTest::newRow("regular file") << "file" << true << false;
        QTest::newRow("link to a regular file") << "link-file" << true << false;
        QTest::newRow("FIFO") << "fifo" << false << true;
        QTest::newRow("link to a FIFO") << "link-fifo" << false << true;
        QTest::newRow("folder") << "folder" << false << true;
        QTest::newRow("device") << "device" << false << true;
        QTest::newRow("missing") << "missing" << false << false;
    }

    void onlyRegularFilesPlay() {
        QFETCH(QString, kind);
        QFETCH(bool, played);
        QFETCH(bool, said);
        const QString path = sounds_ + kind + QStringLiteral(".wav");
        const QByteArray name = QFile::encodeName(path);
        const QString aside = sounds_ + kind + QStringLiteral(".target");
        if (kind == "file") Write(path, "RIFF");
        if (kind == "fifo") QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        if (kind == "folder") QVERIFY(QDir().mkpath(path));
        // A link stands in for a device file, since creating a real device node needs privileges.
        if (kind == "device") QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        if (kind == "link-file") Write(aside, "RIFF");
        if (kind == "link-fifo") QCOMPARE(::mkfifo(QFile::encodeName(aside).constData(), 0600), 0);
        if (kind.startsWith("link")) QVERIFY(QFile::link(aside, path));

        SoundPlayer& player = SoundPlayer::Instance();
        // Must be registered before Load; an expected message that never arrives fails the test.
        if (said) QTest::ignoreMessage(QtWarningMsg, kNotRegular);
        QCOMPARE(player.Load(path), played);
        player.Play();
        QCOMPARE(player.IsPlaying(), played);
        QCOMPARE(player.CurrentFile(), played ? path : QString());
        // Said once for the run, however often the sound is asked for.
        QTest::failOnWarning(kNotRegular);
        QCOMPARE(player.Load(path), played);
    }

    // The hope sound that cannot be played counts as missing: the caller's sound plays.
    void hopeSoundThatIsNoFileFallsBack() {
        const QString hope = SoundPath(QStringLiteral("hope.mp3"));
        QCOMPARE(::mkfifo(QFile::encodeName(hope).constData(), 0600), 0);
        Write(SoundPath(QStringLiteral("notify.wav")), "RIFF");
        Settings().soundOn = true;
        bool targetHit = true;
        AlertCenter center(nullptr, nullptr, &targetHit);
        // The warning is still due here, because this path was not used by the rows above.
        QTest::ignoreMessage(QtWarningMsg, kNotRegular);
        center.ShowAlert(QStringLiteral("목표가 도달"), true, false, {},
                         QStringLiteral("notify.wav"), 0);
        QCOMPARE(SoundPlayer::Instance().CurrentFile(), SoundPath(QStringLiteral("notify.wav")));
        QVERIFY(SoundPlayer::Instance().IsPlaying());
        center.Clear();
        QFile::remove(hope);
    }

    // The install's sounds replace what holds no sound; what may be the user's stays.
    void startCopyReplacesSpecialFiles() {
        test::TempFolder install, home;
        const QString from = QString::fromStdString(install / "sound/");
        const QString to = QString::fromStdString(home / "sound/");
        QVERIFY(QDir().mkpath(from) && QDir().mkpath(to));
        for (const char* name : {"notify.wav", "hope.mp3", "tofinal.mp3", "uptostart.mp3"})
            Write(from + name, QByteArray("install ") + name);
        // Of the four names, only this one holds something that must be replaced; the folder, the
        // link and the plain file have to survive.
        QCOMPARE(::mkfifo(QFile::encodeName(to + "notify.wav").constData(), 0600), 0);
        QVERIFY(QDir().mkpath(to + "hope.mp3"));
        Write(to + "hope.mp3/mine", "mine");
        Write(to + "elsewhere.mp3", "the user's");
        QVERIFY(QFile::link(to + "elsewhere.mp3", to + "tofinal.mp3"));
        Write(to + "uptostart.mp3", "the user's");

        // The program folder is global to the process, so it is saved and put back before any
        // check can leave the test early.
        const std::string before = ProgramFolder(), exeBefore = ExecutableFolder();
        SetProgramFolder(home.Path(), install.Path());
        SetProgramFolder(before, exeBefore);

        // Had the FIFO stayed, opening it for reading would wait for a writer instead of failing.
        QCOMPARE(Read(to + "notify.wav"), QByteArray("install notify.wav"));
        QVERIFY(QFileInfo(to + "hope.mp3").isDir());
        QCOMPARE(Read(to + "hope.mp3/mine"), QByteArray("mine"));
        // Checked apart from the contents, because Read follows the link and would not notice a
        // copy in its place.
        QVERIFY(QFileInfo(to + "tofinal.mp3").isSymLink());
        QCOMPARE(Read(to + "tofinal.mp3"), QByteArray("the user's"));
        QCOMPARE(Read(to + "uptostart.mp3"), QByteArray("the user's"));
    }

    // Last: it loads the real player, which stays for the rest of the run.
    void mediaPlayerComesWithTheFirstSound() {
        BoxScript boxes;
        const QString path = SoundPath(QStringLiteral("silence.wav"));
        Write(path, SilentWav());
        SoundPlayer& player = SoundPlayer::Instance();
        // Meaningful only if no earlier test loaded the library, which is why the run is silent up
        // to here.
        QVERIFY(!Mapped("libQt6Multimedia"));
        QVERIFY(player.Load(path));  // silent: nothing loaded for it
        player.Play();
        QVERIFY(!player.PlayerLoaded());
        QVERIFY(!Mapped("libQt6Multimedia"));

        SoundPlayer::SetSilent(false);
        QVERIFY(player.Load(path));
        player.Play();
        // Silence returns before the checks below, which leave the function when they fail.
        SoundPlayer::SetSilent(true);
        QVERIFY(player.PlayerLoaded());
        QVERIFY(Mapped("libQt6Multimedia"));
        // Runs the event loop for a moment, so that a box shown after the call has time to appear.
        QTest::qWait(50);
        QVERIFY(boxes.Shown().isEmpty());
    }

private:
    test::TempHome home_;
    QString sounds_;
};

QTEST_MAIN(SoundTest)
#include "sound_test.moc"
