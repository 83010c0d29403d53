// Workbooks of one sheet, as the exports write them: merged group headings over column
// captions, then one row of texts per record. The writer (libxlsxwriter) lives in a module
// loaded on the first workbook, so the program starts without it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvan {

inline constexpr uint32_t kWorkbookNoColour = 0xFFFFFFFF;

struct WorkbookGroup {
    std::string text;  // UTF-8
    int first = 0, last = 0;
    uint32_t colour = 0;  // 0xRRGGBB
    // Optional look: the heading's text colour, the captions' fill and text colour under
    // this group (none: the sheet's), and a heading merged down over the caption row.
    uint32_t textColour = kWorkbookNoColour;
    uint32_t captionColour = kWorkbookNoColour;
    uint32_t captionTextColour = kWorkbookNoColour;
    bool overCaptions = false;
};

struct WorkbookSheet {
    std::string name;  // UTF-8
    std::string fontName;
    double fontSize = 0;
    std::vector<WorkbookGroup> groups;  // the first row
    std::vector<std::string> captions;  // the second row, one per column
    uint32_t captionColour = 0;
    std::vector<std::vector<std::string>> rows;  // from the third row; "" is an empty cell
    std::vector<double> widths;                  // of each column, in character units
    double rowHeight = 0;                        // points; 0 = the writer's own
    bool alignRight = false;                     // cells right-aligned, vertically centred
    // Header cells lined at the top, right and bottom; data cells at the right and the
    // bottom with a medium line around the whole area. Otherwise thin lines everywhere.
    bool listFrame = false;
};

enum class WorkbookResult {
    Written,
    NoWriter,    // the workbook module could not be loaded
    NotWritten,  // the folder or the file could not be written; an older file is kept
};

// Column widths fitted to the captions and cells (a Korean syllable counts two units; a
// 9-point character is a little narrower than the unit).
void FitWorkbookWidths(WorkbookSheet& sheet);

// Writes the sheet to `path` (UTF-8) through a temporary file in its folder, which is
// created when missing, renamed over an older file.
WorkbookResult WriteWorkbook(const std::string& path, const WorkbookSheet& sheet);

// Where the workbook module is looked for, in order: beside the program, then in the
// library folder of an installed program.
std::vector<std::string> WorkbookModulePaths();
// Tests: look only in these places (empty: the usual ones again).
void SetWorkbookModulePaths(std::vector<std::string> paths);

// The module's only export, looked up by this name; true when the workbook was written.
using WriteWorkbookFunction = bool (*)(const char* path, const char* tempFolder,
                                       const WorkbookSheet& sheet);
inline constexpr char kWriteWorkbookSymbol[] = "TolvanWriteWorkbookV2";

}  // namespace tolvan
