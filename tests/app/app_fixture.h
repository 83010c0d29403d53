// A fresh program folder per test and hooks that record what the main window asks of
// the desktop (message boxes, notices, browser windows, programs, the end of the loop).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "app/shutdown.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "gui/sound.h"
#include "fixtures.h"

namespace tolvan::test {

class FakeShutdown : public ShutdownService {
public:
    bool PowerOff() override {
        ++calls;
        return true;
    }
    int calls = 0;
};

struct Recorded {
    QStringList warnings;
    QStringList notices;
    std::vector<std::pair<QString, bool>> browsers;  // address, plain
    int passwordPrompts = 0;
    int quits = 0;
    // Answers of the password prompt, taken in turn; a null string or none left cancels.
    QStringList passwords;
    bool clockRanDuringPrompt = false;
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

        ResetMainHooks();
        MainWindowHooks& h = MainHooks();
        h.warning = [this](QWidget*, const QString& text) { rec.warnings << text; };
        h.notice = [this](QWidget*, const QString& text) { rec.notices << text; };
        h.openInBrowser = [this](const QString& a, bool plain) {
            rec.browsers.push_back({a, plain});
        };
        h.quit = [this] { ++rec.quits; };
        h.trayAvailable = [trayAvailable] { return trayAvailable; };
        h.password = [this](QWidget*) -> std::optional<QString> {
            ++rec.passwordPrompts;
            rec.clockRanDuringPrompt = rec.clockRanDuringPrompt || main->TmrApp()->isActive();
            QString answer = rec.passwords.isEmpty() ? QString() : rec.passwords.takeFirst();
            if (answer.isNull()) return std::nullopt;
            return answer;
        };
        main = std::make_unique<TFrmMain>(&shutdown);
    }

    ~AppFixture() {
        main.reset();
        ResetMainHooks();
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

    Recorded rec;
    FakeShutdown shutdown;
    std::unique_ptr<TFrmMain> main;

private:
    QTemporaryDir dir_;
    std::string folder_;
};

}  // namespace tolvan::test
