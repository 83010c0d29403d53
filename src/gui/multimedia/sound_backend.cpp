// Qt Multimedia behind SoundPlayer, loaded by sound.cpp on the first sound.
#include "gui/sound_backend.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace tolvan {

namespace {

class MediaBackend final : public SoundBackend {
public:
    // Playback that fails is reported like playback that ends, so whoever waits for the stop hears
    // of it either way.
    explicit MediaBackend(const SoundStopped& stopped) : stopped_(stopped) {
        player_.setAudioOutput(&output_);
        // Without an audio device an alert simply stays silent.
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_, [this] {
            if (stopped_) stopped_();
        });
        QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_,
                         [this](QMediaPlayer::PlaybackState state) {
                             // Stop() comes through here too when something was playing, not just
                             // the natural end of a sound.
                             if (state == QMediaPlayer::StoppedState && stopped_) stopped_();
                         });
    }

    ~MediaBackend() override {
        // Emptied before stop(), whose state change would otherwise call back into an owner that
        // may be going away itself.
        stopped_ = {};
        player_.stop();
    }

    bool Available() const { return player_.isAvailable(); }

    void SetSource(const QString& path) override {
        player_.setSource(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
    }

    void Play() override {
        // Rewinds first, since play() alone would not restart a sound that is still running.
        player_.setPosition(0);
        player_.play();
    }

    void Stop() override { player_.stop(); }

private:
    SoundStopped stopped_;
    // Declared before player_, so it is destroyed after the player that points to it.
    QAudioOutput output_;
    QMediaPlayer player_;
};

}  // namespace

}  // namespace tolvan

// C linkage keeps the name unmangled for lookup by name; the caller owns the result.
extern "C" Q_DECL_EXPORT tolvan::SoundBackend* TolvanCreateSoundBackend(
    const tolvan::SoundStopped& stopped) {
    auto* backend = new tolvan::MediaBackend(stopped);
    if (!backend->Available()) {
        delete backend;
        return nullptr;
    }
    return backend;
}
