// The wall clock, replaceable by tests.
#include "platform/Clock.h"

namespace clk {
namespace {
// Built on first use, so it is ready even for a call made during static initialisation.
std::function<QDateTime()>& source() {
  static std::function<QDateTime()> s;
  return s;
}
}  // namespace

QDateTime now() { return source() ? source()() : QDateTime::currentDateTime(); }
void setNow(std::function<QDateTime()> s) { source() = std::move(s); }
// Capital MM is the month; mm would give minutes.
QString todayMdy() { return now().date().toString(QStringLiteral("MM-dd-yyyy")); }
QString timeHms() { return now().time().toString(QStringLiteral("HH:mm:ss")); }
}  // namespace clk
