/*
 * Keeps the watch list and the trade book in memory, loads and saves them as protected lines, and
 * maintains one day index file per year. The store owns stocks and rows through unique pointers,
 * while rows and the view hold plain pointers to them, which stay valid when the lists grow or are
 * reordered. The index files store book positions, not row ids, so a change that moves rows or
 * dates returns the years it touches; those years must go to BuildTradeYearCaches after the
 * change. A load must succeed before a save is accepted.
 */
#include "diary/trade_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <unordered_map>

#include "base/cipher.h"
#include "base/clock.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/format.h"
#include "base/ids.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"

namespace tolvan {

namespace {

// Byte limits of the stored fields. A row's code is shorter than a stock's, so AddTradeRow cuts to
// the row limit before it looks up or makes a stock.
constexpr std::size_t kCodeBytes = 10;
constexpr std::size_t kNameBytes = 50;
constexpr std::size_t kIdBytes = 7;
constexpr std::size_t kRowCodeBytes = 6;

// Takes the next field off the front of `rest`, so the order of the calls is the order of the
// fields. A missing or unreadable number gives 0.
int32_t IntField(std::string& rest) {
    return ParseInt32(SplitFirst("|", rest)).value_or(0);
}

// Same bytes on disk: nothing to write. A new file holding protected lines is created
// owner-only first, so the atomic write keeps that mode.
bool WriteIfChanged(const std::string& path, const std::string& bytes, bool ownerOnly) {
    std::string old;
    bool exists = FileExists(path);
    // An existing file that cannot be read is not taken as unchanged; the write is still tried.
    if (exists && ReadFileBytes(path, old) && old == bytes) return true;
    bool created = false;
    if (!exists && ownerOnly) {
        // O_EXCL makes the open fail if the file has appeared meanwhile, so `created` is true only
        // for a file made here.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            created = true;
        }
    }
    if (WriteFileAtomic(path, bytes)) return true;
    // Takes the empty placeholder back, so a failed first save leaves no empty file behind.
    if (created) ::unlink(path.c_str());
    return false;
}

bool WriteProtectedLines(const std::string& path, const std::vector<std::string>& plain) {
    // An empty list is stored as no file at all, which ReadProtectedLines reads back as an empty
    // list.
    if (plain.empty()) return RemoveFile(path);
    std::vector<std::string> lines;
    lines.reserve(plain.size());
    for (const auto& line : plain) lines.push_back(Protect(line));
    return WriteIfChanged(path, JoinLinesCrLf(lines), true);
}

// The readable lines of a protected file; a line that does not unprotect (damage) and
// blank lines hold no record, and the damaged ones are counted. False when the file
// exists but cannot be read.
bool ReadProtectedLines(const std::string& path, std::vector<std::string>& plain,
                        std::size_t& unread) {
    plain.clear();
    unread = 0;
    // Only a missing file is an empty list; anything else there must read as a file.
    std::error_code ec;
    // `exists` also gives false when the check itself fails, with `ec` set. That case goes on to
    // ReadLines, so that a folder that cannot be searched is not taken for an empty book.
    if (!std::filesystem::exists(path, ec) && !ec) return true;
    std::vector<std::string> lines;
    if (!ReadLines(path, lines)) return false;
    for (const auto& line : lines) {
        std::string text = Trim(line);
        if (text.empty()) continue;
        try {
            plain.push_back(Unprotect(text));
        } catch (const CipherError&) {
            ++unread;
        }
    }
    return true;
}

// Year 0 stands for a date not set, which has no index file; a year already in the list is not
// added twice.
void AddYear(std::vector<int>& years, int year) {
    if (year != 0 && std::find(years.begin(), years.end(), year) == years.end())
        years.push_back(year);
}

// Copies the file as it is to "<path>.unread-<stamp>" (another name when taken), so the
// lines the book left out survive the save.
bool KeepUnreadFile(UnreadTradeFile& file) {
    // One copy per load is enough: after the first save the file holds only the lines that were
    // read, and a second copy would no longer contain the lost ones.
    if (!file.keptAs.empty()) return true;
    if (!FileExists(file.path)) return true;  // nothing left to lose
    std::string bytes;
    if (!ReadFileBytes(file.path, bytes)) return false;
    std::string kept = KeepCopyBeside(file.path, bytes);
    if (kept.empty()) return false;
    file.keptAs = kept;
    return true;
}

UnreadTradeFile* UnreadOf(TradeStore& store, const std::string& path) {
    for (auto& f : store.unread)
        if (f.path == path) return &f;
    return nullptr;
}

// The copy comes before the write, also when `plain` is empty and the write would delete the file.
// If the copy fails, the file stays as it was.
bool SaveProtectedLines(TradeStore& store, const std::string& path,
                        const std::vector<std::string>& plain) {
    if (UnreadTradeFile* unread = UnreadOf(store, path))
        if (!KeepUnreadFile(*unread)) return false;
    return WriteProtectedLines(path, plain);
}

std::vector<int> Sorted(std::vector<int> years) {
    std::sort(years.begin(), years.end());
    return years;
}

}  // namespace

