#include "gui/resources.h"

#include <optional>

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMovie>
#include <QResource>

#include "base/paths.h"
#include "base/text.h"

namespace tolvan {

namespace {

const char* const kKindFolders[] = {"PNG", "ICO", "GIF", "JPG", "TXT"};

struct Library {
    QString path;        // the registered file; empty while none is registered
    QString overridden;  // set by UseResourceLibrary
};

Library& Lib() {
    static Library lib;
    return lib;
}

QString WantedPath() {
    Library& lib = Lib();
    if (!lib.overridden.isEmpty()) return lib.overridden;
    return QFile::decodeName(QByteArray::fromStdString(ResourceLibraryPath()));
}

[[noreturn]] void NotFound(const std::string& name) {
    throw ResourceError("Resource " + name + " not found");
}

// The item's path when the library is open and holds it; nullopt when the library is
// missing; throws when the library is there without the item.
std::optional<QString> ItemPath(ResourceKind kind, const std::string& name) {
    if (!OpenResourceLibrary()) return std::nullopt;
    QString path = ResourcePath(kind, name);
    if (!QFile::exists(path)) NotFound(name);
    return path;
}

// The twice-size item, when pictures are wanted at 2 and the library holds one.
std::optional<QString> TwiceItemPath(const QString& path) {
    if (PictureRatio() <= 1) return std::nullopt;
    QString twice = path + QStringLiteral("@2x");
    if (!QFile::exists(twice)) return std::nullopt;
    return twice;
}

QImage ReadImage(const QString& path, const char* format) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Every image of the item (an ICO holds several) into the icon, at the ratio.
void AddImages(QIcon& icon, const QString& path, const char* format, qreal ratio) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    do {
        QImage image = reader.read();
        if (image.isNull()) continue;
        image.setDevicePixelRatio(ratio);
        icon.addPixmap(QPixmap::fromImage(std::move(image)));
    } while (reader.jumpToNextImage());
}

const char* FormatOf(ResourceKind kind) {
    switch (kind) {
        case kPng:
            return "PNG";
        case kIco:
            return "ICO";
        case kGif:
            return "GIF";
        case kJpg:
            return "JPG";
        default:
            return nullptr;
    }
}

}  // namespace

bool OpenResourceLibrary() {
    Library& lib = Lib();
    QString wanted = WantedPath();
    if (!lib.path.isEmpty()) {
        if (lib.path == wanted) return true;
        QResource::unregisterResource(lib.path);
        lib.path.clear();
    }
    // A library that lands later (a fresh build) is picked up on a later call.
    if (wanted.isEmpty() || !QFile::exists(wanted)) return false;
    if (!QResource::registerResource(wanted)) return false;
    lib.path = wanted;
    return true;
}

void UseResourceLibrary(const std::string& path) {
    Library& lib = Lib();
    if (!lib.path.isEmpty()) {
        QResource::unregisterResource(lib.path);
        lib.path.clear();
    }
    lib.overridden = QFile::decodeName(QByteArray::fromStdString(path));
}

QString ResourcePath(ResourceKind kind, const std::string& name) {
    int k = static_cast<int>(kind);
    if (k < 0 || k > 4) k = 0;
    return QStringLiteral(":/%1/%2").arg(kKindFolders[k], QString::fromStdString(name));
}

void LoadResourceItem(ResourceKind kind, const std::string& name, QPixmap& target) {
    auto path = ItemPath(kind, name);
    if (!path) return;
    // The kind names the format. Without probing, a PNG (built into Qt, no plugin) is
    // read without loading and asking every image plugin first.
    QImage image;
    if (auto twice = TwiceItemPath(*path)) {
        image = ReadImage(*twice, FormatOf(kind));
        if (!image.isNull()) image.setDevicePixelRatio(2);
    }
    if (image.isNull()) image = ReadImage(*path, FormatOf(kind));
    if (image.isNull()) NotFound(name);
    target = QPixmap::fromImage(std::move(image));
}

