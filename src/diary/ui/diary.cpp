/*
 * Joins the calendar, the diary field and the trade book panel in one window, mostly through
 * signals: a date shown loads the field, a saved field refreshes the calendar's marks, and changed
 * trade dates make the calendar read its month again. Enter and Escape come through a key handler
 * that is pushed on show and removed on hide. Confirm hides the window only after bank_ has saved.
 * At exit, AskToSaveForExit leaves its result in bookDecided_, and SaveForExit uses it to decide
 * whether the book still needs saving.
 */
#include "diary/ui/diary.h"

#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "diary/ui/calendar_panel.h"
#include "diary/ui/diary_field.h"
#include "diary/ui/mgrdiary.h"
#include "diary/ui/trade_panel.h"
#include "gui/dialogs.h"
#include "gui/keyhook.h"
#include "gui/painting.h"
#include "gui/placement.h"
#include "gui/qtext.h"
#include "gui/resources.h"

namespace tolvan {

namespace {

constexpr int kBand = 30;  // the painted title band
constexpr int kMargin = 8;
// The calendar panel fixes its own size to the same 519 by 424, so these must match it: Arrange
// places the field and the trade book by them.
constexpr int kCalendarWidth = 519;
constexpr int kCalendarHeight = 424;

}  // namespace

QString TFrmDiary::Caption() {
    return Q(u8"주식일기");
}

TFrmDiary::TFrmDiary(TradeStore& store, const ScheduleStore& schedule, BusyState& busy)
    : BorderlessWindow(nullptr,
                       [] {
                           TitleStyle s;
                           s.caption = Caption();
                           s.iconName = "IMAGE_DIARY";
                           s.minimizeButton = true;
                           s.maximizeButton = true;
                           return s;
                       }()),
      busy_(busy) {
    setObjectName("TFrmDiary");
    setWindowTitle(Caption());
    setFont(ProgramFont(12));
    setModal(false);
    // A window beside the main window: Enter and Escape follow its own rules (HandleKey).
    SetTakesKeys(false);
    SetDoubleClickMaximizes(true);
    SetResizable(true, QSize(kWidth, kHeight));
    resize(kWidth, kHeight);

    // The minimise button takes the whole program down, as the main window's does.
    if (MinimizeButton()) {
        MinimizeButton()->disconnect(this);
        connect(MinimizeButton(), &QAbstractButton::clicked, this, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isWindow() && !(w->windowFlags() & Qt::Popup))
                    w->showMinimized();
        });
    }

    calendar_ = new DiaryCalendarPanel(this, store, schedule);
    field_ = new DiaryField(this);
    bank_ = new TradeBankPanel(this, store);

    btnOk_ = new QPushButton(ResourceIcon("IMAGE_OK"), Q(u8"확인(&O)"), this);
    btnOk_->setObjectName("BtnOk");
    // Keeps Enter pressed elsewhere from setting off the button. HandleKey clicks it only when it
    // has the focus.
    btnOk_->setAutoDefault(false);
    connect(btnOk_, &QPushButton::clicked, this, &TFrmDiary::Confirm);

    connect(calendar_, &DiaryCalendarPanel::dateShown, field_, &DiaryField::LoadDate);
    connect(calendar_, &DiaryCalendarPanel::titleColourChanged, this,
            &TFrmDiary::RepaintTitleColour);
    connect(calendar_, &DiaryCalendarPanel::bookRowListed, bank_, &TradeBankPanel::FollowBookRow);
    // A saved day gets (or loses) its diary mark.
    connect(field_, &DiaryField::saved, calendar_, &DiaryCalendarPanel::RefreshDiaryMarks);
    connect(field_, &DiaryField::searchRequested, this, &TFrmDiary::OpenManager);
    // The date stays the same, so the call must be forced: without it ShowDate would keep the
    // month's cached trade positions.
    connect(bank_, &TradeBankPanel::tradeDatesChanged, this,
            [this] { calendar_->ShowDate(calendar_->ShownDate(), true); });

    // Both panels show today from their start.
    Arrange();
    // The calendar emitted its first titleColourChanged inside its constructor, before the
    // connection above existed, so the title takes its colours here.
    RepaintTitleColour();
}

// The handler captures this window and must not outlive it. hideEvent can't be relied on for that,
// since hiding done by a base class destructor no longer reaches this class's override.
TFrmDiary::~TFrmDiary() {
    RemoveKeyHandler(this);
}

// At 1248 by 683 the field starts at 30 + 424 + 1 = 455. The trade book starts at x = 535, is 705
// wide and ends at 639, which leaves 6 pixels above the button at 645. Only the trade book grows
// with the window, while the button follows the bottom right corner.
void TFrmDiary::Arrange() {
    // The calendar and the field under it fill the left side's full height.
    const int top = kBand;
    calendar_->setGeometry(kMargin, top, kCalendarWidth, kCalendarHeight);
    const int fieldTop = top + kCalendarHeight + 1;
    field_->move(kMargin, fieldTop);
    const int bankLeft = kMargin + kCalendarWidth + 8;
    const int okHeight = 30;
    bank_->setGeometry(bankLeft, top + 4, width() - bankLeft - kMargin,
                       height() - top - 4 - okHeight - kMargin - 6);
    btnOk_->setGeometry(width() - kMargin - 100, height() - kMargin - okHeight, 100, okHeight);
}

