// The workbook writer over libxlsxwriter, loaded by calc/workbook.cpp on the first
// workbook: the program itself does not link the library.
#include <xlsxwriter.h>

#include <string>
#include <type_traits>

#include "calc/workbook.h"

namespace tolvan {
namespace {

lxw_format* BaseFormat(lxw_workbook* book, const WorkbookSheet& s) {
    lxw_format* f = workbook_add_format(book);
    format_set_font_name(f, s.fontName.c_str());
    format_set_font_size(f, s.fontSize);
    return f;
}

lxw_format* TitleFormat(lxw_workbook* book, const WorkbookSheet& s, uint32_t colour) {
    lxw_format* f = BaseFormat(book, s);
    format_set_bold(f);
    format_set_align(f, LXW_ALIGN_CENTER);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_bg_color(f, colour);
    return f;
}

bool Write(lxw_workbook* book, const WorkbookSheet& s) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, s.name.c_str());
    if (!sheet) return false;
    const auto columns = static_cast<lxw_col_t>(s.captions.size());

    // Every cell holds text: the values come formatted.
    lxw_format* text = BaseFormat(book, s);
    format_set_num_format(text, "@");
    lxw_format* cell = BaseFormat(book, s);
    format_set_num_format(cell, "@");
    format_set_border(cell, LXW_BORDER_THIN);
    lxw_format* caption = TitleFormat(book, s, s.captionColour);

    for (lxw_col_t c = 0; c < columns; ++c)
        if (worksheet_set_column(sheet, c, c, 10, text) != LXW_NO_ERROR) return false;
    for (const WorkbookGroup& g : s.groups) {
        lxw_format* f = TitleFormat(book, s, g.colour);
        auto first = static_cast<lxw_col_t>(g.first), last = static_cast<lxw_col_t>(g.last);
        lxw_error e = first == last
                          ? worksheet_write_string(sheet, 0, first, g.text.c_str(), f)
                          : worksheet_merge_range(sheet, 0, first, 0, last, g.text.c_str(), f);
        if (e != LXW_NO_ERROR) return false;
    }
    for (lxw_col_t c = 0; c < columns; ++c)
        if (worksheet_write_string(sheet, 1, c, s.captions[c].c_str(), caption) != LXW_NO_ERROR)
            return false;

    lxw_row_t row = 2;
    for (const auto& values : s.rows) {
        for (lxw_col_t c = 0; c < columns && c < values.size(); ++c) {
            const std::string& value = values[c];
            lxw_error e = value.empty()
                              ? worksheet_write_blank(sheet, row, c, cell)
                              : worksheet_write_string(sheet, row, c, value.c_str(), cell);
            if (e != LXW_NO_ERROR) return false;
        }
        ++row;
    }
    for (lxw_col_t c = 0; c < columns && c < s.widths.size(); ++c)
        if (worksheet_set_column(sheet, c, c, s.widths[c], text) != LXW_NO_ERROR) return false;
    return true;
}

}  // namespace
}  // namespace tolvan

extern "C" __attribute__((visibility("default"))) bool TolvanWriteWorkbookV1(
    const char* path, const char* tempFolder, const tolvan::WorkbookSheet& sheet) {
    lxw_workbook_options options{};
    std::string tmpdir = tempFolder;
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(path, &options);
    if (!book) return false;
    bool written = tolvan::Write(book, sheet);
    return workbook_close(book) == LXW_NO_ERROR && written;
}
static_assert(std::is_same_v<decltype(&TolvanWriteWorkbookV1), tolvan::WriteWorkbookFunction>,
              "the export has the type the loader looks for");