void LoadResourceItem(ResourceKind kind, const std::string& name, QIcon& target) {
    auto path = ItemPath(kind, name);
    if (!path) return;
    // The format is named: the items have no file suffix, and probing would load every
    // image plugin at start.
    QIcon loaded;
    AddImages(loaded, *path, FormatOf(kind), 1);
    if (loaded.isNull() || loaded.availableSizes().isEmpty()) NotFound(name);
    // Both sizes: the icon picks by the pixels of the screen it is drawn on.
    if (auto twice = TwiceItemPath(*path)) AddImages(loaded, *twice, FormatOf(kind), 2);
    target = loaded;
}

void LoadResourceItem(ResourceKind kind, const std::string& name, QMovie& target) {
    auto path = ItemPath(kind, name);
    if (!path) return;
    target.stop();
    target.setFormat(FormatOf(kind));
    target.setFileName(*path);
    if (!target.isValid()) NotFound(name);
    target.start();
}

AnimatedPicture::AnimatedPicture(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &AnimatedPicture::Next);
}

bool AnimatedPicture::Load(const QString& path, const char* format, qreal ratio) {
    timer_.stop();
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    QList<QPixmap> frames;
    QList<int> delays;
    // Bounded: a broken file must not read for ever.
    for (int i = 0; i < 1000; ++i) {
        QImage image = reader.read();
        if (image.isNull()) break;
        image.setDevicePixelRatio(ratio);
        frames << QPixmap::fromImage(std::move(image));
        // As QMovie: a frame without a delay is shown for 100 ms.
        int delay = reader.nextImageDelay();
        delays << (delay > 0 ? delay : 100);
        if (!reader.jumpToNextImage() && !reader.canRead()) break;
    }
    if (frames.isEmpty()) return false;
    frames_ = std::move(frames);
    delays_ = std::move(delays);
    current_ = 0;
    SetPaused(false);
    return true;
}

QPixmap AnimatedPicture::CurrentPixmap() const {
    return frames_.isEmpty() ? QPixmap() : frames_[current_];
}

void AnimatedPicture::SetPaused(bool paused) {
    if (paused || frames_.size() < 2)
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start(delays_[current_]);
}

void AnimatedPicture::Next() {
    current_ = (current_ + 1) % int(frames_.size());
    emit frameChanged(current_);
    timer_.start(delays_[current_]);
}

void LoadResourceItem(ResourceKind kind, const std::string& name, AnimatedPicture& target) {
    auto path = ItemPath(kind, name);
    if (!path) return;
    if (auto twice = TwiceItemPath(*path))
        if (target.Load(*twice, FormatOf(kind), 2)) return;
    if (!target.Load(*path, FormatOf(kind))) NotFound(name);
}

void LoadResourceItem(ResourceKind kind, const std::string& name,
                      std::vector<std::string>& target) {
    auto path = ItemPath(kind, name);
    if (!path) return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) NotFound(name);
    QByteArray bytes = file.readAll();
    target = SplitLines(std::string_view(bytes.constData(), bytes.size()));
}

void LoadPngResource(const std::string& name, QPixmap& target) {
    LoadResourceItem(kPng, name, target);
}

QPixmap ResourcePixmap(const std::string& name) {
    QPixmap result;
    try {
        LoadResourceItem(kPng, name, result);
    } catch (const ResourceError&) {
    }
    return result;
}

QIcon ResourceIcon(const std::string& name) {
    QIcon result;
    try {
        LoadResourceItem(kIco, name, result);
        return result;
    } catch (const ResourceError&) {
    }
    try {
        LoadResourceItem(kPng, name, result);
    } catch (const ResourceError&) {
    }
    return result;
}

qreal PictureRatio() {
    return qGuiApp && qGuiApp->devicePixelRatio() > 1 ? 2 : 1;
}

QSize LogicalSize(const QPixmap& picture) {
    return picture.deviceIndependentSize().toSize();
}

std::vector<std::string> ResourceLines(const std::string& name) {
    std::vector<std::string> lines;
    try {
        LoadResourceItem(kTxt, name, lines);
    } catch (const ResourceError&) {
    }
    return lines;
}

}  // namespace tolvan
