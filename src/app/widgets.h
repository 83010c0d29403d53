// Small builders for the main window's controls.
#pragma once

#include <string>

#include <QPixmap>
#include <QToolButton>

class QCheckBox;
class QWidget;

namespace tolvan {

// A picture of the resource library; a missing item fails the window's creation.
QPixmap Picture(const std::string& name);

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint, const QPixmap& glyph,
                        Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon);
QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption);

// The toolbar row under the title band.
constexpr int kRowTop = 34;
constexpr int kRowHeight = 50;

}  // namespace tolvan
