// Moving and resizing a borderless window with the mouse through the desktop's own
// system move and resize (the outline and snapping are the window manager's).
#pragma once

#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QObject>
#include <QSize>

class QWidget;

namespace tolvan {

struct ManualResize;

class TResizeManager : public QObject {
    Q_OBJECT
public:
    explicit TResizeManager(QWidget* window, int frameWidth = 6);
    ~TResizeManager() override;
    void SetLimits(QSize minimum, QSize maximum);
    // Called before and after a change of bounds made through the manager.
    void SetHandlers(std::function<void()> before, std::function<void()> after);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FinishSystemResize();

    QWidget* window_;
    int frame_;
    std::function<void()> before_, after_;
    std::unique_ptr<ManualResize> manual_;
    bool systemResize_ = false;
    QElapsedTimer lastResize_;
};

}  // namespace tolvan