std::string StockFilePath() {
    return ProgramFolder() + "stock.dat";
}

std::string TradeFilePath() {
    return ProgramFolder() + "trade.dat";
}

std::string TradeYearCachePath(int year) {
    return Printf("%strade/%d.tr", ProgramFolder().c_str(), year);
}

std::string StockLine(const WatchStock& stock) {
    return stock.code + "=" + stock.name;
}

// Only the first "=" separates, so a name may contain more: "123456=A=B" gives the name "A=B".
WatchStock ParseStockLine(const std::string& plain) {
    std::string rest = plain;
    WatchStock s;
    s.code = CutBytes(SplitFirst("=", rest), kCodeBytes);
    s.name = CutBytes(rest, kNameBytes);
    return s;
}

// ParseTradeLine reads the fields in this same order. The valuation is not stored, and the stock
// is found again through the code. Example: "tr00001=123456|45000|60000|58000|10|1|2|65000" has
// hope price 60000, buy price 58000, quantity 10, sites 1 and 2, and second hope price 65000.
std::string TradeLine(const TradeRow& row) {
    return Printf("%s=%s|%s|%d|%d|%d|%d|%d|%d", row.id.c_str(), row.code.c_str(),
                  FloatToGeneral(row.tradeDate).c_str(), row.hopePrice1, row.buyPrice, row.quantity,
                  row.newsSite, row.talkSite, row.hopePrice2);
}

TradeRow ParseTradeLine(const std::string& plain) {
    std::string rest = plain;
    TradeRow r;
    r.id = CutBytes(SplitFirst("=", rest), kIdBytes);
    r.code = CutBytes(SplitFirst("|", rest), kRowCodeBytes);
    std::string date = SplitFirst("|", rest);
    // A date that is no number only comes from a damaged file: it reads as not set.
    if (!date.empty()) r.tradeDate = ParseDecimal(date).value_or(0);
    r.hopePrice1 = IntField(rest);
    r.buyPrice = IntField(rest);
    r.quantity = IntField(rest);
    // Older files end earlier: the tail is told apart by value, as site choices are 0-2.
    int32_t a = IntField(rest);
    if (a > 2) {
        r.hopePrice2 = a;
        return r;
    }
    r.newsSite = a;
    int32_t b = IntField(rest);
    if (b > 2) {
        r.hopePrice2 = b;
        return r;
    }
    r.talkSite = b;
    r.hopePrice2 = IntField(rest);
    return r;
}

