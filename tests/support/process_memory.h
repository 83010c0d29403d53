// Memory of a process together with the processes it started (the web engine's), for
// benches: each shared page counted once over all of them (PSS), not once in each.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace tolvan::test {

// Proportional resident kB of `root` and every process below it.
inline long ProcessTreePssKb(pid_t root) {
    std::map<pid_t, pid_t> parent;
    std::map<pid_t, long> pss;
    auto field = [](const std::string& path, const char* wanted) {
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line)) {
            std::istringstream in(line);
            std::string key;
            long value = 0;
            in >> key >> value;
            if (key == wanted) return value;
        }
        return -1L;
    };
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
            if (pid <= 0) continue;
            const std::string dir = "/proc/" + std::string(e->d_name);
            parent[pid] = static_cast<pid_t>(field(dir + "/status", "PPid:"));
            if (const long kb = field(dir + "/smaps_rollup", "Pss:"); kb >= 0) pss[pid] = kb;
        }
        closedir(d);
    }
    long total = 0;
    for (const auto& [pid, kb] : pss) {
        for (pid_t p = pid; p > 1; p = parent.count(p) ? parent[p] : 0) {
            if (p == root) {
                total += kb;
                break;
            }
        }
    }
    return total;
}

}  // namespace tolvan::test
