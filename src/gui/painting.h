// The common look: colours as the program writes them, title bands, fonts.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include "base/colour.h"

namespace tolvan {

// Colours are written as the original did: 0x00BBGGRR (e.g. 15921906, 11534424).
QColor BgrColor(int bgr);

// "맑은 고딕", then "Noto Sans CJK KR", "NanumGothic".
QFont ProgramFont(int pixelSize, bool bold = false);
QString ProgramFontFamilies();  // for style sheets

// Font size of hints and title captions: the main window's label font size, set once.
void SetHintFontSize(int pixelSize);
int HintFontSize();

// Title band: picture of width x height in the title colour, "IMAGE_MERVOK" at (9, 7),
// caption white bold at (32, 8), body rectangle (2, 30, w-4, h-32) in the body colour.
void PaintTitleBar(QPixmap& picture, const QString& caption, int width, int height, int titleColor,
                   int bodyColor);
// As PaintTitleBar with the PNG `iconName` (scaled to 16 when 32 wide) and the caption
// drawn twice: shadow colour at (30, 9), white at (29, 8).
void PaintTitleBand(const std::string& iconName, QPixmap& picture, const QString& caption,
                    int shadowColor, int titleColor, int bodyColor, int height, int width);
void PaintFramedBackground(QPixmap& picture, int width, int height, int frameColor, int fillColor);

// The program's hint window (TMyHintWindow): background 16769020, the program font at
// the hint font size; applied to the whole application.
void InstallHintWindowStyle();

}  // namespace tolvan
