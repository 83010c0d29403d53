// Reads a written workbook back for the export tests: the first sheet's cells (shared
// strings resolved, blank cells ""), their style indexes and the raw XML parts.
#pragma once

#include <zip.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace tolvan::test {

// An archive that cannot be opened and an entry that is not in it both give an empty string, so
// callers cannot tell them apart.
inline std::string ZipEntry(const std::string& path, const char* name) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) return {};
    std::string out;
    if (zip_file_t* f = zip_fopen(z, name, 0)) {
        char buf[4096];
        // zip_fread returns 0 at the end and a negative value on error; both stop the loop.
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

struct Sheet {
    std::map<std::string, std::string> cells;  // cell reference -> text
    std::map<std::string, int> style;          // cell reference -> style index
    std::string xml, workbook, styles;
    std::vector<std::string> xfs;  // cellXfs entries, by style index
};

inline Sheet ReadSheet(const std::string& path) {
    Sheet s;
    s.xml = ZipEntry(path, "xl/worksheets/sheet1.xml");
    s.workbook = ZipEntry(path, "xl/workbook.xml");
    s.styles = ZipEntry(path, "xl/styles.xml");
    std::string shared = ZipEntry(path, "xl/sharedStrings.xml");
    std::vector<std::string> strings;
    // Position in this list is the shared string index, so matches are kept in document order.
    // Entities in the text stay as written in the XML.
    std::regex si("<si><t[^>]*>([^<]*)</t></si>");
    for (auto it = std::sregex_iterator(shared.begin(), shared.end(), si);
         it != std::sregex_iterator(); ++it)
        strings.push_back((*it)[1]);
    // Groups are the reference, the other attributes and, in group 4, the content; a self-closing
    // cell leaves group 4 empty.
    std::regex cell("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(/>|>(.*?)</c>)");
    std::regex value("<v>([0-9]+)</v>"), styleAttr("s=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(s.xml.begin(), s.xml.end(), cell);
         it != std::sregex_iterator(); ++it) {
        std::string attrs = (*it)[2], body = (*it)[4];
        std::smatch m;
        std::string text;
        // Only cells marked as shared strings get text, others stay empty. A value of 3 picks
        // strings[3], and an index past the list throws.
        if (attrs.find("t=\"s\"") != std::string::npos && std::regex_search(body, m, value))
            text = strings.at(std::stoul(m[1]));
        s.cells[(*it)[1]] = text;
        // A cell without a style attribute uses style 0, the format's default.
        s.style[(*it)[1]] = std::regex_search(attrs, m, styleAttr) ? std::stoi(m[1]) : 0;
    }
    std::size_t xfs = s.styles.find("<cellXfs");
    if (xfs != std::string::npos) {
        // Cutting out this block first matters because the style sheet also holds xf entries
        // elsewhere, which would shift the indexes.
        std::string block = s.styles.substr(xfs, s.styles.find("</cellXfs>", xfs) - xfs);
        std::regex xf("<xf [^>]*?(/>|>.*?</xf>)");
        for (auto it = std::sregex_iterator(block.begin(), block.end(), xf);
             it != std::sregex_iterator(); ++it)
            s.xfs.push_back((*it)[0]);
    }
    return s;
}

}  // namespace tolvan::test
