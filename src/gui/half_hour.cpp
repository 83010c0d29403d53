/*
 * Splits a date-time number into its date and its half hour: 13:45 selects entry 13 * 2 + 1 = 27,
 * so the chooser has to start at midnight.
 */
#include "gui/half_hour.h"

#include <QComboBox>
#include <QDateEdit>

#include "base/datetime.h"

namespace tolvan {

int HalfHourIndex(double dateTime) {
    const DateParts p = DecodeDateTime(dateTime);
    return p.hour * 2 + (p.minute >= 30 ? 1 : 0);
}

void SetDateAndHalfHour(QDateEdit* picker, QComboBox* chooser, double dateTime) {
    const DateParts p = DecodeDateTime(dateTime);
    picker->setDate(QDate(p.year, p.month, p.day));
    chooser->setCurrentIndex(HalfHourIndex(dateTime));
}

}  // namespace tolvan
