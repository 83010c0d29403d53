/*
 * Edits one day's diary text and writes it to that day's file. LoadDate fills the box from the
 * queue unsaved_ when the date has a failed save waiting, and from the file otherwise. Save puts
 * the box's lines into the queue and SaveWaiting writes all of it; what fails stays queued for the
 * next Save or SaveAtExit. The widgets hold Unicode text while the queue holds CP949 lines, so
 * text is converted on the way in and out.
 */
#include "diary/ui/diary_field.h"

#include <algorithm>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "base/datetime.h"
#include "diary/diary_store.h"
#include "gui/dialogs.h"
#include "gui/focus_colour.h"
#include "gui/painting.h"
#include "gui/program_now.h"
#include "gui/qtext.h"
#include "gui/resources.h"

namespace tolvan {

namespace {

QString Caption() {
    return Q(u8"주식일기");
}

QString DayText(double date) {
    return QString::fromStdString(FormatDateTime("yyyy.mm.dd", date));
}

QString KeptNotice(const std::vector<std::string>& kept) {
    QStringList lines;
    for (const auto& copy : kept) {
        // A kept copy is named after its original plus ".unread-" and a stamp, so cutting at the
        // last ".unread-" gives the original name back. Without that part rfind returns npos and
        // the whole name stays.
        const std::string original = copy.substr(0, copy.rfind(".unread-"));
        lines << Q(u8"읽을 수 없던 줄이 있어 '%1' 파일을 '%2'(으)로 보관했습니다.")
                     .arg(QString::fromStdString(original), QString::fromStdString(copy));
    }
    return lines.join('\n');
}

QPushButton* Button(QWidget* parent, const char* name, const char* picture, const QString& text,
                    const QString& hint, QRect place) {
    auto* b = new QPushButton(ResourceIcon(picture), text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    // Enter in the window's fields must not press a button of the dialog.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setGeometry(place);
    return b;
}

}  // namespace

DiaryField::DiaryField(QWidget* parent) : QWidget(parent) {
    setObjectName("PnlDiary");
    setFixedSize(519, 226);
    setFont(ProgramFont(12));

    EdDiary = new QLineEdit(this);
    EdDiary->setObjectName("EdDiary");
    EdDiary->setGeometry(14, 4, 405, 24);
    AddFocusColour(EdDiary);
    BtnFind = Button(this, "BtnFind", "IMAGE_SEARCH", Q(u8"찾기"), Q(u8"단어가 포함된 일기찾기"),
                     QRect(425, 4, 80, 24));

    MmDiary = new QPlainTextEdit(this);
    MmDiary->setObjectName("MmDiary");
    MmDiary->setGeometry(14, 34, 491, 156);
    MmDiary->setTabChangesFocus(true);
    AddFocusColour(MmDiary);
    BtnSave = Button(this, "BtnSave", "IMAGE_SAVE", Q(u8"저장"), Q(u8"일기 저장"),
                     QRect(425, 196, 80, 24));

    // This signal also fires when the program sets the text, which is why LimitTyping has to look
    // at loading_.
    connect(MmDiary->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { LimitTyping(position, added); });
    // The button passes on an empty text too; only Enter in the field holds it back.
    connect(BtnFind, &QPushButton::clicked, this,
            [this] { emit searchRequested(EdDiary->text().trimmed()); });
    connect(EdDiary, &QLineEdit::returnPressed, this, [this] {
        const QString text = EdDiary->text().trimmed();
        if (!text.isEmpty()) emit searchRequested(text);
    });
    connect(BtnSave, &QPushButton::clicked, this, &DiaryField::Save);
    // Today, as the calendar shows it when it is made.
    LoadDate(ProgramNow());
}

QWidget* DiaryField::DiaryText() const {
    return MmDiary;
}

QWidget* DiaryField::SearchField() const {
    return EdDiary;
}

std::vector<double> DiaryField::UnsavedDates() const {
    std::vector<double> dates;
    for (const auto& u : unsaved_) dates.push_back(u.date);
    return dates;
}

void DiaryField::LimitTyping(int position, int added) {
    // Only what is typed or pasted is held to the limit: a longer text read from its
    // file stays whole, or a save would cut it.
    if (loading_ || added <= 0) return;
    // characterCount() includes the final paragraph separator, hence the minus one. With 298
    // characters and 5 pasted, the excess is 3 and the last 3 pasted characters go.
    const int excess = MmDiary->document()->characterCount() - 1 - kMaxTextLength;
    if (excess <= 0) return;
    // Never more than was just added: a 400 character text from a file with one character typed
    // has an excess of 101, but only the typed one is removed.
    const int cut = std::min(excess, added);
    QTextCursor c(MmDiary->document());
    // Joined to the edit that caused it, so a single undo takes back the typing and the cut
    // together.
    c.joinPreviousEditBlock();
    c.setPosition(position + added - cut);
    c.setPosition(position + added, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.endEditBlock();
}

void DiaryField::SetText(const QString& text) {
    // Must be set before setPlainText, which signals the change while it runs; otherwise a long
    // text from a file would be cut.
    loading_ = true;
    MmDiary->setPlainText(text);
    MmDiary->document()->setModified(false);
    loading_ = false;
}

void DiaryField::LoadDate(double date) {
    // The same day shown again (a redraw of the calendar) keeps what is being typed.
    if (DateOf(date) == date_ && MmDiary->document()->isModified()) return;
    // Queue entries get their date from date_, so comparing the doubles for equality is exact.
    date_ = DateOf(date);
    // A queued text is newer than the file, whose save failed, so it wins over what is on disk.
    auto waiting = std::find_if(unsaved_.begin(), unsaved_.end(),
                                [&](const Unsaved& u) { return u.date == date_; });
    std::vector<std::string> lines;
    // Stays Ok for a queued text, since no file is read then and there is nothing to warn about.
    DiaryRead read = DiaryRead::Ok;
    if (waiting != unsaved_.end())
        lines = waiting->lines;
    else
        read = LoadDiaryText(date_, lines);
    QStringList text;
    for (const auto& line : lines) text << FromCp949(line);
    SetText(text.join('\n'));
    if (read == DiaryRead::Damaged)
        WarnBoxModeless(readBox_, this,
                        Q(u8"%1 일기 파일에 읽을 수 없는 줄이 있어 읽은 줄만 보여줍니다. "
                          u8"저장하면 원래 파일은 옆에 그대로 보관합니다.")
                            .arg(DayText(date_)),
                        Caption());
    else if (read == DiaryRead::Unreadable)
        WarnBoxModeless(readBox_, this,
                        Q(u8"%1 일기 파일을 읽지 못했습니다. 이 파일에는 저장하지 않습니다.")
                            .arg(DayText(date_)),
                        Caption());
}

std::vector<std::string> DiaryField::TextLines() const {
    std::vector<std::string> lines;
    // split keeps empty parts, so blank lines survive and an empty box gives one empty line, not
    // none.
    for (const QString& line : MmDiary->toPlainText().split('\n')) lines.push_back(ToCp949(line));
    return lines;
}

void DiaryField::Save() {
    // An older text waiting for the same day is replaced, which keeps at most one entry per date.
    // The new entry goes last, after the days that failed earlier.
    std::erase_if(unsaved_, [&](const Unsaved& u) { return u.date == date_; });
    unsaved_.push_back({date_, TextLines()});
    // The result can name other days than the one shown, as the whole queue is tried; the warning
    // lists each of them.
    const QStringList failed = SaveWaiting();
    // Saved (or waiting to be saved again): the text is no longer only in the field.
    MmDiary->document()->setModified(false);
    if (!failed.isEmpty())
        WarnBox(this,
                Q(u8"%1 일기를 저장하지 못했습니다. 쓴 글은 그대로 두고, 다음에 저장할 때와 "
                  u8"프로그램을 마칠 때 다시 저장합니다.")
                    .arg(failed.join(", ")),
                Caption());
}

// Writes only what Save has queued before; the text in the box is not added here.
bool DiaryField::SaveAtExit() {
    // The exit says it once, with whatever else could not be written.
    return SaveWaiting().isEmpty();
}

QStringList DiaryField::SaveWaiting() {
    // Saved dates are collected and signalled after the loop, because a slot of saved() may call
    // back into this field and change unsaved_ while it is being walked.
    std::vector<double> done;
    std::vector<std::string> kept;
    QStringList failed;
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
        const DiarySave s = SaveDiaryText(it->lines, it->date);
        // Copies are reported for failed saves as well, since the original may have been set aside
        // before the write went wrong.
        kept.insert(kept.end(), s.kept.begin(), s.kept.end());
        if (s.ok) {
            done.push_back(it->date);
            // erase returns the next entry, so the iterator is only advanced by hand when an entry
            // stays.
            it = unsaved_.erase(it);
        } else {
            failed << DayText(it->date);
            ++it;
        }
    }
    if (!kept.empty()) InfoBox(this, KeptNotice(kept), Caption());
    for (double d : done) emit saved(d);
    return failed;
}

}  // namespace tolvan
