// "다이어리 관리": the list of diary days with their search, one day's text to read,
// change or delete, and the paced scan that rebuilds a missing index.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QString>

#include "diary/diary_store.h"
#include "gui/borderless.h"
#include "quotes/ui/countthread.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace tolvan {

class BusyState;

// Runs the manager modally, centred on `owner`; the chosen day (confirm or a double click
// on a row) or none (close button, Escape, no days at all).
std::optional<double> OpenDiaryManager(QWidget* owner, const QString& searchText, BusyState& busy);

class TFrmMgrDiary : public BorderlessWindow {
    Q_OBJECT
public:
    // Loads the days at once: the index and the search, or the paced scan of the files.
    TFrmMgrDiary(QWidget* owner, const QString& searchText, BusyState& busy);
    ~TFrmMgrDiary() override;

    std::optional<double> Result() const { return result_; }
    // A scan or a search is running.
    bool Working() const { return worker_ != nullptr || finishing_; }
    const std::vector<DiaryDay>& Days() const { return days_; }
    // The shown rows' days (indices into Days()).
    const std::vector<std::size_t>& Shown() const { return shown_; }
    int SelectedRow() const { return selected_; }

    // Handlers of the form.
    void BtnSearchClick();
    void BtnDelClick();
    void BtnSaveClick();
    void BtnOkClick();
    void CheckAllClick();
    void HygDiaryClick(int row, int col);
    void HygDiaryDoubleClick(int row);
    // The text field's menu, each entry enabled only where it applies.
    QMenu* CreateTextMenu();

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormCreate();
    void StartScan();
    void ScanStep(int n);
    void ScanDone(bool onWorker);
    void ScanFinished(std::pair<DiaryWrite, std::vector<DiaryDay>> result);
    void RunSearch();
    void Refresh();
    void FillRow(int row);
    void ShowDay(int row);
    void StopWorker();
    void SetWorking(bool on);
    void Warn(const QString& text);
    void TellWrite(const DiaryWrite& w, const QString& failed);

    BusyState& busy_;
    std::vector<DiaryDay> days_;
    std::vector<std::size_t> shown_;
    std::vector<std::string> words_;
    std::vector<std::size_t> found_;  // the matches of the running search
    int selected_ = -1;
    std::optional<double> result_;
    std::unique_ptr<DiaryIndexRebuild> rebuild_;
    QPointer<TCountThread> worker_;
    bool finishing_ = false;  // the scan's index is being written

    QLineEdit* EdText = nullptr;
    QPushButton* BtnSearch = nullptr;
    QTableWidget* HygDiary = nullptr;
    QCheckBox* CheckAll = nullptr;
    QPushButton* BtnDel = nullptr;
    QTextEdit* MmDiary = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnOk = nullptr;
};

}  // namespace tolvan
