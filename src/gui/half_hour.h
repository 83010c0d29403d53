// A date picker with a chooser of the 48 half hours of a day.
#pragma once

class QComboBox;
class QDateEdit;

namespace tolvan {

// Index of the half hour a time of day falls in: 2 x hour, plus 1 from minute 30 on.
int HalfHourIndex(double dateTime);
// The picker takes the date; the chooser takes the half hour.
void SetDateAndHalfHour(QDateEdit* picker, QComboBox* chooser, double dateTime);

}  // namespace tolvan