void TFrmDiary::resizeEvent(QResizeEvent* e) {
    BorderlessWindow::resizeEvent(e);
    // bank_ is still null while the constructor sets the window's size, and Arrange needs the
    // child widgets.
    if (bank_) Arrange();
}

void TFrmDiary::RepaintTitleColour() {
    // Starts from the present style so that the caption, icon and buttons set in the constructor
    // are kept.
    TitleStyle s = Style();
    s.titleColor = calendar_->Colours().title;
    s.shadowColor = calendar_->Colours().shadow;
    SetTitleStyle(s);
}

void TFrmDiary::hideEvent(QHideEvent* e) {
    BorderlessWindow::hideEvent(e);
    RemoveKeyHandler(this);
    bank_->WindowHidden();
}

void TFrmDiary::showEvent(QShowEvent* e) {
    BorderlessWindow::showEvent(e);
    // Pushed on each show to match the removal in hideEvent, so a hidden diary takes no keys.
    PushKeyHandler(
        this, [this](QKeyEvent* key) { return HandleKey(key); }, true);
}

// Returns true when the key was used here and false to leave it to the focused widget. An open
// dialog or popup keeps its own Enter and Escape.
bool TFrmDiary::HandleKey(QKeyEvent* key) {
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    QWidget* focus = QApplication::focusWidget();
    QWidget* grid = bank_->Grid();
    // The grid (and its cell editor) and the diary text take their keys themselves.
    const bool inGrid = focus && grid && (focus == grid || grid->isAncestorOf(focus));
    const bool inText =
        focus && (focus == field_->DiaryText() || field_->DiaryText()->isAncestorOf(focus));
    switch (key->key()) {
        case Qt::Key_Escape:
            if (inGrid && focus != grid) return false;  // the editor cancels first
            CloseDiary();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            if (inGrid || inText) return false;
            // A search field with text searches (its own Enter).
            if (auto* edit = qobject_cast<QLineEdit*>(focus);
                edit && field_->isAncestorOf(edit) && !edit->text().trimmed().isEmpty())
                return false;
            if (auto* button = qobject_cast<QAbstractButton*>(focus)) {
                button->click();
                return true;
            }
            // Enter with the focus anywhere else goes to the trade grid, ready for typing.
            if (grid) grid->setFocus();
            return true;
        }
        default:
            return false;
    }
}

void TFrmDiary::ShowDiary() {
    ShowInFront(this);
}

bool TFrmDiary::Confirm() {
    if (!bank_->CommitAndSave()) return false;
    // Hiding runs hideEvent, and so bank_->WindowHidden(), before RowAdded() is read below.
    // RowAdded() therefore has to keep its answer through that call.
    hide();
    emit confirmed(bank_->RowAdded());
    return true;
}

// The question appears only when there are unsaved changes. After Yes, a failed save leaves the
// window open through Confirm; any other answer just hides it, and nothing is discarded here.
void TFrmDiary::CloseDiary() {
    if (bank_->UnsavedChanges() &&
        AskBox(this, Q(u8"바뀐 내용을 저장하시겠습니까?"), Caption()) == BoxAnswer::Yes) {
        Confirm();
        return;
    }
    hide();
}

// bookDecided_ becomes true after a successful save or a No, so that SaveForExit respects a No and
// doesn't write the book after all. A cancel or a failed save leaves it false and stops the exit.
// A hidden diary is not used as the box's parent.
bool TFrmDiary::AskToSaveForExit() {
    if (!bank_->UnsavedChanges()) return true;
    switch (AskBox(isVisible() ? this : nullptr, Q(u8"바뀐 내용을 저장하시겠습니까?"), Caption())) {
        case BoxAnswer::Yes:
            bookDecided_ = bank_->CommitAndSave();
            return bookDecided_;
        case BoxAnswer::No:
            bookDecided_ = true;
            return true;
        default:
            return false;
    }
}

bool TFrmDiary::SaveForExit() {
    bool ok = field_->SaveAtExit();
    // Not asked (the session ends): nothing typed is lost.
    if (!bookDecided_ && bank_->UnsavedChanges()) ok = bank_->CommitAndSave() && ok;
    return ok;
}

void TFrmDiary::CloseBrowsers() {
    bank_->Links().CloseWindows();
}

void TFrmDiary::OpenManager(const QString& text) {
    // Without a chosen day the calendar stays as it is. A chosen one takes the normal ShowDate
    // path, which also loads it into the field.
    if (const std::optional<double> day = OpenDiaryManager(this, text, busy_))
        calendar_->ShowDate(*day, false);
}

}  // namespace tolvan
