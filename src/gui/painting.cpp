/*
 * Turns the program's integer colours into Qt colours and paints the pictures behind its windows.
 * Both title painters choose an icon and a caption position, then hand over to one band painter
 * that does the drawing. Captions and hints share one stored font size, which is read at the
 * moment of painting or installing, so set it first: finished pictures and an installed hint style
 * keep the old size.
 */
#include "gui/painting.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QToolTip>

#include "gui/resources.h"

namespace tolvan {

namespace {

int hintFontSize = 12;

const QStringList& Families() {
    static const QStringList families = {QStringLiteral("맑은 고딕"),
                                         QStringLiteral("Noto Sans CJK KR"),
                                         QStringLiteral("NanumGothic")};
    return families;
}

int Channel(int colour, int shift) {
    return (colour >> shift) & 0xFF;
}

void DrawCaption(QPainter& p, const QString& caption, int x, int y, const QColor& colour) {
    p.setPen(colour);
    // The rectangle is far wider than needed, so only the picture's edge cuts a long caption; y is
    // the top of the text, not its baseline.
    p.drawText(QRect(x, y, 4000, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
}

void PaintBand(QPixmap& picture, const QPixmap& icon, const QString& caption, int shadowColor,
               int titleColor, int bodyColor, int width, int height, int captionX, int captionY) {
    if (width <= 0 || height <= 0) {
        picture = QPixmap();
        return;
    }
    // At the screens' ratio, so the band and its icon stay sharp where windows are scaled.
    const qreal ratio = PictureRatio();
    // At ratio 1.5 a 200 x 100 band gets 300 x 150 real pixels; once the ratio is set, all drawing
    // below stays in logical units.
    picture = QPixmap(QSize(width, height) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(BgrColor(titleColor));
    QPainter p(&picture);
    if (!icon.isNull()) p.drawPixmap(9, 7, icon);
    // Bold drawn from the regular face, which every window's text loads anyway: opening
    // the CJK family's bold face only for the caption costs the start a few milliseconds.
    QFont font = ProgramFont(HintFontSize(), true);
    font.setStyleName(QStringLiteral("Regular"));
    p.setFont(font);
    // Negative means no shadow, while 0 is a valid black one. It goes first so that the white text
    // covers it.
    if (shadowColor >= 0)
        DrawCaption(p, caption, captionX + 1, captionY + 1, BgrColor(shadowColor));
    DrawCaption(p, caption, captionX, captionY, Qt::white);
    // Leaves the title colour visible as a 30-pixel band on top and a 2-pixel edge elsewhere: for
    // 200 x 100 the body is 196 x 68.
    p.fillRect(QRect(2, 30, width - 4, height - 32), BgrColor(bodyColor));
}

}  // namespace

QColor BgrColor(int bgr) {
    // Red sits in the lowest byte: 11534424 is 0xB00058, giving red 88, green 0, blue 176.
    return QColor(Channel(bgr, 0), Channel(bgr, 8), Channel(bgr, 16));
}

QFont ProgramFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies(Families());
    font.setPixelSize(pixelSize > 0 ? pixelSize : 12);
    font.setBold(bold);
    return font;
}

QString ProgramFontFamilies() {
    QStringList quoted;
    // Quoted because family names contain spaces.
    for (const QString& f : Families()) quoted << QLatin1Char('"') + f + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

void SetHintFontSize(int pixelSize) {
    if (pixelSize > 0) hintFontSize = pixelSize;
}

int HintFontSize() {
    return hintFontSize;
}

void PaintTitleBar(QPixmap& picture, const QString& caption, int width, int height, int titleColor,
                   int bodyColor) {
    QPixmap icon = ResourceIcon("IMAGE_MERVOK").pixmap(16, 16);
    PaintBand(picture, icon, caption, -1, titleColor, bodyColor, width, height, 32, 8);
}

void PaintTitleBand(const std::string& iconName, QPixmap& picture, const QString& caption,
                    int shadowColor, int titleColor, int bodyColor, int height, int width) {
    QPixmap icon = ResourcePixmap(iconName);
    // Compared in logical units: at ratio 2 such an icon has 64 real pixels and shrinks to 32,
    // which still counts as 16 once the ratio is set.
    if (LogicalSize(icon).width() == 32) {
        const qreal ratio = icon.devicePixelRatio();
        icon = icon.scaled(QSize(16, 16) * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        icon.setDevicePixelRatio(ratio);
    }
    // Width and height swap places here: this function takes height first, PaintBand width first.
    PaintBand(picture, icon, caption, shadowColor, titleColor, bodyColor, width, height, 29, 8);
}

void PaintFramedBackground(QPixmap& picture, int width, int height, int frameColor, int fillColor) {
    if (width <= 0 || height <= 0) {
        picture = QPixmap();
        return;
    }
    // Sized without the screen ratio, unlike the title bands, so one unit is one pixel.
    picture = QPixmap(width, height);
    picture.fill(BgrColor(frameColor));
    QPainter p(&picture);
    p.fillRect(QRect(2, 2, width - 4, height - 4), BgrColor(fillColor));
}

void InstallHintWindowStyle() {
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, BgrColor(16769020));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(palette);
    QToolTip::setFont(ProgramFont(HintFontSize()));
}

}  // namespace tolvan
