/*
 * Creates the tool row's widgets for the window and keeps them in public pointers; no click is
 * connected here. The constructor fixes the left group and the check boxes once, while Place moves
 * the widgets that depend on the width. BtnSong and BtnOk get only a size at first, so Place must
 * run before they stand where they belong.
 */
#include "app/toolbar.h"

#include <algorithm>

#include <QCheckBox>
#include <QToolButton>

#include "app/widgets.h"
#include "gui/borderless.h"
#include "gui/qtext.h"
#include "gui/resources.h"

namespace tolvan {

MainToolbar::MainToolbar(QWidget* window) : QObject(window) {
    // Loaded before BtnHistory is made, since its current frame is that button's first icon.
    historyGlyph_ = new AnimatedPicture(this);
    LoadResourceItem(kGif, "IMAGE_HISTORY", *historyGlyph_);

    btnMini = new ImageButton("IMAGE_MINIMIZE", "IMAGE_MINIMIZE_ON", window);
    btnMini->setObjectName(QStringLiteral("BtnMini"));
    btnMini->setToolTip(Q(u8"최소화"));
    btnClose = new ImageButton("IMAGE_CLOSE", "IMAGE_CLOSE_ON", window);
    btnClose->setObjectName(QStringLiteral("BtnClose"));
    btnClose->setToolTip(Q(u8"닫기"));
    // Fail the creation like any other missing picture.
    for (const char* name :
         {"IMAGE_MINIMIZE", "IMAGE_MINIMIZE_ON", "IMAGE_CLOSE", "IMAGE_CLOSE_ON"})
        Picture(name);

    btnHistory = MakeButton(window, "BtnHistory", Q(u8"계산기록"), Q(u8"계산한 기록들을 표로 생성"),
                            historyGlyph_->CurrentPixmap());
    // With the button as context, the connection ends when the button is destroyed, so no later
    // frame reaches a dead widget.
    connect(historyGlyph_, &AnimatedPicture::frameChanged, btnHistory,
            [this] { btnHistory->setIcon(QIcon(historyGlyph_->CurrentPixmap())); });
    btnDiary =
        MakeButton(window, "BtnDiary", Q(u8"주식일기"),
                   Q(u8"주식 매입날짜, 현재가, 일기장 기타 그외 상세정보"), Picture("IMAGE_DIARY"));
    btnSimple = MakeButton(window, "BtnSimple", Q(u8"간편보기"), Q(u8"종목 현재가 화면만 나오게"),
                           Picture("IMAGE_SHORT"));
    btnBank = MakeButton(window, "BtnBank", Q(u8"은행/카드"), {}, Picture("IMAGE_BANK"));
    btnAddress = MakeButton(window, "BtnAddress", Q(u8"주소록"), {}, Picture("IMAGE_ADDRESS"));
    btnSong = MakeButton(window, "BtnSong", Q(u8"유튜브관리"), Q(u8"재생할 비디오 관리"),
                         Picture("IMAGE_DEMO"));
    btnOk = MakeButton(window, "BtnOk", Q(u8"종료(&X)"), {}, Picture("IMAGE_OK"));

    chkSchedule = MakeCheck(window, "ChkSchedule", Q(u8"일정관리"));
    // Ticked before the constructor returns, so code that connects to the box afterwards gets no
    // signal for this first tick.
    chkSchedule->setChecked(true);
    chkPush = MakeCheck(window, "ChkPUSH", Q(u8"휴대폰"));
    chkLock = MakeCheck(window, "ChkLock", Q(u8"잠금"));

    // The row's left group keeps its place; the rest follows the window's width.
    int x = 8;
    // Each button is at least 66 by 46 and grows with its caption. With all five at the minimum
    // they start at 8, 76, 144, 212 and 280, and the check boxes at 348 + 12 = 360.
    for (QToolButton* b : {btnHistory, btnDiary, btnSimple, btnBank, btnAddress}) {
        QSize size = b->sizeHint().expandedTo(QSize(66, 46));
        b->setGeometry(x, kRowTop + 2, size.width(), size.height());
        x += size.width() + 2;
    }
    x += 12;
    int checkWidth = 0;
    // The widest box sets the width of all three, so they form an even column.
    for (QCheckBox* c : {chkSchedule, chkPush, chkLock})
        checkWidth = std::max(checkWidth, c->sizeHint().width());
    int y = kRowTop;
    for (QCheckBox* c : {chkSchedule, chkPush, chkLock}) {
        c->setGeometry(x, y, checkWidth, 16);
        y += 17;
    }
    QSize song = btnSong->sizeHint().expandedTo(QSize(66, 46));
    // Place puts this button 89 left of the hope label, so the limit of 86 keeps at least 3 pixels
    // free between them.
    btnSong->resize(std::min(song.width(), 86), song.height());
    btnOk->resize(74, 46);

    // Builds code.dat from code1.dat and code2.dat; a maintenance button, never shown.
    btnKrx = MakeButton(window, "BtnKrx", Q(u8"주식코드읽기"), {}, {});
    btnKrx->hide();
}

void MainToolbar::Place(int width, bool locked, int hopeLabelX) {
    btnMini->move(width - 34, 9);
    btnClose->move(width - 21, 9);
    // Locked, the button moves to the right edge; at its full 86 it ends 8 pixels before it, the
    // same margin as on the left.
    btnSong->move(locked ? width - 94 : hopeLabelX - 89, kRowTop + 2);
    btnOk->move((width - 74) / 2, kRowTop + 2);
}

// ChkLock is left out, so the box that controls the lock stays within reach.
QList<QWidget*> MainToolbar::LockHidden() const {
    return {btnHistory, btnDiary, btnSimple, btnBank, btnAddress, chkSchedule, chkPush};
}

void MainToolbar::SetAnimated(bool on) {
    historyGlyph_->SetPaused(!on);
}

}  // namespace tolvan
