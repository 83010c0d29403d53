// disclosures: one poll of both disclosure lists as the program's pollers do it, the rows
// read, and the announcements the watch list would get.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/http.h"
#include "base/install.h"
#include "base/modules.h"
#include "base/paths.h"
#include "base/text.h"
#include "cli/commands.h"
#include "diary/trade_store.h"
#include "directory/disclosures.h"

namespace tolvan::cli {

namespace {

// Polls two disclosure lists through a helper process and prints their rows, then the
// announcements that match the watch list. The trade store supplies the stock names, and the clock
// value obtained here is passed to the helper. Addresses and results are matched by position:
// index 0 is kind 1 and index 1 is kind 2. A list that fails to load does not stop the other, but
// it makes the exit code 1.
constexpr const char* kUsage = "disclosures";

// What the helper reported for one address. Both members can be set, since rows may arrive as well
// as a failure mark.
struct ListRead {
    std::vector<std::string> lines;
    bool failed = false;
};

// The Qt helper beside this program (or in the install's library folder) reads the pages;
// its own output on standard error (the web engine's) is dropped. False when it could not
// be run.
bool ReadLists(const std::vector<std::string>& addresses, double now, std::vector<ListRead>& out) {
    const std::string reader = PrivateProgramPath("tolvan-disclosure-reader");
    char nowText[64];
    std::snprintf(nowText, sizeof nowText, "%.10f", now);
    std::vector<std::string> args{reader, nowText};
    args.insert(args.end(), addresses.begin(), addresses.end());
    // These pointers refer into the strings of args, so args must not change from here until the
    // exec. The list is built before the fork, which leaves the child with nothing but system
    // calls to make. execv needs the closing null.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        // If /dev/null cannot be opened, the child simply keeps the inherited error stream.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[65536];
    // Reads until end of file, which comes once no process holds the write end any more; that is
    // why the parent closes its own copy first. Draining the pipe before waitpid also matters, as
    // a child with more output than the pipe holds would otherwise block for ever.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A failed exec leaves the child with exit code 127, so a missing helper also ends here. out
    // has not been touched at this point.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;

    out.assign(addresses.size(), {});
    for (const std::string& line : SplitLines(text)) {
        const std::size_t bar = line.find('|');
        if (line.size() < 3 || bar == std::string::npos) continue;
        // Each line is a letter, the address index, a bar and the rest. "R1|abc" adds the row
        // "abc" to the second address, and "E0|" marks the first as failed. strtoul stops at the
        // bar, and an index beyond the list is ignored.
        const std::size_t index = std::strtoul(line.c_str() + 1, nullptr, 10);
        if (index >= out.size()) continue;
        if (line[0] == 'R') out[index].lines.push_back(line.substr(bar + 1));
        if (line[0] == 'E') out[index].failed = true;
    }
    return true;
}

int RunDisclosures(Context& ctx) {
    if (!ctx.args.empty()) return UsageError(ctx, kUsage);
    TradeStore store;
    if (!LoadTradeStore(store)) {
        ctx.err << "tolvan-cli: cannot read stock.dat or trade.dat\n";
        return 1;
    }
    // "Today" of the rows is the program's clock.
    const double now = AskServerClock().value_or(AppClock().Now());
    std::vector<std::string> addresses;
    for (int kind = 1; kind <= 2; ++kind)
        addresses.push_back(Install().disclosureHost + DisclosureListPath(kind));

    std::vector<ListRead> lists;
    if (!ReadLists(addresses, now, lists)) {
        ctx.err << "tolvan-cli: the web page reader could not be run\n";
        return 1;
    }
    // Rows are printed even for a list marked as failed, so what did arrive is visible. The number
    // in front is the kind, one more than the index.
    for (std::size_t i = 0; i < lists.size(); ++i)
        for (const std::string& line : lists[i].lines)
            ctx.out << (i + 1) << "|" << OutField(line) << "\n";

    std::vector<std::string> names;
    for (const auto& stock : store.watchList) names.push_back(stock->name);
    std::vector<std::string> alerted;
    // A failed list raises no alerts. The same alerted vector goes to both calls, so the second
    // starts from whatever the first left in it.
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (lists[i].failed) continue;
        for (const DisclosureAnnouncement& a :
             MatchDisclosures(lists[i].lines, names, addresses[i], alerted)) {
            ctx.out << "Alert=" << OutField(a.row.company) << "|" << OutField(a.row.report) << "|"
                    << OutField(a.row.time) << "\n";
        }
    }
    int result = 0;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (!lists[i].failed) continue;
        ctx.err << "tolvan-cli: cannot load " << addresses[i] << "\n";
        result = 1;
    }
    return result;
}

const Registrar disclosuresCommand{
    {"disclosures", kUsage,
     "one poll of both disclosure lists: kind|time|company|report per row, then "
     "Alert=company|report|time per announcement for the watch list",
     RunDisclosures, FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
