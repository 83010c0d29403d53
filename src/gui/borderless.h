// Base of the program's borderless windows: painted title band, own window buttons,
// dragged by the background, Enter/Escape through the program-wide key handling.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QToolButton>

#include "gui/window_drag.h"

namespace tolvan {

class TResizeManager;

// A flat button with a normal and a pointer-over picture ("IMAGE_CLOSE"/"IMAGE_CLOSE_ON").
class ImageButton : public QToolButton {
    Q_OBJECT
public:
    ImageButton(const std::string& normal, const std::string& over, QWidget* parent);
    void SetPictures(const std::string& normal, const std::string& over);

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QPixmap normal_, over_;
};

struct TitleStyle {
    QString caption;
    std::string iconName;  // PNG name; empty = the program icon (PaintTitleBar)
    int titleColor = 11534424;
    int bodyColor = 15921906;
    int shadowColor = -1;  // -1: PaintTitleBar form, else PaintTitleBand
    bool minimizeButton = false;
    bool maximizeButton = false;
    bool closeButton = true;
};

class BorderlessWindow : public QDialog {
    Q_OBJECT
public:
    BorderlessWindow(QWidget* parent, const TitleStyle& style);

    void SetCaption(const QString& caption);
    void SetTitleStyle(const TitleStyle& style);
    const TitleStyle& Style() const { return style_; }
    // Lets the window be resized from its frame (TResizeManager).
    void SetResizable(bool on, QSize minimum = {}, QSize maximum = {});
    // Takes the program-wide key handling while open: Enter -> OnEnter, Escape -> OnEscape.
    void SetTakesKeys(bool on) { takesKeys_ = on; }
    // Only keys typed into this window; the others go on to the handling below it.
    void SetKeysOnlyWhileFocused(bool on) { keysOnlyWhileFocused_ = on; }
    // Double click in the top 30 pixels toggles maximised size.
    void SetDoubleClickMaximizes(bool on) { doubleClickMaximizes_ = on; }

    // Modal to its owner's window unless the caller chose a modality: the web windows
    // opened meanwhile are windows of their own and stay usable. Without an owner it
    // blocks every window, as there is nothing else to be modal to.
    int exec() override;

    ImageButton* CloseButton() const { return close_; }
    ImageButton* MinimizeButton() const { return minimize_; }
    ImageButton* MaximizeButton() const { return maximize_; }

protected:
    virtual void OnEnter() { accept(); }
    virtual void OnEscape() { reject(); }
    virtual void OnCloseButton() { reject(); }
    // Enter -> OnEnter, Escape -> OnEscape; true when the key was one of them.
    bool HandleEnterEscape(const QKeyEvent* key);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void RepaintTitle();
    void PlaceTitleButtons();
    void ToggleMaximized();

private:
    TitleStyle style_;
    QPixmap band_;
    ImageButton* close_ = nullptr;
    ImageButton* minimize_ = nullptr;
    ImageButton* maximize_ = nullptr;
    TResizeManager* resizer_ = nullptr;
    bool takesKeys_ = true;
    bool keysOnlyWhileFocused_ = false;
    bool doubleClickMaximizes_ = false;
    WindowDragger dragger_;
};

}  // namespace tolvan
