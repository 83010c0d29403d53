// The company search window, the direct-input dialog and ChooseStock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include "directory/code_directory.h"
#include "gui/async.h"
#include "gui/borderless.h"

class QListWidget;
class QPushButton;
class QTabBar;
class QTableWidget;
class QToolButton;

namespace tolvan {

// The search, modal to `owner`'s window only; true with the chosen name and code (CP949),
// false with empty ones. One at a time: while one is open, a call raises it and returns
// false.
bool ChooseStock(const std::string& name, QWidget* owner, std::string& chosenName,
                 std::string& chosenCode);

// The name box: reports each key after the box has handled it.
class CompanyEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // The text with a syllable still being composed, as the box shows it.
    QString TypedText() const;

signals:
    void keyHandled(int key);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    QString preedit_;
};

// The price label: "IMAGE_STOCK" at its left once a price was shown.
class PriceLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void ShowPrice(const QString& text);
    bool StockShown() const { return stockShown_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool stockShown_ = false;
    QPixmap stock_;
};

// "종목 이름 찾기": pick a listed stock by consonant tab or by typing part of its name.
class TFrmCompany : public BorderlessWindow {
    Q_OBJECT
public:
    static constexpr int kTabCount = 15;

    explicit TFrmCompany(QWidget* owner);

    // Selects the name's tab and its row and shows its price; false when not listed.
    bool Preselect(const std::string& name);
    // The choice after an OK close: the grid's entry, else the typed stock.
    void Result(std::string& name, std::string& code) const;

    const std::vector<TCodeEntry>& AllEntries() const { return allEntries_; }
    const std::vector<TCodeEntry>& TabEntries() const { return tabEntries_; }
    const std::vector<TCodeEntry>& SuggestEntries() const { return suggestEntries_; }
    int SortDirection(int column) const { return sortDirection_[column]; }

    // A price request running or waiting behind it (the window takes input meanwhile).
    bool PriceRequestRunning() const { return price_.Running() || price_.Waiting(); }
    // True once the directory is in (at once when code.dat is there).
    bool DirectoryLoaded() const { return directoryLoaded_; }

protected:
    void OnEnter() override;
    void OnEscape() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void FillTab(int tab, bool byUser);
    void RefillGrid();
    void SortByColumn(int column);
    void ChooseRow(int row);
    void ShowPriceOf(const TCodeEntry& entry, const std::string& shownName);
    void DirectoryArrived(std::vector<TCodeEntry> entries);
    void SelectRowQuietly(int row);
    void EdCompanyKey(int key);
    void RebuildSuggestions(const QString& typed);
    void HideSuggestions();
    bool SuggestionsShown() const;
    void BtnFindClick();
    void BtnOkClick();
    void BtnInputClick();
    void BtnKrxClick();
    void PlaceSuggestions();

    std::vector<TCodeEntry> allEntries_;
    std::vector<TCodeEntry> tabEntries_;
    std::vector<TCodeEntry> suggestEntries_;
    std::optional<TCodeEntry> chosenEntry_;
    TCodeEntry typedStock_;
    int sortDirection_[2] = {1, 1};
    bool quiet_ = false;  // selection changed by the program, not by the user
    int pricedRow_ = -1;  // row whose price was last asked for
    // One price request in flight: a newer choice replaces the one waiting behind it,
    // and only the latest choice's answer is shown.
    LatestRequest<int> price_{this};
    LatestRequest<std::vector<TCodeEntry>> directory_{this};
    bool directoryLoaded_ = false;
    std::optional<std::string> pendingPreselect_;  // asked for before the directory came

    QTabBar* tabs_ = nullptr;
    QTableWidget* grid_ = nullptr;
    PriceLabel* lblCurrent_ = nullptr;
    CompanyEdit* edCompany_ = nullptr;
    QListWidget* lbSuggest_ = nullptr;
    QToolButton* btnFind_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnInput_ = nullptr;
    QToolButton* btnKrx_ = nullptr;
};

}  // namespace tolvan
