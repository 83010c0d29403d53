#include "gui/resources.h"

#include <optional>

#include <QFile>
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
    QPixmap loaded;
    if (!loaded.load(*path, FormatOf(kind))) NotFound(name);
    target = loaded;
}

void LoadResourceItem(ResourceKind kind, const std::string& name, QIcon& target) {
    auto path = ItemPath(kind, name);
    if (!path) return;
    // The format is named: the items have no file suffix, and probing would load every
    // image plugin at start.
    QIcon loaded;
    QImageReader reader(*path, FormatOf(kind));
    do {
        QImage image = reader.read();
        if (!image.isNull()) loaded.addPixmap(QPixmap::fromImage(std::move(image)));
    } while (reader.jumpToNextImage());
    if (loaded.isNull() || loaded.availableSizes().isEmpty()) NotFound(name);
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
    QPixmap png = ResourcePixmap(name);
    return png.isNull() ? QIcon() : QIcon(png);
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
