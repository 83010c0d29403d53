// The workbook writer over libxlsxwriter, loaded by calc/workbook.cpp on the first
// workbook: the program itself does not link the library.
#include <xlsxwriter.h>

#include <string>
#include <type_traits>
#include <vector>

#include "calc/workbook.h"

namespace tolvan {
namespace {

// Each call adds a new format, owned by the workbook and released when it closes, so a caller can
// go on changing its own without touching other cells.
lxw_format* BaseFormat(lxw_workbook* book, const WorkbookSheet& s) {
    lxw_format* f = workbook_add_format(book);
    format_set_font_name(f, s.fontName.c_str());
    format_set_font_size(f, s.fontSize);
    if (s.alignRight) {
        format_set_align(f, LXW_ALIGN_RIGHT);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    }
    return f;
}

lxw_format* TitleFormat(lxw_workbook* book, const WorkbookSheet& s, uint32_t colour,
                        uint32_t textColour) {
    lxw_format* f = BaseFormat(book, s);
    format_set_bold(f);
    // Replaces the right alignment BaseFormat may have set; headings are centred in either case.
    format_set_align(f, LXW_ALIGN_CENTER);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    // No left line here: the right line of the neighbouring cell separates the two.
    if (s.listFrame) {
        format_set_top(f, LXW_BORDER_THIN);
        format_set_right(f, LXW_BORDER_THIN);
        format_set_bottom(f, LXW_BORDER_THIN);
    } else {
        format_set_border(f, LXW_BORDER_THIN);
    }
    format_set_bg_color(f, colour);
    if (textColour != kWorkbookNoColour) format_set_font_color(f, textColour);
    return f;
}

// Data cell formats of a list frame by edge: medium lines on the outside of the area.
class DataFormats {
public:
    DataFormats(lxw_workbook* book, const WorkbookSheet& s) : book_(book), sheet_(s) {}
    // Returns the format for a cell by the edges it touches, made on first use. The key adds 1, 2,
    // 4 and 8 for top, bottom, left and right: a top left corner is 5, the only cell of a one-cell
    // area is 15. Without a list frame every cell shares key 0.
    lxw_format* At(bool top, bool bottom, bool left, bool right) {
        int key = (top ? 1 : 0) | (bottom ? 2 : 0) | (left ? 4 : 0) | (right ? 8 : 0);
        if (!sheet_.listFrame) key = 0;
        // A reference to the slot, so the assignment below also fills the cache.
        lxw_format*& f = formats_[key];
        if (f) return f;
        f = BaseFormat(book_, sheet_);
        format_set_num_format(f, "@");
        if (!sheet_.listFrame) {
            format_set_border(f, LXW_BORDER_THIN);
            return f;
        }
        if (top) format_set_top(f, LXW_BORDER_MEDIUM);
        if (left) format_set_left(f, LXW_BORDER_MEDIUM);
        format_set_right(f, right ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
        format_set_bottom(f, bottom ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
        return f;
    }

private:
    lxw_workbook* book_;
    const WorkbookSheet& sheet_;
    lxw_format* formats_[16] = {};
};

// Stops at the first error; the caller closes the book whatever the result.
bool Write(lxw_workbook* book, const WorkbookSheet& s) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, s.name.c_str());
    if (!sheet) return false;
    const auto columns = static_cast<lxw_col_t>(s.captions.size());
    if (s.rowHeight > 0) worksheet_set_default_row(sheet, s.rowHeight, LXW_FALSE);

    // Every cell holds text: the values come formatted.
    lxw_format* text = BaseFormat(book, s);
    format_set_num_format(text, "@");
    DataFormats cells(book, s);

