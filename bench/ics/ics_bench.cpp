// YearCalendar over 1,000 entries of every kind of recurrence, and
// `tolvan-cli schedule ics --year 2026 --out FILE` on a program folder holding them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/datetime.h"
#include "base/paths.h"
#include "base/text.h"
#include "sandbox_server.h"
#include "schedule/ics_export.h"
#include "schedule/schedule_store.h"

using namespace tolvan;

namespace {

// Every field follows from the index, so both benchmarks get the same entries on each run. For i =
// 4 the entry is timed, starts on 5 May 2026 at 13:30, ends on 6 May at 14:30 and takes recurrence
// code 215.
ScheduleStore MixedStore(int count) {
    ScheduleStore store;
    store.holidays = ParseHolidayLines(
        {"ho00001=0|1|1/1|a", "ho00002=1|3|1/1|b", "ho00003=0|1|3/1|c", "ho00004=1|1|4/8|d",
         "ho00005=0|1|5/5|e", "ho00006=0|1|6/6|f", "ho00007=0|1|8/15|g", "ho00008=1|3|8/15|h",
         "ho00009=0|1|10/3|i", "ho00010=0|1|10/9|j", "ho00011=0|1|12/25|k"});
    const int codes[] = {0, 1, 13, 200, 215, 231, 305, 322, 341, 17};
    for (int i = 0; i < count; ++i) {
        ScheduleEntry e;
        e.id = "sc" + std::to_string(10000 + i);
        e.created = EncodeDate(2025, 1, 1);
        // The day stays within 1 to 28, so it exists in every month, February included.
        e.start = EncodeDate(2026, 1 + i % 12, 1 + i % 28);
        e.timed = i % 4 == 0;
        if (e.timed) e.start += EncodeTime(9 + i % 8, 30, 0);
        e.end = e.start + i % 3 + (e.timed ? EncodeTime(1, 0, 0) : 0);
        e.days = i % 3;
        e.lunar = i % 17 == 0;
        e.category = i % 5;
        // Timed entries have an even i, so of these codes just 0, 13, 215, 305 and 341 occur with
        // a time of day.
        e.recurrence = codes[i % 10];
        e.title = K(u8"일정, 제목") + std::to_string(i);
        e.place = i % 2 ? K(u8"회의실") : std::string();
        e.memo = i % 3 ? K(u8"메모; 준비물") : std::string();
        store.entries.push_back(e);
    }
    return store;
}

// The store is built before the loop, so its making is not timed; the events counter holds the
// count of the last pass.
void BM_YearCalendar(benchmark::State& state) {
    const ScheduleStore store = MixedStore(static_cast<int>(state.range(0)));
    int events = 0;
    for (auto _ : state) {
        IcsCalendar cal = YearCalendar(store, 2026, std::time(nullptr));
        events = cal.events;
        benchmark::DoNotOptimize(cal);
    }
    state.counters["events"] = events;
}
BENCHMARK(BM_YearCalendar)->Arg(1000)->Unit(benchmark::kMillisecond);

// The whole process: start, holidays from the stand-in, schedule.dat, the export, the
// atomic write.
void BM_CliScheduleIcs(benchmark::State& state) {
    // Must live until the loop ends: each child process finds this server through the install.ini
    // written below.
    auto server = std::make_unique<test::SandboxServer>();
    std::string home =
        (std::filesystem::temp_directory_path() / "tolvan-bench-ics-XXXXXX").string();
    // mkdtemp replaces the six X in place and needs them at the end of the name, so the slash is
    // added afterwards.
    if (!mkdtemp(home.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    home += "/";
    std::filesystem::create_directories(home + "schedule");
    {
        // The inner block closes the stream, which puts the text on disk before a child reads it.
        std::ofstream ini(home + "install.ini", std::ios::binary);
        ini << "[Install]\r\nserviceHost=" << server->BaseUrl() << "\r\n";
    }
    SetProgramFolder(home, home);
    const ScheduleStore store = MixedStore(static_cast<int>(state.range(0)));
    if (!SaveScheduleEntries(store)) {
        state.SkipWithError("cannot write schedule.dat");
        return;
    }
    const std::string out = home + "out.ics";
    int exitCode = -1;
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // The strings are built before the fork; the child just redirects its output and
            // changes into the program. If execl fails, _exit(127) leaves without running the
            // parent's exit handlers, and 127 shows up in exit_code.
            execl(TOLVAN_CLI_EXE, TOLVAN_CLI_EXE, "--home", home.c_str(), "schedule", "ics",
                  "--year", "2026", "--out", out.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit status and counts as -1.
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    state.counters["exit_code"] = exitCode;
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(out)) / 1024.0;
    std::filesystem::remove_all(home);
}
// The work is done in another process, so this process's CPU time would miss it; wall time is
// used.
BENCHMARK(BM_CliScheduleIcs)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
