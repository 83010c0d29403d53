// The media player behind SoundPlayer. It lives in a module that is loaded with the first
// sound, so the program starts without Qt Multimedia (its libraries and its set-up).
#pragma once

#include <functional>

#include <QString>

namespace tolvan {

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // A local file; an empty path forgets the current one.
    virtual void SetSource(const QString& path) = 0;
    virtual void Play() = 0;  // from the start
    virtual void Stop() = 0;
};

// Called on the UI thread when the sound ends or cannot be played.
using SoundStopped = std::function<void()>;

// The module's only export, looked up by this name. Null when the system has no working
// media player.
using CreateSoundBackendFunction = SoundBackend* (*)(const SoundStopped& stopped);
inline constexpr char kCreateSoundBackendSymbol[] = "TolvanCreateSoundBackend";

}  // namespace tolvan
