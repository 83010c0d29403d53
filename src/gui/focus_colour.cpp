/*
 * Recolours an edit's background as the focus comes and goes, through an event filter that changes
 * the Base colour in the widget's own palette.
 */
#include "gui/focus_colour.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

#include "gui/painting.h"

namespace tolvan {

namespace {

class FocusColourFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            auto* w = static_cast<QWidget*>(watched);
            QPalette p = w->palette();
            p.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? BgrColor(kFocusColour)
                                                                        : QColor(Qt::white));
            w->setPalette(p);
        }
        // The event goes on to the edit, which still needs it for its cursor and selection.
        return false;
    }
};

}  // namespace

void AddFocusColour(QWidget* edit) {
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, Qt::white);
    edit->setPalette(p);
    // The edit is the filter's parent, so both are deleted together.
    edit->installEventFilter(new FocusColourFilter(edit));
}

}  // namespace tolvan
