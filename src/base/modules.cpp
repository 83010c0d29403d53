#include "base/modules.h"

#include <dlfcn.h>

#include "base/paths.h"

#ifndef TOLVAN_MODULE_LIBRARY_FOLDER
#error "TOLVAN_MODULE_LIBRARY_FOLDER names the library folder, relative to the program's"
#endif

namespace tolvan {

std::vector<std::string> ModulePaths(const std::string& moduleFile) {
    static const std::string folder = CurrentExecutableFolder();
    return {folder + moduleFile, folder + TOLVAN_MODULE_LIBRARY_FOLDER "/" + moduleFile};
}

void* LoadModuleSymbol(const std::vector<std::string>& paths, const char* symbol,
                       std::string& errors) {
    for (const std::string& path : paths) {
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* error = dlerror();
            errors += (errors.empty() ? "" : "; ") + std::string(error ? error : path);
            continue;
        }
        if (void* found = dlsym(module, symbol)) return found;
        errors += (errors.empty() ? "" : "; ") + path + ": no " + symbol;
        dlclose(module);
    }
    return nullptr;
}

}  // namespace tolvan
