// The diary field under the calendar: the search field EdDiary with "찾기", the day's
// text MmDiary and "저장". A day whose save failed keeps its text and is saved again
// with the next save and at exit.
#pragma once

#include <string>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;

namespace tolvan {

class DiaryField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTextLength = 300;

    // Today's text is loaded at once.
    explicit DiaryField(QWidget* parent);

    // The day's text into MmDiary: the text of a save still waiting for that day, else
    // the day file's (what could be read of it, said when not all).
    void LoadDate(double date);
    double Date() const { return date_; }
    // "저장": the text for the shown date, after the saves still waiting.
    void Save();
    // Exit: the saves that failed are tried once more, without a box of its own; false
    // when one still fails.
    bool SaveAtExit();
    // Days whose save failed and waits for the next one.
    std::vector<double> UnsavedDates() const;

    QWidget* DiaryText() const;    // MmDiary: Enter there keeps the focus and breaks the line
    QWidget* SearchField() const;  // EdDiary: Enter there searches when it is not empty

signals:
    void saved(double date);                       // the calendar redraws its diary marks
    void searchRequested(const QString& trimmed);  // "찾기", Enter in EdDiary when not empty

private:
    struct Unsaved {
        double date = 0;
        std::vector<std::string> lines;  // CP949
    };
    // Saves every waiting day; the days still failing stay and are returned
    // ("yyyy.mm.dd"). Copies kept of unreadable files are said.
    QStringList SaveWaiting();
    std::vector<std::string> TextLines() const;
    void SetText(const QString& text);
    void LimitTyping(int position, int added);

    double date_ = 0;
    std::vector<Unsaved> unsaved_;
    bool loading_ = false;
    QPointer<QMessageBox> readBox_;

    QLineEdit* EdDiary = nullptr;
    QPushButton* BtnFind = nullptr;
    QPlainTextEdit* MmDiary = nullptr;
    QPushButton* BtnSave = nullptr;
};

}  // namespace tolvan
