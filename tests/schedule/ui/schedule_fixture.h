// A program folder with a schedule.dat, a settable clock and the stand-in service's
// address, for the schedule's window tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QStringList>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/settings.h"
#include "fixtures.h"
#include "gui/services.h"

namespace tolvan::test {

// Stands in for the real alert window. The lines of every call are kept in order, but the sound
// and the closing flag are those of the latest call.
class RecordingAlerts : public Alerts {
public:
    void ShowAlert(const QString&, bool closes, bool, const QStringList& lines,
                   const QString& sound, int) override {
        shown.push_back(lines);
        this->sound = sound;
        closesByItself = closes;
    }
    std::vector<QStringList> shown;
    QString sound;
    bool closesByItself = false;
};

// Sets process-wide state: program folder, install settings, clock and account. Declare it before
// the window under test, so that the window is destroyed while the folder and the clock still
// exist.
class ScheduleHome {
public:
    // lines: schedule.dat as UTF-8 text, one entry a line; serviceHost: where holidays and
    // the phone alarms go.
    ScheduleHome(double now, const std::vector<std::string>& lines, const std::string& serviceHost)
        : clock_(now) {
        SetProgramFolder(home_.Path(), CurrentExecutableFolder());
        std::filesystem::create_directories(home_.Path() + "schedule");
        std::ofstream ini(home_.Path() + "install.ini", std::ios::binary);
        ini << "[Install]\r\nserviceHost=" << serviceHost << "\r\n";
        // Closing writes out the buffered text; the load below reads the file from disk and could
        // otherwise find it empty.
        ini.close();
        SetInstall(LoadInstallConfig(home_.Path()));
        std::string text;
        // The file does not hold the UTF-8 given here but its converted form, so expected Korean
        // text is passed through K() before it is compared with file bytes.
        for (const auto& l : lines) text += FromUtf8(l) + "\r\n";
        // With no lines the file is not created at all, which leaves its path free for a test to
        // occupy.
        if (!lines.empty()) {
            std::ofstream dat(home_.Path() + "schedule/schedule.dat", std::ios::binary);
            dat << text;
        }
        SetAppClock(&clock_);
        Account() = MessagingAccount{};
    }
    // Runs before the members are destroyed, so the program is not left with a pointer to a dead
    // clock.
    ~ScheduleHome() { SetAppClock(nullptr); }

    std::string Path(const std::string& name) const { return home_.Path() + name; }
    std::string Read(const std::string& name) const {
        std::ifstream f(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    SettableClock& Clock() { return clock_; }

private:
    TempFolder home_{"tolvan-schedule"};
    SettableClock clock_;
};

// "sc00001|created|start|end|lunar|timed|alarm|days|category|recurrence|title|place|memo"
inline std::string EntryLine(const char* id, double start, double end, int timed, int alarm,
                             int days, int category, int recurrence, const char* title,
                             const char* place = "", int lunar = 0, double created = 0) {
    auto num = [](double v) {
        char buf[40];
        snprintf(buf, sizeof buf, "%.15g", v);
        return std::string(buf);
    };
    // Zero means not given. The fixed date shows up in the details text as the day the entry was
    // made.
    if (created == 0) created = EncodeDate(2013, 1, 1);
    return std::string(id) + "|" + num(created) + "|" + num(start) + "|" + num(end) + "|" +
           std::to_string(lunar) + "|" + std::to_string(timed) + "|" + std::to_string(alarm) + "|" +
           std::to_string(days) + "|" + std::to_string(category) + "|" +
           std::to_string(recurrence) + "|" + title + "|" + place + "|";
}

// Dates count days and times are fractions of a day, so they add up: 09:00 adds 0.375.
inline double At(int y, int m, int d, int h = 0, int n = 0) {
    return EncodeDate(y, m, d) + EncodeTime(h, n, 0);
}

}  // namespace tolvan::test
