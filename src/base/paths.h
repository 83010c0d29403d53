// The program folder ("beside the program file") and its sub-folders.
#pragma once

#include <optional>
#include <string>

namespace tolvan {

// --home when given; else the executable's folder when writable and holding
// rscdata.rcc; else $XDG_DATA_HOME/tolvan (~/.local/share/tolvan). Ends with '/'.
std::string ResolveProgramFolder(const std::optional<std::string>& home,
                                 const std::string& executableFolder);

// Sets the process-wide program folder, creates trade/, diary/, schedule/ and sound/,
// and copies missing sound files from the install's sound folder when it differs.
void SetProgramFolder(const std::string& folder, const std::string& executableFolder = {});
const std::string& ProgramFolder();     // ends with '/'
const std::string& ExecutableFolder();  // ends with '/'

// Folder of the executable of this process, with '/'.
std::string CurrentExecutableFolder();

// The resource library: beside the executable, else in the program folder.
std::string ResourceLibraryPath();

// $XDG_DOCUMENTS_DIR from user-dirs, else ~/Documents. Ends without '/'.
std::string GetDocumentsFolder();

}  // namespace tolvan
