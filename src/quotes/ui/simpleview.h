// TFrmView "종목 현재가": the always-on-top, see-through list of the watched quotes, one
// coloured line per stock, with the tray menu repeated and the phone and sound boxes.
#pragma once

#include <string>
#include <vector>

#include <QList>
#include <QPointer>

#include "diary/trade_store.h"
#include "gui/borderless.h"
#include "quotes/poll_rules.h"

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QSlider;
class QTextEdit;
class QToolButton;

namespace tolvan {

class TFrmView : public BorderlessWindow {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 360;
    static constexpr int kMinWidth = 328;

    // view: the trade view whose rows the lines belong to (for the link menu).
    // menuActions: the tray menu's entries in the view's menu order (nullptr = separator).
    TFrmView(const TradeView* view, QList<QAction*> menuActions);
    ~TFrmView() override;

    void ShowQuoteLine(const std::string& line);  // CP949
    void ClearText();
    void PlaceSimpleView(bool locked);
    // "상세보기(&V)" works once the stock diary exists, and never while locked.
    void SetDetailAvailable(bool available);
    void SetLocked(bool locked);

    // The line texts as shown ("key value"), and the value style of line i.
    QStringList LineTexts() const;
    QuoteValueStyle LineStyle(int i) const;
    int Opacity() const;
    void SetOpacity(int grade);
    // The trade view row of a line; -1 when none.
    int RowOfLine(int line) const;
    // Size, place and opacity into the settings file; false when it could not be written
    // (the owner tells the user). Done at destruction when the owner has not done it.
    bool WriteSettings();

signals:
    // Closed by "닫기" (false) or "상세보기(&V)" (true); the owner destroys the view later.
    void closedBy(bool detail);
    void phoneSwitchChanged(bool on);
    // A link of the line's menu: 0 disclosure search, 1 news, 2 board, 3 company, for
    // the trade view row `row`.
    void rowLinkRequested(int link, int row);

protected:
    void OnEnter() override {}
    void OnEscape() override {}
    void OnCloseButton() override { CloseView(false); }
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Line {
        QuoteLineParts parts;
    };
    void Render();
    void CloseView(bool detail);
    void OpenMenu();
    void OpenLinkMenu(const QPoint& globalPos, int line);
    void Arrange();

    const TradeView* view_;
    QList<QAction*> menuActions_;
    std::vector<QuoteLineParts> lines_;
    QTextEdit* mmText_ = nullptr;
    QSlider* slider_ = nullptr;
    QToolButton* btnMenu_ = nullptr;
    ImageButton* btnHide_ = nullptr;
    QPushButton* btnDetail_ = nullptr;
    QCheckBox* chkMobile_ = nullptr;
    QCheckBox* chkSound_ = nullptr;
    QMenu* linkMenu_ = nullptr;
    bool detailAvailable_ = false;
    bool locked_ = false;
    bool closing_ = false;
    bool settingsWritten_ = false;
    int clickedRow_ = -1;
};

}  // namespace tolvan
