/*
 * Reads the system's local time and finds the local midnight of a moment's calendar day.
 */
#include "core/app_clock.h"

namespace vildo {

QDateTime AppClock::now() const
{
    return QDateTime::currentDateTime();
}

QDateTime AppClock::startOfDay(const QDateTime& moment) const
{
    return moment.toLocalTime().date().startOfDay();
}

} // namespace vildo
