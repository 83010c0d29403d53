// The one way windows ask and tell the user in message boxes, and the one way tests
// answer them: with a script installed, no box is shown; each box is recorded and takes
// the next scripted answer.
#pragma once

#include <deque>

#include <QPointer>
#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

namespace tolvan {

enum class BoxKind { Warning, Information, Question };
enum class BoxAnswer { Ok, Yes, No, Cancel };

// A modal box with a warning icon and OK.
void WarnBox(QWidget* owner, const QString& text,
             const QString& caption = QStringLiteral("Tolvan"));
// The same with an information icon.
void InfoBox(QWidget* owner, const QString& text,
             const QString& caption = QStringLiteral("Tolvan"));
// Yes, No and Cancel with an information icon; only Yes goes ahead.
BoxAnswer AskBox(QWidget* owner, const QString& text,
                 const QString& caption = QStringLiteral("Tolvan"));
// The program's own notice window (modal, in the popup's look).
void NoticeBox(QWidget* owner, const QString& text);
// A warning box that does not wait for the user: at most one per `box` is open, and a
// warning while it is open only takes its text. It stands above the program's popups.
// A script records each box raised (not the updates); the box is still shown, so a test
// can see it open and close it.
void WarnBoxModeless(QPointer<QMessageBox>& box, QWidget* owner, const QString& text,
                     const QString& caption = QStringLiteral("Tolvan"));

// Boxes stand above the always-on-top alert popups: a marked window is kept on top and
// raised again over every popup that comes later (the notice and every box here are).
void KeepAbovePopups(QWidget* box);
void RaiseBoxesAbovePopups();

// Test seam. While a script exists, boxes are recorded instead of shown.
struct BoxRecord {
    BoxKind kind;
    QString caption;
    QString text;
    bool notice = false;
};
class BoxScript {
public:
    BoxScript();
    ~BoxScript();
    BoxScript(const BoxScript&) = delete;
    BoxScript& operator=(const BoxScript&) = delete;

    // Answers of the coming questions, in turn; with none left a question is cancelled.
    void Answer(BoxAnswer answer) { answers_.push_back(answer); }
    const QList<BoxRecord>& Shown() const { return shown_; }
    QStringList Texts() const;  // the texts of every box and notice, in order
    void Clear() { shown_.clear(); }

    static BoxScript* Current();
    BoxAnswer Take(const BoxRecord& record);

private:
    std::deque<BoxAnswer> answers_;
    QList<BoxRecord> shown_;
    BoxScript* previous_ = nullptr;
};

}  // namespace tolvan