uint64_t NewBookGeneration() {
    // Atomic, so two threads never get the same number; the first one handed out is 1.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

bool LoadTradeStore(TradeStore& store) {
    // Cleared first, so a failed load leaves empty lists and not the rows of the previous load.
    // All earlier row and stock pointers end here.
    store = TradeStore();
    std::vector<std::string> stockLines, tradeLines;
    std::size_t stockUnread = 0, tradeUnread = 0;
    if (!ReadProtectedLines(StockFilePath(), stockLines, stockUnread) ||
        !ReadProtectedLines(TradeFilePath(), tradeLines, tradeUnread)) {
        store.unreadable = true;
        return false;
    }
    if (stockUnread) store.unread.push_back({StockFilePath(), stockUnread, {}, false});
    if (tradeUnread) store.unread.push_back({TradeFilePath(), tradeUnread, {}, false});
    // One look-up per row: a scan of the list for each row is quadratic in a long book.
    // The first stock of a code is the one FindWatchStock gives, so a repeated code keeps it.
    std::unordered_map<std::string, WatchStock*> byCode;
    byCode.reserve(stockLines.size());
    store.watchList.reserve(stockLines.size());
    for (const auto& line : stockLines) {
        auto stock = std::make_unique<WatchStock>(ParseStockLine(line));
        // try_emplace does not replace an existing entry, which keeps the first stock of a
        // repeated code.
        byCode.try_emplace(stock->code, stock.get());
        store.watchList.push_back(std::move(stock));
    }
    store.tradeBook.reserve(tradeLines.size());
    for (const auto& line : tradeLines) {
        auto row = std::make_unique<TradeRow>(ParseTradeLine(line));
        // A reference into the map: an unknown code inserts a null entry, and filling it below
        // lets later rows with the same code share the one new stock.
        WatchStock*& stock = byCode[row->code];
        // Keep the row: the grid and the polling can still show it by its code.
        if (!stock) {
            auto made = std::make_unique<WatchStock>();
            made->code = row->code;
            stock = made.get();
            store.watchList.push_back(std::move(made));
        }
        row->stock = stock;
        store.tradeBook.push_back(std::move(row));
    }
    CopyBookToView(store);
    return true;
}

bool SaveTradeStore(TradeStore& store, std::string_view refreshPeriodText) {
    // The empty lists of a failed load would otherwise delete both files, as an empty list is
    // saved by removing its file.
    if (store.unreadable) return false;
    std::vector<std::string> stocks, rows;
    stocks.reserve(store.watchList.size());
    for (const auto& s : store.watchList) stocks.push_back(StockLine(*s));
    rows.reserve(store.tradeBook.size());
    // Rows are written in book order, so a sorted view has no effect on the file until
    // CopyViewToBook is called.
    for (const auto& r : store.tradeBook) rows.push_back(TradeLine(*r));
    bool ok = SaveProtectedLines(store, StockFilePath(), stocks);
    // The call stands before `&& ok` so that it runs even after an earlier failure; one file that
    // cannot be written does not hold back the others.
    ok = SaveProtectedLines(store, TradeFilePath(), rows) && ok;
    ok = WriteSetting(setting::kRefreshPeriod, refreshPeriodText) && ok;
    return ok;
}

std::string TakeKeptUnreadNotice(TradeStore& store) {
    std::string notice;
    for (auto& f : store.unread) {
        // Skips files not copied yet and copies already reported. A file that is skipped because
        // it has no copy can still be reported after a later save.
        if (f.keptAs.empty() || f.told) continue;
        f.told = true;
        if (!notice.empty()) notice += "\r\n";
        notice += FromUtf8(Printf("읽을 수 없던 %zu줄이 있어 '%s' 파일을 '%s'(으)로 보관했습니다.",
                                  f.lines, f.path.c_str(), f.keptAs.c_str()));
    }
    return notice;
}

// Returns the first match in list order. The list keeps ownership, so the pointer ends when the
// stock is removed.
WatchStock* FindWatchStock(const WatchList& list, std::string_view code) {
    for (const auto& s : list)
        if (s->code == code) return s.get();
    return nullptr;
}

std::string NextTradeRowId(const TradeBook& book) {
    std::vector<std::string> ids;
    ids.reserve(book.size());
    for (const auto& r : book) ids.push_back(r->id);
    std::string id = NextEntryId("tr", ids);
    return id.size() > kIdBytes ? std::string() : id;
}

// The new row has no date and goes to the end of the book, so no year index is touched and no
// years are returned. When the code already has a stock, that stock keeps its name and `name` is
// not used.
TradeRow* AddTradeRow(TradeStore& store, std::string_view code, std::string_view name) {
    std::string id = NextTradeRowId(store.tradeBook);
    // Checked before anything is added, so running out of ids leaves the store unchanged.
    if (id.empty()) return nullptr;
    auto row = std::make_unique<TradeRow>();
    row->id = id;
    // Stock and row share the cut code, so the row finds its stock again after a load.
    row->code = CutBytes(code, kRowCodeBytes);
    row->stock = FindWatchStock(store.watchList, row->code);
    if (!row->stock) {
        auto stock = std::make_unique<WatchStock>();
        stock->code = row->code;
        stock->name = CutBytes(name, kNameBytes);
        row->stock = stock.get();
        store.watchList.push_back(std::move(stock));
    }
    // Taken before the move, which leaves `row` null.
    TradeRow* added = row.get();
    store.tradeBook.push_back(std::move(row));
    store.tradeView.push_back(added);
    store.generation = NewBookGeneration();
    return added;
}

// `viewIndex` counts in display order, which may differ from the book, so the book position is
// looked up through the row pointer. The row is destroyed on return; pointers to it held elsewhere
// must be dropped.
std::vector<int> DeleteTradeRow(TradeStore& store, std::size_t viewIndex) {
    if (viewIndex >= store.tradeView.size()) return {};
    TradeRow* row = store.tradeView[viewIndex];
    store.tradeView.erase(store.tradeView.begin() + static_cast<std::ptrdiff_t>(viewIndex));
    store.generation = NewBookGeneration();

    // The very object, not the first row with its id: two rows of a damaged file may
    // share an id, and the lists must keep holding the same rows.
    auto& book = store.tradeBook;
    auto it =
        std::find_if(book.rbegin(), book.rend(), [row](const auto& r) { return r.get() == row; });
    if (it == book.rend()) return {};
    // Turns the reverse iterator into a forward position: for index 3 of 5 rows, rend() - it is 4,
    // and 4 - 1 gives 3.
    std::size_t pos = static_cast<std::size_t>(book.rend() - it) - 1;
    std::vector<int> years;
    // Collected before the erase, starting with the row itself: each row behind it moves up by
    // one, so the positions stored for its year become wrong.
    for (std::size_t p = pos; p < book.size(); ++p) AddYear(years, TradeYear(book[p]->tradeDate));
    // Holds the row past the erase, since its code and stock are still needed below.
    std::unique_ptr<TradeRow> owned = std::move(book[pos]);
    book.erase(book.begin() + static_cast<std::ptrdiff_t>(pos));

    bool codeInUse = std::any_of(book.begin(), book.end(),
                                 [&](const auto& r) { return r->code == owned->code; });
    if (!codeInUse) {
        auto& list = store.watchList;
        // Removes this one object, not every stock with the same code.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const auto& s) { return s.get() == owned->stock; }),
                   list.end());
    }
    return Sorted(std::move(years));
}

