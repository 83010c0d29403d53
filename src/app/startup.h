// Program entry helpers that need no window: options, the display check, the
// single-instance name, the start-up trace.
#pragma once

#include <optional>
#include <string>
#include <thread>

#include <QString>

namespace tolvan {

// "--home DIR" or "--home=DIR"; the last one given wins.
std::optional<std::string> ParseHomeOption(int argc, char** argv);

// The sentence to print when no display can be reached, empty when one can. Checked
// before QApplication exists, since Qt aborts when it cannot open its platform.
std::string DisplayProblem(int argc, char** argv);

// Local server name of the running copy: per user and per program folder, so that
// parallel test runs with their own folders never meet.
QString InstanceName(const std::string& programFolder);

// Reads the font configuration on a worker while the toolkit connects to the display:
// the window's first text would wait for it otherwise. Join it before the window is made.
std::jthread PrepareFonts();

// TOLVAN_TRACE=1 prints start-up and message events on standard output (benchmarks,
// tests); otherwise nothing is printed.
bool TraceOn();
void Trace(const char* event);

}  // namespace tolvan
