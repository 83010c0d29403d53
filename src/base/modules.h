// The program's own modules (the web engine, the sound player, the workbook writer):
// built beside the program, installed in the library folder; loaded on first use, once,
// and never unloaded.
#pragma once

#include <string>
#include <vector>

namespace tolvan {

// Where `moduleFile` is looked for, in order: beside the program, then the library
// folder of an installed program.
std::vector<std::string> ModulePaths(const std::string& moduleFile);

// The first of `paths` that loads and holds `symbol` gives its address; null when none
// does, with the reasons joined into `errors`.
// A helper program of the install (tolvan-disclosure-reader): beside the program, else in
// the library folder. The path beside the program when neither holds it.
std::string PrivateProgramPath(const std::string& program);

void* LoadModuleSymbol(const std::vector<std::string>& paths, const char* symbol,
                       std::string& errors);

}  // namespace tolvan
