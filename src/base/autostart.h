// Start at login: an XDG autostart entry, $XDG_CONFIG_HOME/autostart/tolvan.desktop
// (default ~/.config/autostart). The file is the only record of the choice.
#pragma once

#include <string>

namespace tolvan {

// The id of the installed desktop entry and icon (packaging/ names its files after it).
inline constexpr const char* kDesktopAppId = "org.tolvan.Tolvan";

std::string AutostartFilePath();

// The running program's own file, as the session should start it.
std::string RunningProgramPath();

// One argument of an Exec line as the Desktop Entry rules want it: quoted when it holds a
// reserved character, '%' doubled, then escaped as a string value.
std::string DesktopExecArgument(const std::string& argument);

// The autostart entry that starts `program` (UTF-8, LF line ends).
std::string AutostartEntry(const std::string& program);

// On when the entry is there and not switched off by the user (Hidden=true, or
// X-GNOME-Autostart-enabled=false, in its [Desktop Entry] group).
bool AutostartEnabled();

// On writes the entry for `program` (through an atomic write), off removes it; false when
// that failed.
bool SetAutostart(bool on, const std::string& program);

}  // namespace tolvan
