// The settings file's records and their byte layout (no windows here).
#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

struct DataDirInfo {
  QString FareDir, TapeDir;
};

struct PanelInfo {
  int16_t Check1 = 1;
  uint32_t Command5[3] = {0xFFFFFF, 0xC0FFC0, 0x80C0FF};
  int16_t Combo2 = 0;
  int16_t Check2 = 0;
  // In file order: Option3(0), (1), (7), (6), (3), (2), (4), (5).
  int16_t Option3_0 = -1, Option3_1 = 0, Option3_7 = -1, Option3_6 = 0, Option3_3 = -1, Option3_2 = 0, Option3_4 = -1,
          Option3_5 = 0;
  QString txtSelectPanel[3];
};

struct DegitInfo {
  uint32_t Command8[3] = {0x808080, 0x969696, 0x72D2F8};
  int16_t Check3_0 = 0, Combo4_0 = 0, Check3_4 = 0, Check3_1 = 0, Combo4_1 = 0, Check3_2 = 0, Combo4_2 = 0,
          Check3_3 = 0, Combo4_4 = 0, Combo4_3 = 0;
};

struct ChimeiInfo {
  uint32_t Command9[2] = {0x808080, 0x00FFFF};
  int16_t Combo3 = -1;
  int16_t Check4 = 0;
};

struct SoundInfo {
  QString txtSelectSound0, txtSelectSound1;
  int16_t Option2_0 = -1, Option2_1 = 0, Option6_0 = 0, Option6_1 = -1;
  QString txtSelectSound7;
  int16_t Combo1 = 0;
  QString txtSelectSound8, txtSelectSound9, txtSelectSound10;
  int16_t Option2_2 = -1, Option2_3 = 0, Option7_0 = -1, Option7_1 = 0;
  QString txtSelectSound3, txtSelectSound4, txtSelectSound5, txtSelectSound6;
};

struct SeirikenPrevInfo {
  int16_t chkUseSeiriPrev = 0;
  QString txtSeiriPlgDir;
  int16_t Option4_0 = -1, Option4_1 = 0, Option4_2 = 0;
  QString Label10;
};

struct CtrlDataInfo {
  int16_t HiddenFace = 0;
  int32_t HScroll1_0 = 1, HScroll1_1 = 0;
  int16_t Check2 = 0, Check4 = 0;
  int32_t Left = 0, Top = 0;
};

struct FormInfo {
  int32_t Left = 0, Top = 0;
};

struct DegitCellInfo {
  int16_t Shift = 0, ZeroMode = 0, FillZero = 0;
};

// The options dialog's six records, in file order: what the file keeps of the options.
struct OptionInfo {
  DataDirInfo DataDir;
  PanelInfo Panel;
  DegitInfo Degit;
  ChimeiInfo Chimei;
  SoundInfo Sound;
  SeirikenPrevInfo SeirikenPrev;
};

struct IniFile : OptionInfo {
  CtrlDataInfo CtrlData;
  FormInfo Form;
  std::array<uint32_t, 17> CustColors{};
  int16_t CellCount = 30;
  std::array<DegitCellInfo, 30> Cells{};
};

namespace ini {
// The file's bytes for these records.
QByteArray serialize(const IniFile& f);
// Reads the records from bytes. Returns 0 on success, else the failure number (62 when the
// bytes end early, also inside a text); out keeps what was read before the failure.
int parse(const QByteArray& bytes, IniFile& out);
// The largest file the records can make (every text at its 65535-byte limit): no reader needs more.
qint64 maxFileBytes();
}  // namespace ini
