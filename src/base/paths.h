// The program folder ("beside the program file") and its sub-folders.
#pragma once

#include <optional>
#include <string>

namespace tolvan {

// --home when given; else the executable's folder when writable and holding
// rscdata.rcc; else $XDG_DATA_HOME/tolvan (~/.local/share/tolvan). Ends with '/'.
std::string ResolveProgramFolder(const std::optional<std::string>& home,
                                 const std::string& executableFolder);

enum class FolderSetup {
    Prepare,   // create the sub-folders, copy the sounds
    ReadOnly,  // for commands that only read: nothing is created or changed
};

// Why `folder` cannot serve as the program folder (it, or a folder above it, is not a
// folder, or it cannot be created), or empty when it can. With Prepare the folder is
// created here; with ReadOnly nothing is made and a missing folder that could be made
// is fine. The text is English and names the folder.
std::string ProgramFolderProblem(const std::string& folder,
                                 FolderSetup setup = FolderSetup::Prepare);

// Sets the process-wide program folder. With Prepare it also creates trade/, diary/,
// schedule/ and sound/ and copies the install's sound files that are missing there,
// empty, or a FIFO, socket or device (a non-empty file, a link or a folder there is the
// user's and is kept).
void SetProgramFolder(const std::string& folder, const std::string& executableFolder = {},
                      FolderSetup setup = FolderSetup::Prepare);

// Removes the temporary files that writes killed half-way left in the program folder
// and its sub-folders; returns how many. Only the process that holds the instance lock
// calls it: any other (tolvan-cli) could take a slow write of the running program for a
// dead one.
int SweepStaleTemporaryFiles();
const std::string& ProgramFolder();     // ends with '/'
const std::string& ExecutableFolder();  // ends with '/'

// Folder of the executable of this process, with '/'.
std::string CurrentExecutableFolder();

// The resource library: beside the executable, else in the shared data folder of an
// installed program (<exe>/../share/tolvan), else in the program folder.
std::string ResourceLibraryPath();

// The install's sound files that a new program folder gets: sound/ beside the executable,
// else <exe>/../share/tolvan/sound. Ends without '/'.
std::string InstallSoundFolder();

// $XDG_DOCUMENTS_DIR from user-dirs, else ~/Documents. Ends without '/'.
std::string GetDocumentsFolder();

}  // namespace tolvan
