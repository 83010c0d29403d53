// The stock-code directory "code.dat": code=marker|name per line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolvan {

struct TCodeEntry {
    bool IsKospi = false;
    std::string Code;  // at most 6 bytes
    std::string Name;  // at most 40 bytes, CP949
};

std::string CodeFilePath();  // ProgramFolder() + "code.dat"
// The file's lines when it exists, else FetchLines of serviceHost/program/stock/code.dat.
// False when neither gave a directory (the file cannot be read, the fetch failed).
bool TryLoadCodeLines(std::vector<std::string>& lines);
// The same with a failure as an empty list.
std::vector<std::string> LoadCodeLines();
TCodeEntry ParseCodeLine(const std::string& line);
bool TryLoadCodeDirectory(std::vector<TCodeEntry>& entries);
std::vector<TCodeEntry> LoadCodeDirectory();
// 0 main market, 1 other marker, -1 not listed (and -1 when the directory could not be
// loaded). Loads the lines anew.
int MarketOfCode(const std::string& code);
// The same, with nothing when the directory could not be loaded.
std::optional<int> TryMarketOfCode(const std::string& code);
// code1.dat + code2.dat of `folder`, sorted without regard to case, into code.dat there.
bool BuildCodeFile(const std::string& folder);
// At exit.
void DeleteCodeFile();

// Tab 0-14 of the company search ("가" ... "하", "A").
int TabOfName(const std::string& name);
// The entries of one tab sorted by name without regard to case (filling a tab).
std::vector<TCodeEntry> EntriesOfTab(const std::vector<TCodeEntry>& entries, int tab);

// Current price from the quote page, or -1.
int ReadCurrentPrice(const std::string& code);
int ParseCurrentPrice(const std::string& page);

}  // namespace tolvan
