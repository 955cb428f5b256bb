// Window shapes, dragging a borderless window, opening a folder in the desktop's file browser.
#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

namespace win {
// Gives w a rounded-rectangle shape from (0,0) to (right,bottom) with corner ellipses ew x eh.
void setRoundRectRegion(QWidget* w, int left, int top, int right, int bottom, int ew, int eh);
// Hands the window to the window system to move it with the mouse (the title-bar drag).
void startSystemMove(QWidget* w);
// How many moves were handed over so far (tests tell a drag from none with it).
int systemMoveRequests();
// Opens an existing local folder in the desktop's file browser; false for anything else. The text
// is only ever a local path, never a URL or a command.
bool openFolder(const QString& localPath);
// Where a window of frame rect r goes so it can be seen: r itself when it touches one of the
// screens, else r moved onto the nearest screen (its top-left corner when r is larger than it).
QPoint placeOnScreens(const QRect& r, const QList<QRect>& screens);
// Moves w to pos, or onto the nearest screen when w would lie outside every screen there (a second
// monitor that is gone, a damaged setting).
void moveOntoScreen(QWidget* w, QPoint pos);
// Where a window of size `size` goes beside `anchor` (both frame rects) within `screen`, covering
// none of it: left of it, else above, right, below (each aligned with the anchor's near edge); when
// none fits whole, the place that covers least of the anchor, kept on the screen.
QPoint besideRect(const QSize& size, const QRect& anchor, const QRect& screen);
// Moves w (not yet shown, or shown) beside anchor on anchor's screen, as besideRect says. Nothing
// happens without an anchor.
void placeBeside(QWidget* w, const QWidget* anchor);
// Where a window of size `size` goes within `screen` so it covers none of `keepClear` (frame rects,
// the one that matters most first): beside one of them (the last first, as besideRect orders the
// sides), else anywhere clear on the screen. When no place is clear, the place that covers least of
// the first, then of the next, and so on: a window may rather cover the second than the first.
QPoint clearOf(const QSize& size, const QList<QRect>& keepClear, const QRect& screen);
// Moves w (not yet shown, or shown) onto `on`'s screen where it covers none of keepClear, as clearOf
// says (null and hidden windows are left out). Nothing happens without `on`.
void placeClearOf(QWidget* w, const QList<const QWidget*>& keepClear, const QWidget* on);
// Whether w's frame covers any part of one of these windows (null and hidden ones are left out).
bool covers(const QWidget* w, const QList<const QWidget*>& others);
// Installs the real, widget-based message box behind MsgBox().
void installWidgetMsgBox();
}  // namespace win