    // The captions' look by column: their group's, else the sheet's.
    std::vector<lxw_format*> captionFormats(columns, nullptr);
    std::vector<bool> underHeading(columns, false);
    lxw_format* caption = TitleFormat(book, s, s.captionColour, kWorkbookNoColour);
    for (const WorkbookGroup& g : s.groups) {
        lxw_format* f = nullptr;
        // A group that sets only one of the two colours still gets its own format: the fill falls
        // back to the sheet's, the text to the default.
        if (g.captionColour != kWorkbookNoColour || g.captionTextColour != kWorkbookNoColour)
            f = TitleFormat(
                book, s, g.captionColour != kWorkbookNoColour ? g.captionColour : s.captionColour,
                g.captionTextColour);
        // Clipped to the existing columns. Where groups overlap, the later one's caption format
        // wins.
        for (int c = g.first; c <= g.last && c < static_cast<int>(columns); ++c) {
            if (f) captionFormats[static_cast<std::size_t>(c)] = f;
            if (g.overCaptions) underHeading[static_cast<std::size_t>(c)] = true;
        }
    }

    // Gives every column the text format and a starting width of 10, which stays for columns
    // without an entry in widths.
    for (lxw_col_t c = 0; c < columns; ++c)
        if (worksheet_set_column(sheet, c, c, 10, text) != LXW_NO_ERROR) return false;
    for (const WorkbookGroup& g : s.groups) {
        lxw_format* f = TitleFormat(book, s, g.colour, g.textColour);
        auto first = static_cast<lxw_col_t>(g.first), last = static_cast<lxw_col_t>(g.last);
        lxw_row_t bottom = g.overCaptions ? 1 : 0;
        // The library refuses to merge a single cell, so a heading over one column is written as a
        // plain string. With overCaptions the same column spans rows 0 and 1 and can be merged.
        lxw_error e = first == last && bottom == 0
                          ? worksheet_write_string(sheet, 0, first, g.text.c_str(), f)
                          : worksheet_merge_range(sheet, 0, first, bottom, last, g.text.c_str(), f);
        if (e != LXW_NO_ERROR) return false;
    }
    for (lxw_col_t c = 0; c < columns; ++c) {
        // This cell belongs to a merged heading; a caption written here would put a second text
        // inside the merged range.
        if (underHeading[c]) continue;
        lxw_format* f = captionFormats[c] ? captionFormats[c] : caption;
        if (worksheet_write_string(sheet, 1, c, s.captions[c].c_str(), f) != LXW_NO_ERROR)
            return false;
    }

    lxw_row_t row = 2;
    for (std::size_t r = 0; r < s.rows.size(); ++r, ++row) {
        const auto& values = s.rows[r];
        // Values beyond the captions are dropped, and a shorter row leaves its remaining cells
        // unwritten.
        for (lxw_col_t c = 0; c < columns && c < values.size(); ++c) {
            const std::string& value = values[c];
            // A single record is both first and last, so it gets the medium line above and below.
            lxw_format* f = cells.At(r == 0, r + 1 == s.rows.size(), c == 0, c + 1u == columns);
            // A blank cell still carries its format, so empty values keep their lines.
            lxw_error e = value.empty() ? worksheet_write_blank(sheet, row, c, f)
                                        : worksheet_write_string(sheet, row, c, value.c_str(), f);
            if (e != LXW_NO_ERROR) return false;
        }
    }
    // Setting a column replaces its format as well as its width, so text is passed again.
    for (lxw_col_t c = 0; c < columns && c < s.widths.size(); ++c)
        if (worksheet_set_column(sheet, c, c, s.widths[c], text) != LXW_NO_ERROR) return false;
    return true;
}

}  // namespace
}  // namespace tolvan

extern "C" __attribute__((visibility("default"))) bool TolvanWriteWorkbookV2(
    const char* path, const char* tempFolder, const tolvan::WorkbookSheet& sheet) {
    lxw_workbook_options options{};
    std::string tmpdir = tempFolder;
    // The library's own temporary files go to the folder the caller names, which is the target's.
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(path, &options);
    if (!book) return false;
    bool written = tolvan::Write(book, sheet);
    // The close comes first in the condition so that it also runs after a failed Write: it
    // releases the book. It may leave a file behind, which WriteWorkbook removes on false.
    return workbook_close(book) == LXW_NO_ERROR && written;
}
// The loader casts a looked-up symbol to this type, where the compiler cannot compare signatures;
// a mismatch stops the build here instead.
static_assert(std::is_same_v<decltype(&TolvanWriteWorkbookV2), tolvan::WriteWorkbookFunction>,
              "the export has the type the loader looks for");
