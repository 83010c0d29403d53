// Edit fields show a light background while they have the focus.
#pragma once

#include <QObject>

class QWidget;

namespace tolvan {

inline constexpr int kFocusColour = 9436895;

// The edit gets colour 9436895 on focus and white when it loses it.
void AddFocusColour(QWidget* edit);

}  // namespace tolvan
