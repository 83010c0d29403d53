/*
 * Reads the stock-code list from the local file or, if there is none, from the service, and
 * answers lookups on it. The loaders and the market lookup all go through TryLoadCodeLines, and
 * nothing is cached, so each call reads or downloads again. The Try functions keep a failed load
 * apart from an empty result, while the plain ones merge the two. Name tabs and the price taken
 * from a quote page work without the list.
 */
#include "directory/code_directory.h"

#include <algorithm>
#include <array>

#include "base/files.h"
#include "base/http.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/text.h"

namespace tolvan {

std::string CodeFilePath() {
    return ProgramFolder() + "code.dat";
}

bool TryLoadCodeLines(std::vector<std::string>& lines) {
    lines.clear();
    const std::string path = CodeFilePath();
    // A file that exists but cannot be read is a failure; the service is not asked in its place.
    if (FileExists(path)) return ReadLines(path, lines);
    return FetchLines(Install().serviceHost + "/program/stock/code.dat", lines);
}

std::vector<std::string> LoadCodeLines() {
    std::vector<std::string> lines;
    if (!TryLoadCodeLines(lines)) lines.clear();
    return lines;
}

// Each SplitFirst takes the part before the separator and leaves the remainder in rest:
// "123456=0|Abc" gives Code "123456", IsKospi true and Name "Abc". Any marker other than exactly
// "0" gives false.
TCodeEntry ParseCodeLine(const std::string& line) {
    std::string rest = line;
    TCodeEntry e;
    e.Code = CutBytes(SplitFirst("=", rest), 6);
    std::string marker = SplitFirst("|", rest);
    e.IsKospi = marker == "0";
    e.Name = CutBytes(Trim(rest), 40);
    return e;
}

bool TryLoadCodeDirectory(std::vector<TCodeEntry>& entries) {
    std::vector<std::string> lines;
    entries.clear();
    if (!TryLoadCodeLines(lines)) return false;
    entries.reserve(lines.size());
    for (const auto& line : lines) entries.push_back(ParseCodeLine(line));
    return true;
}

std::vector<TCodeEntry> LoadCodeDirectory() {
    std::vector<TCodeEntry> entries;
    TryLoadCodeDirectory(entries);
    return entries;
}

std::optional<int> TryMarketOfCode(const std::string& code) {
    std::vector<std::string> lines;
    if (!TryLoadCodeLines(lines)) return std::nullopt;
    for (const auto& line : lines) {
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;  // a line without "=" names no code
        // The whole text before "=" has to match apart from case, and the first matching line
        // decides.
        if (CompareTextNoCase(std::string_view(line).substr(0, eq), code) != 0) continue;
        return Contains(std::string_view(line).substr(eq + 1), "0|") ? 0 : 1;
    }
    return -1;
}

int MarketOfCode(const std::string& code) {
    return TryMarketOfCode(code).value_or(-1);
}

bool BuildCodeFile(const std::string& folder) {
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::vector<std::string> lines, second;
    // Both parts must be readable, otherwise no code.dat is written.
    if (!ReadLines(dir + "code1.dat", lines) || !ReadLines(dir + "code2.dat", second)) return false;
    lines.insert(lines.end(), second.begin(), second.end());
    // The sort is stable, so lines that differ only in case keep their order, those of code1.dat
    // ahead of code2.dat.
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return CompareTextNoCase(a, b) < 0;
    });
    return WriteLines(dir + "code.dat", lines);
}

void DeleteCodeFile() {
    RemoveFile(CodeFilePath());
}

// Each caption is the upper bound of its tab, so the first caption above the name gives the
// number. "나무" is not below "나" but is below "다", which makes it tab 1; names from "하" onwards
// pass all the bounds and get 13.
int TabOfName(const std::string& name) {
    // An empty name has no first character to sort by; it goes with the Latin names.
    if (name.empty() || !IsLeadByte(static_cast<unsigned char>(name[0]))) return 14;
    static const std::array<std::string, 13> captions = {
        K(u8"나"), K(u8"다"), K(u8"라"), K(u8"마"), K(u8"바"), K(u8"사"), K(u8"아"),
        K(u8"자"), K(u8"차"), K(u8"카"), K(u8"타"), K(u8"파"), K(u8"하")};
    for (std::size_t i = 0; i < captions.size(); ++i)
        if (CompareTextNoCase(captions[i], name) > 0) return static_cast<int>(i);
    return 13;
}

std::vector<TCodeEntry> EntriesOfTab(const std::vector<TCodeEntry>& entries, int tab) {
    std::vector<TCodeEntry> out;
    for (const auto& e : entries)
        if (TabOfName(e.Name) == tab) out.push_back(e);
    std::stable_sort(out.begin(), out.end(), [](const TCodeEntry& a, const TCodeEntry& b) {
        return CompareTextNoCase(a.Name, b.Name) < 0;
    });
    return out;
}

int ReadCurrentPrice(const std::string& code) {
    // The code goes in as a query value, so no character of it can reshape the request.
    HttpResult res = HttpGet(Install().quoteHost + "/item/main.nhn?code=" + UrlEncodeUtf8(code),
                             Install().pageUserAgent);
    if (!res.ok) return -1;
    return ParseCurrentPrice(res.body);
}

// Returns -1 when the page is blank or lacks the list or the label, but 0 when the label is there
// and no number follows it. From "현재가 12,300 x</dd>" the commas are removed first, then the label
// is split off and "12300" is parsed.
int ParseCurrentPrice(const std::string& page) {
    static const std::string label = K(u8"현재가");
    if (Trim(page).empty() || !Contains(page, "<dl")) return -1;
    std::size_t at = page.find(label);
    if (at == std::string::npos) return -1;
    std::size_t end = page.find("</dd>", at);
    std::string text = page.substr(at, end == std::string::npos ? std::string::npos : end - at);
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    text = Trim(text);
    SplitFirst(" ", text);  // the label itself
    return ParseInt32(SplitFirst(" ", text)).value_or(0);
}

}  // namespace tolvan
