#include "calc/history_export.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include <xlsxwriter.h>

#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "calc/history_columns.h"

namespace tolvan {

namespace {

std::string StockText(const TCalcRecord& r) {
    std::string name = ToUtf8(r.Name);
    return r.Code.empty() ? name : name + "(" + ToUtf8(r.Code) + ")";
}

const GridColumn<TCalcRecord>& GridColumnOf(const WorkbookColumn& w) {
    return HistoryColumn(HistoryColumnOf(w.field));
}

std::string Caption(const WorkbookColumn& w) {
    return *w.caption ? w.caption : GridColumnOf(w).caption;
}

std::string CellText(const WorkbookColumn& w, const TCalcRecord& r) {
    if (w.field == CalcField::Name) return StockText(r);
    return ColumnText(GridColumnOf(w), r, *w.picture ? w.picture : nullptr);
}

constexpr int kColumnCount = static_cast<int>(kHistoryWorkbookColumnCount);

// Heading colours of the groups, by heading.
uint32_t GroupColour(std::string_view heading) {
    static const std::pair<std::string_view, uint32_t> kColours[] = {{"종목", 0xD9E1F2},
                                                                     {"기대값", 0xFCE4D6},
                                                                     {"계산값", 0xE2EFDA},
                                                                     {"매수", 0xFFF2CC},
                                                                     {"매도", 0xEDEDED}};
    for (const auto& [h, colour] : kColours)
        if (h == heading) return colour;
    return 0xEDEDED;
}

constexpr const char* kFont = "맑은 고딕";

// Width in "0"-character units: a Korean syllable (any non-ASCII character) counts 2.
double TextUnits(std::string_view utf8) {
    double units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += c < 0x80 ? 1 : 2;
        i += len;
    }
    return units;
}

lxw_format* BaseFormat(lxw_workbook* book) {
    lxw_format* f = workbook_add_format(book);
    format_set_font_name(f, kFont);
    format_set_font_size(f, 9);
    return f;
}

bool Write(lxw_workbook* book, const CalcHistory& rows, double today) {
    std::string sheetName = "계산기록(" + FormatDateTime("yyyymmdd", today) + ")";
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.c_str());
    if (!sheet) return false;

    lxw_format* text = BaseFormat(book);
    format_set_num_format(text, "@");
    lxw_format* cell = BaseFormat(book);
    format_set_num_format(cell, "@");
    format_set_border(cell, LXW_BORDER_THIN);
    lxw_format* caption = BaseFormat(book);
    format_set_bold(caption);
    format_set_align(caption, LXW_ALIGN_CENTER);
    format_set_align(caption, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(caption, LXW_BORDER_THIN);
    format_set_bg_color(caption, 0xF2F2F2);

    const auto& columns = HistoryWorkbookColumns();
    double widths[kColumnCount];
    for (int c = 0; c < kColumnCount; ++c) {
        widths[c] = TextUnits(Caption(columns[c]));
        if (worksheet_set_column(sheet, c, c, 10, text) != LXW_NO_ERROR) return false;
    }

    // Each run of columns under one heading is one merged group cell.
    for (int first = 0, last; first < kColumnCount; first = last + 1) {
        const char* heading = GridColumnOf(columns[first]).heading;
        last = first;
        while (last + 1 < kColumnCount &&
               std::string_view(GridColumnOf(columns[last + 1]).heading) == heading)
            ++last;
        lxw_format* f = BaseFormat(book);
        format_set_bold(f);
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(f, LXW_BORDER_THIN);
        format_set_bg_color(f, GroupColour(heading));
        lxw_error e = first == last ? worksheet_write_string(sheet, 0, first, heading, f)
                                    : worksheet_merge_range(sheet, 0, first, 0, last, heading, f);
        if (e != LXW_NO_ERROR) return false;
    }
    for (int c = 0; c < kColumnCount; ++c)
        if (worksheet_write_string(sheet, 1, c, Caption(columns[c]).c_str(), caption) !=
            LXW_NO_ERROR)
            return false;

    lxw_row_t row = 2;
    for (const TCalcRecord& r : rows) {
        for (int c = 0; c < kColumnCount; ++c) {
            std::string value = CellText(columns[c], r);
            lxw_error e = value.empty()
                              ? worksheet_write_blank(sheet, row, c, cell)
                              : worksheet_write_string(sheet, row, c, value.c_str(), cell);
            if (e != LXW_NO_ERROR) return false;
            widths[c] = std::max(widths[c], TextUnits(value));
        }
        ++row;
    }

    // Fitted to the contents: a 9-point character is a little narrower than the unit.
    for (int c = 0; c < kColumnCount; ++c)
        if (worksheet_set_column(sheet, c, c, widths[c] * 0.9 + 2, text) != LXW_NO_ERROR)
            return false;
    return true;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::string HistoryWorkbookPath(const std::string& documentsFolder, double today) {
    return documentsFolder + "/Tolvan/계산기록(" + FormatDateTime("yyyy-mm-dd", today) + ").xlsx";
}

bool WriteHistoryWorkbook(const std::string& path, const CalcHistory& rows, double today) {
    std::string folder = FolderOf(path);
    if (!EnsureDirectory(folder)) return false;

    // Written beside the target and renamed over it, so an older file is replaced whole
    // and a failure leaves it as it was.
    std::string temp =
        folder + "/.~" + path.substr(folder.size() + 1) + "." + std::to_string(getpid()) + ".tmp";
    lxw_workbook_options options{};
    std::string tmpdir = folder;
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(temp.c_str(), &options);
    if (!book) return false;
    bool written = Write(book, rows, today);
    bool closed = workbook_close(book) == LXW_NO_ERROR;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace tolvan