// Both years are touched, as the old index still lists the row and the new one lacks it. A move
// within one year returns that year once; clearing the date returns only the old year.
std::vector<int> SetTradeDate(TradeRow& row, double tradeDate) {
    std::vector<int> years;
    AddYear(years, TradeYear(row.tradeDate));
    row.tradeDate = tradeDate;
    AddYear(years, TradeYear(row.tradeDate));
    return Sorted(std::move(years));
}

void CopyBookToView(TradeStore& store) {
    store.generation = NewBookGeneration();
    store.tradeView.clear();
    store.tradeView.reserve(store.tradeBook.size());
    for (const auto& r : store.tradeBook) store.tradeView.push_back(r.get());
}

std::vector<int> CopyViewToBook(TradeStore& store) {
    auto& book = store.tradeBook;
    // Checked, with the rows below, before anything moves, so a refused view leaves the book and
    // its generation as they were.
    if (store.tradeView.size() != book.size()) return {};
    // Book positions are noted up front, because the moves below empty the old slots one by one.
    std::unordered_map<TradeRow*, std::size_t> position;
    for (std::size_t p = 0; p < book.size(); ++p) position[book[p].get()] = p;
    for (TradeRow* r : store.tradeView)
        if (!position.count(r)) return {};  // not the same rows: keep the book as it is

    std::vector<int> years;
    TradeBook reordered;
    reordered.reserve(book.size());
    for (std::size_t p = 0; p < store.tradeView.size(); ++p) {
        std::size_t from = position[store.tradeView[p]];
        // Must come before the move, which leaves book[from] null. With book A B C and view A C B,
        // only C and B changed position, so only their years are added.
        if (from != p) AddYear(years, TradeYear(book[from]->tradeDate));
        reordered.push_back(std::move(book[from]));
    }
    book = std::move(reordered);
    store.generation = NewBookGeneration();
    return Sorted(std::move(years));
}

int TradeYear(double tradeDate) {
    // Dates count in whole days from 1 up; anything lower means not set and is not decoded.
    if (tradeDate < 1) return 0;
    return DecodeDateTime(tradeDate).year;
}

