// A fresh program folder per test, with the message boxes and the desktop recorded
// (boxes, notices, web windows, programs) and the end of the exit procedure counted.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "app/shutdown.h"
#include "app/tray.h"
#include "app/unlock.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "fixtures.h"
#include "gui/desktop.h"
#include "gui/dialogs.h"
#include "gui/sound.h"
#include "modal.h"

namespace tolvan::test {

class FakeShutdown : public ShutdownService {
public:
    bool PowerOff() override {
        ++calls;
        return true;
    }
    int calls = 0;
};

// Files written into the folder before the window exists: name and CP949 content.
using Files = std::vector<std::pair<std::string, std::string>>;

class AppFixture {
public:
    explicit AppFixture(const Files& files = {}, bool trayAvailable = true) {
        folder_ = QDir(dir_.path()).absolutePath().toStdString() + "/";
        // Nothing listens on port 9: the server clock falls back to the local clock at once.
        WriteFile("install.ini",
                  "[Install]\r\nserviceHost=http://127.0.0.1:9\r\n"
                  "disclosureHost=http://disclosure.test\r\n"
                  "homePage=http://home.test/\r\n");
        for (const auto& [name, content] : files) WriteFile(name, content);
        SetProgramFolder(folder_, CurrentExecutableFolder());
        SetInstall(LoadInstallConfig(folder_));
        LoadSettings();
        SoundPlayer::SetSilent(true);

        TrayController::SetAvailableForTests(trayAvailable);
        main = std::make_unique<TFrmMain>(&shutdown);
        QObject::connect(main.get(), &TFrmMain::exited, [this] { ++quits; });
    }

    ~AppFixture() {
        main.reset();
        TrayController::SetAvailableForTests(std::nullopt);
    }

    // What the main window showed and opened.
    QStringList Warnings() const { return Texts(BoxKind::Warning, false); }
    QStringList Notices() const { return Texts(BoxKind::Information, true); }
    std::vector<std::pair<QString, bool>> Browsers() const {
        std::vector<std::pair<QString, bool>> out;
        for (const auto& r : desktop.Requests())
            if (r.kind == DesktopRecorder::Request::Address) out.push_back({r.target, r.plain});
        return out;
    }

    // Answers the next unlock dialog with `password`, or cancels it for a null string.
    std::shared_ptr<ModalWatch> AnswerUnlock(const QString& password) {
        return AnswerModal<TFrmUnlock>([this, password](TFrmUnlock* d) {
            clockRanDuringPrompt = clockRanDuringPrompt || main->TmrApp()->isActive();
            if (password.isNull()) return d->reject();
            d->findChild<QLineEdit*>(QStringLiteral("EdPasswd"))->setText(password);
            d->accept();
        });
    }

    std::string Folder() const { return folder_; }
    QString Path(const char* name) const { return QString::fromStdString(folder_ + name); }

    void WriteFile(const std::string& name, const std::string& content) const {
        QFile f(QString::fromStdString(folder_ + name));
        f.open(QIODevice::WriteOnly);
        f.write(content.data(), qint64(content.size()));
    }

    QStringList Lines(const char* name) const {
        QFile f(Path(name));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromStdString(ToUtf8(f.readAll().toStdString()))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    template <class T>
    T* Find(const char* name) const {
        return main->findChild<T*>(QLatin1String(name));
    }

    BoxScript boxes;
    DesktopRecorder desktop;
    FakeShutdown shutdown;
    int quits = 0;
    bool clockRanDuringPrompt = false;
    std::unique_ptr<TFrmMain> main;

private:
    QStringList Texts(BoxKind kind, bool notice) const {
        QStringList out;
        for (const BoxRecord& r : boxes.Shown())
            if (r.kind == kind && r.notice == notice) out << r.text;
        return out;
    }

    QTemporaryDir dir_;
    std::string folder_;
};

}  // namespace tolvan::test
