// The wall clock the program reads for dates and times; tests set it.
#pragma once
#include <QDateTime>
#include <functional>

namespace clk {
QDateTime now();
// Tests only: replaces the clock (an empty function restores the system clock).
void setNow(std::function<QDateTime()> source);
// "mm-dd-yyyy", the date text of a ticket and of the route setting.
QString todayMdy();
// "hh:mm:ss", 24-hour.
QString timeHms();
}  // namespace clk
