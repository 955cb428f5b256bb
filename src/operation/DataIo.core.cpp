// PLACEHOLDER: the fare data file reader replaces these bodies.
#include "operation/DataIo.h"

namespace DataIo {
std::array<FareRow, kRows + 1> FareData;
QString RouteText;
int16_t Section = 0, CurStop = 0, StopCount = 0;
void ClearFareData() { FareData = {}; }
void SetFareData(int, int, const QVariant&) {}
bool LoadFareFile(const QString&, int16_t) { return false; }
ReadResult ReadFareFile(const QString&, int16_t) { return {}; }
ReadResult ParseFareBytes(const QByteArray&, int16_t) { return {}; }
}  // namespace DataIo
