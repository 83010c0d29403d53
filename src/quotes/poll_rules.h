// The rules of a poll pass, the clock tick's reminders and alarms, and the simple view's
// quote lines: everything but the widgets and timers. Texts are CP949.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diary/trade_store.h"

namespace tolvan {

// ---- poll pass ----

// TmrNotify's interval; a period below 1 counts as 1 (0 would poll without pause).
int PollIntervalMs(int refreshPeriod);

// The row's target that the price meets: hopePrice1 before hopePrice2; 0 = none. With
// `crossing`, a target also counts as met when `previous` (the price the row had at its
// last read, 0 = none) and `price` lie strictly on either side of it.
int32_t MatchedTarget(const TradeRow& row, int32_t price, int32_t previous = 0,
                      bool crossing = false);
// "%s(%s) 종목 현재가 '%s'입니다." with the target as "#,##0원".
std::string TargetAlertText(const WatchStock& stock, int32_t target);

// -2 at the lower limit, 2 at the upper, else -1 / 1 / 0 against the previous close.
int QuoteDirection(const WatchStock& stock);
// "name(code)=d|700원" unchanged, else "name(code)=d|700원(1.45%)".
std::string QuoteLineText(const WatchStock& stock);

inline constexpr const char* kTargetAlertSound = "notify.wav";

// What the main window holds across passes and needs for one row.
struct PollItemState {
    std::string lastPriceAlert;
    bool phoneOn = false;   // the phone alerts switch
    std::string serviceId;  // the messaging account's id
    bool marketOpen = false;
    int32_t previousPrice = 0;  // the row's price at its last read this run, 0 = none
    bool crossAlert = false;    // CrossAlert: a target passed over counts as met
};

// What one row's step must do after its quote was read.
struct PollItemDecision {
    bool targetHit = false;  // set the main window's targetHit
    bool showAlert = false;  // ShowAlert(alertText, closes, chooser, no lines, notify.wav, 0)
    bool sendPhone = false;  // SendPhoneMessage(account..., alertText)
    std::string alertText;
    std::string lastPriceAlert;  // the new value of the main window's text
    std::string quoteLine;       // for ShowQuoteLine
    bool pause = false;          // wait 1000 ms before the next row (market open)
};
PollItemDecision DecidePollItem(const TradeRow& row, const PollItemState& state);

// Balloons, hints and captions of a pass; `now` is the server time.
std::string PassStartBalloon();                          // "전체 주식정보를 읽습니다..."
std::string RowRequestBalloon(const WatchStock& stock);  // "'%s(%s)' 종목정보를 요청합니다..."
std::string PassEndTrayHint(double now);                 // "Tolvan 조회완료 - hh:nn"
std::string PassEndBalloon(double now);  // "조회완료되었습니다. (ampm hh:nn)"
std::string DiaryPassStatus(std::size_t rows, double now);  // "전체 %d개 종목 (ampm hh:nn)"
std::string MenuStopCaption(bool refreshOn);     // 조회중지 while on, 조회시작 while off
bool IsMenuStopStart(std::string_view caption);  // the caption that switches it on

// ---- clock tick ----

struct MarketReminders {
    double openReminder = 0;  // time of day, 0 = none pending
    double closeReminder = 0;
};
// SetMarketReminders for the server time `now`.
MarketReminders ComputeMarketReminders(bool tradingDay, double now);

struct Reminder {
    std::string text;   // "" when none is due
    std::string sound;  // "uptostart.mp3" / "tofinal.mp3"
};
// The reminder due at `now` (the open one first), cleared in `reminders`. Only asked
// when the day's alarm list is empty.
Reminder TakeDueReminder(MarketReminders& reminders, double now);

// The popup lines and phone text of a due schedule entry: "[ ampm hh:nn ]", then
// "title, 장소: place" or "title"; the phone text joins both with a blank when the
// entry carries the phone option, else it is empty.
struct AlarmMessage {
    std::vector<std::string> lines;
    std::string phoneText;
};
AlarmMessage DueAlarmMessage(double start, const std::string& title, const std::string& place,
                             bool phoneOption);

// ShowAlert's lines: runs of empty lines shortened, an empty line before every later
// line with "["; line ends inside a line split it. Works on CP949 and UTF-8 alike (only
// ASCII bytes are looked at).
std::vector<std::string> PrepareAlertLines(const std::vector<std::string>& lines);

// ---- simple view ----

struct QuoteLineParts {
    std::string key;    // "name(code)"
    int direction = 0;  // 0 when no number
    std::string value;  // "700원(1.45%)"
    std::string Text() const { return key + " " + value; }
};
QuoteLineParts ParseQuoteLine(const std::string& line);
// The first line holding the key, or -1 (a new line is appended then).
int FindQuoteLine(const std::vector<std::string>& lines, const std::string& key);

struct QuoteValueStyle {
    uint32_t rgb = 0;  // 0xRRGGBB
    bool bold = false;
};
QuoteValueStyle StyleOfDirection(int direction);

}  // namespace tolvan
