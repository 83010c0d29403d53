// The one sound player of the program (mp3, wav), one sound at a time. The media player
// itself is loaded with the first sound that is played.
#pragma once

#include <memory>

#include <QObject>
#include <QString>

class QWidget;

namespace tolvan {

class SoundBackend;

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    static SoundPlayer& Instance();
    ~SoundPlayer() override;
    void Stop();
    void Clear();                    // stop and forget the file
    bool Load(const QString& path);  // false when it is not a playable file (SoundFileUsable)
    void Play();
    QString CurrentFile() const { return file_; }
    bool IsPlaying() const;
    // Whether the media player has been loaded (by the first sound played).
    bool PlayerLoaded() const { return backend_ != nullptr; }
    // Tests run without audio: the player then only records what it would play.
    static void SetSilent(bool silent);

private:
    SoundPlayer();
    // False when the system's media player cannot be had; said to the user once.
    bool EnsurePlayer();
    std::unique_ptr<SoundBackend> backend_;
    bool playerFailed_ = false;
    QString file_;
    bool playing_ = false;
};

// "<program folder>sound/<name>".
QString SoundPath(const QString& name);

// A sound is played only from a regular file: a FIFO would block the player's open() for
// good, a folder or a device plays nothing. Anything else counts as missing; one that is
// there but not a regular file is said once on standard error.
bool SoundFileUsable(const QString& path);

// The program cannot play without the media player: the box "윈도우즈 미디어 플레이어가
// 설치되어 있어야합니다." (modal), then its download page (mediaPlayerPage) in a web window.
void ReportMissingMediaPlayer(QWidget* owner);

}  // namespace tolvan
