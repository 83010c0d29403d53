#include "calc/workbook.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "base/files.h"
#include "base/modules.h"
#include "base/paths.h"

#ifndef TOLVAN_WORKBOOK_MODULE
#error "TOLVAN_WORKBOOK_MODULE names the module's file"
#endif

namespace tolvan {

namespace {

std::mutex& ModuleMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::string>& PathsForTests() {
    static std::vector<std::string> paths;
    return paths;
}

WriteWorkbookFunction& LoadedWriter() {
    static WriteWorkbookFunction writer = nullptr;
    return writer;
}

std::vector<std::string> WriterPaths() {
    if (!PathsForTests().empty()) return PathsForTests();
    return ModulePaths(TOLVAN_WORKBOOK_MODULE);
}

// Loaded once and never unloaded. A module that could not be loaded is looked for again
// at the next workbook, so one installed meanwhile is found.
WriteWorkbookFunction Writer() {
    std::lock_guard lock(ModuleMutex());
    WriteWorkbookFunction& writer = LoadedWriter();
    if (writer) return writer;
    std::string errors;
    writer = reinterpret_cast<WriteWorkbookFunction>(
        LoadModuleSymbol(WriterPaths(), kWriteWorkbookSymbol, errors));
    if (writer) return writer;
    std::fprintf(stderr, "Tolvan: no workbook module: %s\n", errors.c_str());
    return nullptr;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> WorkbookModulePaths() {
    std::lock_guard lock(ModuleMutex());
    return WriterPaths();
}

void SetWorkbookModulePaths(std::vector<std::string> paths) {
    std::lock_guard lock(ModuleMutex());
    PathsForTests() = std::move(paths);
    LoadedWriter() = nullptr;
}

namespace {

// Width in "0"-character units: any non-ASCII character counts 2.
double TextUnits(std::string_view utf8) {
    double units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += c < 0x80 ? 1 : 2;
    }
    return units;
}

}  // namespace

void FitWorkbookWidths(WorkbookSheet& sheet) {
    std::vector<double> units;
    for (const std::string& caption : sheet.captions) units.push_back(TextUnits(caption));
    for (const auto& row : sheet.rows)
        for (std::size_t c = 0; c < row.size() && c < units.size(); ++c)
            units[c] = std::max(units[c], TextUnits(row[c]));
    sheet.widths.clear();
    for (double u : units) sheet.widths.push_back(u * 0.9 + 2);
}

WorkbookResult WriteWorkbook(const std::string& path, const WorkbookSheet& sheet) {
    WriteWorkbookFunction write = Writer();
    if (!write) return WorkbookResult::NoWriter;
    std::string folder = FolderOf(path);
    if (!EnsureDirectory(folder)) return WorkbookResult::NotWritten;

    // Written beside the target and renamed over it, so an older file is replaced whole
    // and a failure leaves it as it was.
    std::string temp =
        folder + "/.~" + path.substr(folder.size() + 1) + "." + std::to_string(getpid()) + ".tmp";
    if (!write(temp.c_str(), folder.c_str(), sheet) ||
        std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return WorkbookResult::NotWritten;
    }
    return WorkbookResult::Written;
}

}  // namespace tolvan
