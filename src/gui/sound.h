// The one sound player of the program (mp3, wav), one sound at a time.
#pragma once

#include <QObject>
#include <QString>

class QMediaPlayer;
class QAudioOutput;

namespace tolvan {

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    static SoundPlayer& Instance();
    void Stop();
    void Clear();                    // stop and forget the file
    bool Load(const QString& path);  // false when the file does not exist
    void Play();
    QString CurrentFile() const { return file_; }
    bool IsPlaying() const;
    // Tests run without audio: the player then only records what it would play.
    static void SetSilent(bool silent);

private:
    SoundPlayer();
    void EnsurePlayer();
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* output_ = nullptr;
    QString file_;
    bool playing_ = false;
};

// "<program folder>sound/<name>".
QString SoundPath(const QString& name);

}  // namespace tolvan
