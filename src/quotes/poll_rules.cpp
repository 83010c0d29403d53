/*
 * Decides what a poll pass, a clock tick and the quote view should do, and leaves the doing to the
 * caller. The functions keep no state of their own: DecidePollItem takes the previous alert text
 * and returns the new one, which the caller must pass in again for the next row. Reminders are set
 * by ComputeMarketReminders and used up by TakeDueReminder. QuoteLineText writes the line format
 * that ParseQuoteLine takes apart.
 */
#include "quotes/poll_rules.h"

#include <algorithm>
#include <cmath>

#include "base/datetime.h"
#include "base/format.h"
#include "base/text.h"

namespace tolvan {

namespace {

// Whole seconds, so that a time built from parts compares equal to the same moment.
long long SecondsOfDay(double serial) {
    return std::llround(TimeOf(serial) * 86400.0);
}

long long Seconds(double timeOfDay) {
    return std::llround(timeOfDay * 86400.0);
}

std::string Won(double value) {
    return FormatNumber(value, K(u8"#,##0원"));
}

std::string KeyOf(const WatchStock& s) {
    return s.name + "(" + s.code + ")";
}

}  // namespace

int PollIntervalMs(int refreshPeriod) {
    // The upper bound is 35791 minutes, or 2147460000 ms, the largest whole minute that fits a
    // 32-bit int.
    return std::clamp(refreshPeriod, 1, INT32_MAX / 60000) * 60000;
}

int32_t MatchedTarget(const TradeRow& row, int32_t price, int32_t previous, bool crossing) {
    // A price of 0 was not read: it passes over nothing.
    const bool known = crossing && previous > 0 && price > 0;
    auto met = [&](int32_t target) {
        // A target of 0 is unset. Tested before the equality, as an unread price of 0 would
        // otherwise match it.
        if (target == 0) return false;
        if (price == target) return true;
        // With a target of 1000, a move from 990 to 1010 counts in either direction. A move from
        // 1000 to 1010 does not, because the earlier price was on the target itself.
        return known &&
               ((previous < target && target < price) || (previous > target && target > price));
    };
    if (met(row.hopePrice1)) return row.hopePrice1;
    if (met(row.hopePrice2)) return row.hopePrice2;
    return 0;
}

std::string TargetAlertText(const WatchStock& stock, int32_t target) {
    return Printf(K(u8"%s(%s) 종목 현재가 '%s'입니다.").c_str(), stock.name.c_str(),
                  stock.code.c_str(), Won(target).c_str());
}

int QuoteDirection(const WatchStock& s) {
    // The limits come first: a price at the lower limit is normally below the previous close as
    // well and would otherwise give only -1.
    if (s.price == s.lowerLimit) return -2;
    if (s.price == s.upperLimit) return 2;
    if (s.price < s.prevClose) return -1;
    if (s.price > s.prevClose) return 1;
    return 0;
}

std::string QuoteLineText(const WatchStock& s) {
    std::string head = KeyOf(s) + "=" + std::to_string(QuoteDirection(s)) + "|" + Won(s.price);
    // The price decides whether the rate is shown, not the rate itself, so direction and text
    // follow the same comparison except at the limits.
    if (s.price == s.prevClose) return head;
    return head + "(" + FormatNumber(s.changeRate, "#,##0.##") + "%)";
}

PollItemDecision DecidePollItem(const TradeRow& row, const PollItemState& state) {
    PollItemDecision d;
    // Carried over first, so the caller can store the result even when the row has no stock or
    // meets no target.
    d.lastPriceAlert = state.lastPriceAlert;
    if (!row.stock) return d;
    const WatchStock& s = *row.stock;
    if (int32_t target = MatchedTarget(row, s.price, state.previousPrice, state.crossAlert)) {
        // Set for a repeated alert too; only showing and sending are held back. The remembered
        // text is the last one of any row, so alerts A, A, B, A are shown, dropped, shown and
        // shown.
        d.targetHit = true;
        d.alertText = TargetAlertText(s, target);
        // The same alert again is neither shown nor sent until another one comes between.
        if (d.alertText != state.lastPriceAlert) {
            d.showAlert = true;
            d.sendPhone = state.phoneOn && !state.serviceId.empty() && state.marketOpen;
            d.lastPriceAlert = d.alertText;
        }
    }
    d.quoteLine = QuoteLineText(s);
    d.pause = state.marketOpen;
    return d;
}

std::string PassStartBalloon() {
    return K(u8"전체 주식정보를 읽습니다...");
}

std::string RowRequestBalloon(const WatchStock& stock) {
    return Printf(K(u8"'%s(%s)' 종목정보를 요청합니다...").c_str(), stock.name.c_str(),
                  stock.code.c_str());
}

std::string PassEndTrayHint(double now) {
    return K(u8"Tolvan 조회완료 - ") + FormatDateTimeK("hh:nn", now);
}

std::string PassEndBalloon(double now) {
    return K(u8"조회완료되었습니다. (") + FormatDateTimeK("ampm hh:nn", now) + ")";
}

std::string DiaryPassStatus(std::size_t rows, double now) {
    // The cast matches "%d", which reads an int, while size_t is wider on 64-bit systems.
    return Printf(K(u8"전체 %d개 종목 (%s)").c_str(), static_cast<int>(rows),
                  FormatDateTimeK("ampm hh:nn", now).c_str());
}

std::string MenuStopCaption(bool refreshOn) {
    return refreshOn ? K(u8"실시간 조회중지(&P)") : K(u8"실시간 조회시작(&P)");
}

bool IsMenuStopStart(std::string_view caption) {
    // The caption itself is the state, so the menu text must come from MenuStopCaption unchanged
    // for this to work.
    return caption == MenuStopCaption(false);
}

MarketReminders ComputeMarketReminders(bool tradingDay, double now) {
    MarketReminders r;
    if (!tradingDay) return r;
    long long t = SecondsOfDay(now);
    // At 8:49:59 both reminders are set, at 8:50:00 only the closing one, and from 14:50:00
    // neither. A program started late therefore doesn't announce a moment already past.
    if (t < Seconds(EncodeTime(8, 50, 0))) {
        r.openReminder = EncodeTime(8, 50, 0);
        r.closeReminder = EncodeTime(14, 50, 0);
    } else if (t < Seconds(EncodeTime(14, 50, 0))) {
        r.closeReminder = EncodeTime(14, 50, 0);
    }
    return r;
}

Reminder TakeDueReminder(MarketReminders& reminders, double now) {
    long long t = SecondsOfDay(now);
    if (reminders.openReminder > 0 && t >= Seconds(reminders.openReminder)) {
        // Zero marks it as given, so it is returned once. If both are due, this call returns the
        // opening one and the next call the closing one.
        reminders.openReminder = 0;
        return {K(u8"장시작 10분전입니다."), "uptostart.mp3"};
    }
    if (reminders.closeReminder > 0 && t >= Seconds(reminders.closeReminder)) {
        reminders.closeReminder = 0;
        return {K(u8"장종료 10분전입니다."), "tofinal.mp3"};
    }
    return {};
}

AlarmMessage DueAlarmMessage(double start, const std::string& title, const std::string& place,
                             bool phoneOption) {
    AlarmMessage m;
    std::string header = "[ " + FormatDateTimeK("ampm hh:nn", start) + " ]";
    m.lines.push_back(header);
    std::string line = place.empty() ? title : title + K(u8", 장소: ") + place;
    m.lines.push_back(line);
    if (phoneOption) m.phoneText = header + " " + line;
    return m;
}

std::vector<std::string> PrepareAlertLines(const std::vector<std::string>& lines) {
    // Line ends inside a line count as line ends too: every form becomes one LF first.
    std::string text;
    for (const auto& line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\r') {
                // The LF of a CR LF pair is skipped, so the pair gives one line end, just as a
                // lone CR does.
                if (i + 1 < line.size() && line[i + 1] == '\n') ++i;
                text += '\n';
            } else {
                text += line[i];
            }
        }
        text += '\n';
    }
    // One left-to-right pass: three line ends in a row leave two.
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        joined += text[i];
        // Each pair of line ends becomes one. The lines "x", "", "y" lose their empty line, while
        // two empty lines between "x" and "y" make three line ends and leave one empty line.
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    std::vector<std::string> out = SplitLines(joined);
    // Runs from the end so that an insertion doesn't shift lines still to be checked. The last
    // index visited is 1, so the first line gets no empty line before it, and an empty list ends
    // the loop at once.
    for (std::size_t i = out.size(); i-- > 1;)
        if (Contains(out[i], "[")) out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), "");
    return out;
}

QuoteLineParts ParseQuoteLine(const std::string& line) {
    QuoteLineParts p;
    std::string rest = line;
    // The order matters, because each split leaves only the remainder in rest: "A(1)=-2|700원"
    // gives the key "A(1)", then -2, then "700원".
    p.key = SplitFirst("=", rest);
    p.direction = ParseInt32(SplitFirst("|", rest)).value_or(0);
    p.value = rest;
    return p;
}

int FindQuoteLine(const std::vector<std::string>& lines, const std::string& key) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (Contains(lines[i], key)) return static_cast<int>(i);
    return -1;
}

QuoteValueStyle StyleOfDirection(int direction) {
    QuoteValueStyle s;
    // Red for a rise, blue for a fall and black for no change; bold is kept for the two limit
    // values of QuoteDirection.
    s.rgb = direction > 0 ? 0xFF0000u : direction < 0 ? 0x0000FFu : 0u;
    s.bold = direction == 2 || direction == -2;
    return s;
}

}  // namespace tolvan
