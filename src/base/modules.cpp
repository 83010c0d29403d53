/*
 * Finds the program's own modules and helper programs and takes a symbol's address from a shared
 * module at run time. The running executable's folder comes first, the library folder second.
 * ModulePaths builds a list in the form LoadModuleSymbol takes.
 */
#include "base/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "base/files.h"
#include "base/paths.h"

#ifndef TOLVAN_MODULE_LIBRARY_FOLDER
#error "TOLVAN_MODULE_LIBRARY_FOLDER names the library folder, relative to the program's"
#endif

namespace tolvan {

namespace {

// The installed program's library folder, as a plain path for the messages that name it.
std::string LibraryFolder(const std::string& programFolder) {
    namespace fs = std::filesystem;
    // Normalising works on the text alone: "/opt/bin/" with "../lib/x" gives "/opt/lib/x/", and no
    // symbolic link is followed.
    return (fs::path(programFolder) / TOLVAN_MODULE_LIBRARY_FOLDER).lexically_normal().string() +
           "/";
}

}  // namespace

std::vector<std::string> ModulePaths(const std::string& moduleFile) {
    static const std::string folder = CurrentExecutableFolder();
    static const std::string library = LibraryFolder(folder);
    return {folder + moduleFile, library + moduleFile};
}

std::string PrivateProgramPath(const std::string& program) {
    const std::string folder = CurrentExecutableFolder();
    for (const std::string& path : {folder + program, LibraryFolder(folder) + program})
        if (FileExists(path) && ::access(path.c_str(), X_OK) == 0) return path;
    return folder + program;
}

void* LoadModuleSymbol(const std::vector<std::string>& paths, const char* symbol,
                       std::string& errors) {
    for (const std::string& path : paths) {
        // RTLD_NOW makes a module with an unresolved function fail here, where the next path can
        // still be tried, not at a later call.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* error = dlerror();
            errors += (errors.empty() ? "" : "; ") + std::string(error ? error : path);
            continue;
        }
        // The handle stays open on success, since closing it could unmap the code behind the
        // address.
        if (void* found = dlsym(module, symbol)) return found;
        errors += (errors.empty() ? "" : "; ") + path + ": no " + symbol;
        dlclose(module);
    }
    return nullptr;
}

}  // namespace tolvan
