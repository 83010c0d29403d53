// The small progress dialog of the diary manager's scan and search.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace tolvan {

// "IMAGE_PROGRESS" as its background (the dialog takes its size), a bold centred label
// and a bar from 0 to 100. Dragging moves it; a click closes it.
class TFrmProgress : public QWidget {
    Q_OBJECT
public:
    explicit TFrmProgress(QWidget* owner);
    // With total <= 0 the label is the text, else "text(n/total)" with the bar at
    // n * 100 / total, rounded.
    void SetProgress(const QString& text, int n, int total);
    QString Text() const;
    int Position() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPixmap background_;
    QLabel* LblText = nullptr;
    QProgressBar* PbProgress = nullptr;
    QPoint pressAt_;
    QPoint offset_;
    bool pressed_ = false;
    bool dragged_ = false;
};

// Shows the dialog, created and centred on `owner` on first use.
void ShowProgress(QWidget* owner, const QString& text, int n, int total);
// Closes it, if open (the busy state's switch-off).
void CloseProgress();
// The open dialog, or null.
TFrmProgress* ProgressDialog();

}  // namespace tolvan