std::vector<std::string> TradeYearCacheLines(const TradeBook& book, int year) {
    // An ordered map, so the lines come out by ascending day. Rows 0 and 3 dated on day 45 give
    // "45=0|3".
    std::map<int, std::string> slots;
    for (std::size_t p = 0; p < book.size(); ++p) {
        double d = book[p]->tradeDate;
        if (year == 0 || TradeYear(d) != year) continue;
        std::string& slot = slots[DayOfYear(d)];
        slot = AddUniqueToken(slot, std::to_string(p));
    }
    std::vector<std::string> lines;
    lines.reserve(slots.size());
    for (const auto& [day, slot] : slots) lines.push_back(Printf("%d=%s", day, slot.c_str()));
    return lines;
}

bool BuildTradeYearCache(const TradeBook& book, int year) {
    if (!EnsureDirectory(ProgramFolder() + "trade")) return false;
    // A year without rows still gets its file, so EnsureTradeYearCache does not build it again.
    // The index holds plain positions, so it needs no owner-only mode.
    return WriteIfChanged(TradeYearCachePath(year), JoinLinesCrLf(TradeYearCacheLines(book, year)),
                          false);
}

bool BuildTradeYearCaches(const TradeBook& book, const std::vector<int>& years) {
    bool ok = true;
    for (int year : years)
        if (year != 0) ok = BuildTradeYearCache(book, year) && ok;
    return ok;
}

bool EnsureTradeYearCache(const TradeBook& book, int year) {
    // Looks only at whether the file exists, not at whether it matches the book; after a change
    // the touched years have to be built explicitly.
    if (FileExists(TradeYearCachePath(year))) return true;
    return BuildTradeYearCache(book, year);
}

std::map<int, std::vector<std::size_t>> ReadTradeYearCache(const TradeBook& book, int year) {
    std::map<int, std::vector<std::size_t>> days;
    std::vector<std::string> lines;
    if (!ReadLines(TradeYearCachePath(year), lines)) return days;
    // A copy of each line, because SplitFirst consumes it. With 5 rows in the book, "45=0|3|9"
    // gives day 45 the positions 0 and 3.
    for (std::string rest : lines) {
        auto day = ParseInt32(SplitFirst("=", rest));
        // A day of the year lies between 1 and 366; any other line is skipped and the rest of the
        // file still reads.
        if (!day || *day < 1 || *day > 366) continue;
        std::vector<std::size_t> rows;
        while (!rest.empty()) {
            auto p = ParseInt32(SplitFirst("|", rest));
            // The index may lag behind the book; a position past its end names no row.
            if (p && *p >= 0 && static_cast<std::size_t>(*p) < book.size())
                rows.push_back(static_cast<std::size_t>(*p));
        }
        // A day left without valid positions gets no entry. If a day occurs on two lines, the
        // later one replaces the earlier.
        if (!rows.empty()) days[*day] = std::move(rows);
    }
    return days;
}

std::string AddUniqueToken(const std::string& slot, std::string_view token) {
    if (slot.empty()) return std::string(token);
    // Compares text, not whole tokens: "1" would count as present in "12". TradeYearCacheLines
    // adds positions in ascending order, where a later number cannot occur inside a smaller
    // earlier one, so keep that order.
    if (Contains(slot, token)) return slot;
    return slot + "|" + std::string(token);
}

void UpdateRowEvaluation(TradeRow& row) {
    // Without both prices the two fields keep their previous values; they are not reset to 0.
    if (!row.stock || row.buyPrice <= 0 || row.stock->price <= 0) return;
    // The ratio is the price in percent of the buy price: 11000 against 10000 gives 110, and a
    // quantity of 5 gives an amount of 55000. Widening to 64 bits comes first, as price x 100
    // leaves the 32-bit range above 21,474,836.
    row.evalRatio = static_cast<double>(int64_t{row.stock->price} * 100) / row.buyPrice;
    row.evalAmount = int64_t{row.stock->price} * row.quantity;
}

// Sums the raw fields and not `evalAmount`, so it does not depend on UpdateRowEvaluation having
// run. A row whose price is still 0 adds to the cost but nothing to the valuation.
TradeTotals SumTradeView(const TradeView& view) {
    TradeTotals t;
    for (const TradeRow* r : view) {
        t.cost += int64_t{r->buyPrice} * r->quantity;
        if (r->stock) t.valuation += int64_t{r->stock->price} * r->quantity;
    }
    return t;
}

}  // namespace tolvan
