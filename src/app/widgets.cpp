/*
 * Loads pictures by name and creates tool buttons and check boxes that share one setup: an object
 * name, a caption, and keyboard focus by Tab but not by click.
 */
#include "app/widgets.h"

#include <QCheckBox>

#include "gui/resources.h"

namespace tolvan {

QPixmap Picture(const std::string& name) {
    QPixmap picture;
    LoadResourceItem(kPng, name, picture);
    return picture;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint, const QPixmap& glyph, Qt::ToolButtonStyle style) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    if (!hint.isEmpty()) b->setToolTip(hint);
    // A button without a picture ignores the requested style and shows its caption alone, with no
    // space kept for an icon.
    b->setToolButtonStyle(glyph.isNull() ? Qt::ToolButtonTextOnly : style);
    if (!glyph.isNull()) b->setIcon(QIcon(glyph));
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setFocusPolicy(Qt::TabFocus);
    return c;
}

}  // namespace tolvan
