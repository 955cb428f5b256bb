// The companion library's thirteen operations. Texts cross as code page 932 bytes; "owner" is the
// calling window. The library is our own shared library (companion/); nothing else is called.
#pragma once
#include <QByteArray>
#include <QtGlobal>

class QWidget;
class QPaintDevice;
class QPlainTextEdit;
class QComboBox;

#if defined(TZP4RES_BUILD)
#define TZP4RES_API Q_DECL_EXPORT
#else
#define TZP4RES_API Q_DECL_IMPORT
#endif

// The date record of the date dialog.
struct SYSTEMTIME {
  qint16 wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};

// What a ticket plug-in can do; filled by TZ4_GetPlgInfo.
struct PlgInfo {
  qint32 Reserved = 0, Width = 0, Height = 0, DatePrint = 0, TimePrint = 0, RouteNoPrint = 0, StopNamePrint = 0,
         BarcodePrint = 0, BarcodeCount = 0, MaxRoute = 0, BarcodeMode = 0, StopFrom = 0, StopTo = 0, CorpSwitch = 0;
};

// Per-cell digit settings: zero mode, shift and fill count may change in place; 1 when confirmed.
TZP4RES_API qint32 Call_dlg100(QWidget* owner, qint16 keta, qint16* zeroMode, qint16* shift, qint16* fillZero);
// The modal version box showing text.
TZP4RES_API void Call_dlg110(QWidget* owner, qint32 kind, const QByteArray& text);
// The date dialog: non-zero when a date was chosen (year, month, day are then set).
TZP4RES_API qint32 Call_dlg111(QWidget* owner, SYSTEMTIME* date);
// The colour dialog, seeded with and updating the 16 custom colours; non-zero when chosen.
TZP4RES_API qint32 Tz3ChooseColor(QWidget* owner, quint32* color, quint32* custColors16);
// A file dialog: filter is description/pattern pairs, each ended by NUL, the list by one more NUL.
// Empty when cancelled.
TZP4RES_API QByteArray Tz3FileDlg(QWidget* owner, qint32 flags, const QByteArray& filter, const QByteArray& initial,
                                  const QByteArray& title);
// A folder dialog; empty when cancelled.
TZP4RES_API QByteArray Tz3FolderDlg(QWidget* owner, const QByteArray& prompt);
// The name of the running system.
TZP4RES_API QByteArray GetOsInfo();
// Length in bytes of a code page 932 text.
TZP4RES_API qint32 LenB_ASCII(const QByteArray& text);
// count bytes of text from byte first (1-based); shorter or empty past the end.
TZP4RES_API QByteArray MidB_ASCII(const QByteArray& text, qint32 first, qint32 count);
// Non-zero when path is a usable ticket plug-in; fills info.
TZP4RES_API qint32 TZ4_GetPlgInfo(const QByteArray& path, PlgInfo* info);
// Puts the plug-in's notes into box.
TZP4RES_API void TZ4_SetPlgComment(const QByteArray& path, QPlainTextEdit* box);
// Adds the plug-in's company entries to list.
TZP4RES_API void TZ4_SetCorpAddList(const QByteArray& path, QComboBox* list);
// Draws the numbered ticket onto dc.
TZP4RES_API void TZ4_DrawSeiriken(const QByteArray& path, QPaintDevice* dc, const QByteArray& stopName,
                                  const QByteArray& date, const QByteArray& time, qint32 routeNo, qint16 seiriNum,
                                  qint16 stopPos, qint32 corpIndex);
