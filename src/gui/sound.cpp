/*
 * Plays one sound at a time through a backend that is loaded on demand from a module. Load checks
 * the file and hands it to the backend, Play starts it, and Stop or the backend's own callback
 * clears the playing flag. When the backend cannot be had, that is remembered and the user is told
 * in a box. In silent mode the file and the flag are still kept, but no source is set and nothing
 * is played.
 */
#include "gui/sound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include "base/install.h"
#include "base/modules.h"
#include "base/paths.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/qtext.h"
#include "gui/sound_backend.h"

namespace tolvan {

namespace {

bool silent = false;

// The multimedia module, looked for once. Null when it cannot be loaded.
CreateSoundBackendFunction SoundModule() {
    static const CreateSoundBackendFunction create = [] {
        std::string errors;
        auto found = reinterpret_cast<CreateSoundBackendFunction>(LoadModuleSymbol(
            ModulePaths(TOLVAN_MULTIMEDIA_MODULE), kCreateSoundBackendSymbol, errors));
        if (!found) qWarning("Tolvan: no multimedia module: %s", errors.c_str());
        return found;
    }();
    return create;
}

}  // namespace

SoundPlayer& SoundPlayer::Instance() {
    // Owned by the application so the media objects go before it does.
    static QPointer<SoundPlayer> player;
    // The QPointer turns null when the application deletes the player, so this test never sees a
    // dangling pointer.
    if (!player) player = new SoundPlayer;
    return *player;
}

SoundPlayer::SoundPlayer() : QObject(QCoreApplication::instance()) {}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::SetSilent(bool on) {
    silent = on;
}

bool SoundPlayer::EnsurePlayer() {
    if (backend_) return true;
    if (playerFailed_) return false;
    if (CreateSoundBackendFunction create = SoundModule())
        backend_.reset(create([this] { playing_ = false; }));
    if (backend_) return true;
    // Remembered, so later calls return at the top and the box is queued only once.
    playerFailed_ = true;
    // After the caller's step (an alert popup is being made): the box waits for the user.
    QTimer::singleShot(0, this, [] { ReportMissingMediaPlayer(nullptr); });
    return false;
}

void SoundPlayer::Stop() {
    playing_ = false;
    if (backend_) backend_->Stop();
}

void SoundPlayer::Clear() {
    Stop();
    file_.clear();
    if (backend_) backend_->SetSource(QString());
}

bool SoundPlayer::Load(const QString& path) {
    // Checked before Stop, so an unusable path leaves the current sound and file as they are.
    if (!SoundFileUsable(path)) return false;
    Stop();
    file_ = path;
    if (!silent && EnsurePlayer()) backend_->SetSource(path);
    return true;
}

void SoundPlayer::Play() {
    if (file_.isEmpty()) return;
    // Set before the backend starts, so a stop reported from within Play() is not overwritten.
    playing_ = true;
    if (silent) return;
    if (!EnsurePlayer()) {
        playing_ = false;
        return;
    }
    backend_->Play();
}

bool SoundPlayer::IsPlaying() const {
    return playing_;
}

QString SoundPath(const QString& name) {
    // No separator is added here, so the program folder must already end in one.
    return QFile::decodeName(QByteArray::fromStdString(ProgramFolder())) +
           QStringLiteral("sound/") + name;
}

bool SoundFileUsable(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
    int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) {
        // Remembers paths for the whole run; a path that cannot be opened has already returned
        // above without a warning.
        static QSet<QString> said;
        if (!said.contains(path)) {
            said.insert(path);
            qWarning("Tolvan: %s is not a regular file; the sound is left out", name.constData());
        }
    }
    return regular;
}

void ReportMissingMediaPlayer(QWidget* owner) {
    WarnBox(owner, Q(u8"윈도우즈 미디어 플레이어가 설치되어 있어야합니다."));
    if (!Install().mediaPlayerPage.empty())
        desktop::OpenAddress(QString::fromStdString(Install().mediaPlayerPage), false);
}

}  // namespace tolvan
