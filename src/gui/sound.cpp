#include "gui/sound.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

#include "base/paths.h"

namespace tolvan {

namespace {

bool silent = false;

}  // namespace

SoundPlayer& SoundPlayer::Instance() {
    // Owned by the application so the media objects go before it does.
    static QPointer<SoundPlayer> player;
    if (!player) player = new SoundPlayer;
    return *player;
}

SoundPlayer::SoundPlayer() : QObject(QCoreApplication::instance()) {}

void SoundPlayer::SetSilent(bool on) {
    silent = on;
}

void SoundPlayer::EnsurePlayer() {
    if (player_) return;
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    player_->setAudioOutput(output_);
    // Without an audio device an alert simply stays silent.
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] { playing_ = false; });
    connect(player_, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                if (state == QMediaPlayer::StoppedState) playing_ = false;
            });
}

void SoundPlayer::Stop() {
    playing_ = false;
    if (player_) player_->stop();
}

void SoundPlayer::Clear() {
    Stop();
    file_.clear();
    if (player_) player_->setSource(QUrl());
}

bool SoundPlayer::Load(const QString& path) {
    if (path.isEmpty() || !QFile::exists(path)) return false;
    Stop();
    file_ = path;
    if (!silent) {
        EnsurePlayer();
        player_->setSource(QUrl::fromLocalFile(path));
    }
    return true;
}

void SoundPlayer::Play() {
    if (file_.isEmpty()) return;
    playing_ = true;
    if (silent) return;
    EnsurePlayer();
    if (player_->source().isEmpty()) player_->setSource(QUrl::fromLocalFile(file_));
    player_->setPosition(0);
    player_->play();
}

bool SoundPlayer::IsPlaying() const {
    return playing_;
}

QString SoundPath(const QString& name) {
    return QFile::decodeName(QByteArray::fromStdString(ProgramFolder())) +
           QStringLiteral("sound/") + name;
}

}  // namespace tolvan
