// The resource library rscdata.rcc: pictures and string lists by kind and name.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QTimer>

class QMovie;

namespace tolvan {

enum ResourceKind { kPng = 0, kIco = 1, kGif = 2, kJpg = 3, kTxt = 4 };

// "Resource %s not found": the library is there but holds no such item.
struct ResourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Registers the library once (ResourceLibraryPath()); false when it cannot be opened.
bool OpenResourceLibrary();
// Switches to another library file (tests); empty goes back to ResourceLibraryPath().
void UseResourceLibrary(const std::string& path);

// Loads into the target, replacing its content. Library missing: nothing happens, the
// target is unchanged. Item missing: throws ResourceError.
// Where windows are scaled (PictureRatio() 2), pictures come from the twice-size items
// ("NAME@2x") with a device pixel ratio of 2: same size on screen, twice the pixels.
void LoadResourceItem(ResourceKind kind, const std::string& name, QPixmap& target);
void LoadResourceItem(ResourceKind kind, const std::string& name, QIcon& target);
// An animated picture (kind kGif) with its animation started; the movie is reset.
void LoadResourceItem(ResourceKind kind, const std::string& name, QMovie& target);
// An animated picture read whole at load, without probing the image plugins as QMovie
// does (it would load every one of them before the GIF reader).
class AnimatedPicture : public QObject {
    Q_OBJECT
public:
    explicit AnimatedPicture(QObject* parent = nullptr);
    // Replaces the frames; false when nothing could be read. The animation starts.
    // The frames get the ratio, for a picture drawn at that many pixels per unit.
    bool Load(const QString& path, const char* format, qreal ratio = 1.0);
    int FrameCount() const { return int(frames_.size()); }
    bool IsRunning() const { return timer_.isActive(); }
    QPixmap CurrentPixmap() const;
    void SetPaused(bool paused);

signals:
    void frameChanged(int frame);

private:
    void Next();
    QList<QPixmap> frames_;
    QList<int> delays_;  // milliseconds per frame
    int current_ = 0;
    QTimer timer_;
};

// The same for an AnimatedPicture.
void LoadResourceItem(ResourceKind kind, const std::string& name, AnimatedPicture& target);
// A text list: its lines as CP949 bytes.
void LoadResourceItem(ResourceKind kind, const std::string& name, std::vector<std::string>& target);
void LoadPngResource(const std::string& name, QPixmap& target);

// Conveniences that never throw: an empty result when the item is missing.
QPixmap ResourcePixmap(const std::string& name);  // kind PNG
QIcon ResourceIcon(const std::string& name);      // kind ICO, else PNG
std::vector<std::string> ResourceLines(const std::string& name);
QString ResourcePath(ResourceKind kind, const std::string& name);  // ":/PNG/NAME"

// 2 when the screens scale windows (a device pixel ratio above 1), else 1.
qreal PictureRatio();
// A picture's size in window units, whatever its device pixel ratio.
QSize LogicalSize(const QPixmap& picture);

}  // namespace tolvan
