// The backlight states and panel pictures: the board's picture and label colour for OFF, ON1 and
// ON2, the panel-picture reactions of the options dialog, and the failure message they share.
#pragma once
#include <QImage>
#include <QString>

class Form1;

// True when a normal file of that name exists; false for an empty name.
bool FileExist(const QString& path);

namespace backlight {
// The picture in a BMP, GIF, JPEG or PNG file; raises RtException 53 (missing), 75 (no access),
// 57 (read failure) or 481 (not a picture this program can show).
QImage LoadPanelPicture(const QString& path);
// The text of the backlight's failure message for a failure number.
QString ErrorText(int number);
// Gives the board the picture and the ticket-number labels' colour of backlight state k (0 OFF,
// 1 ON1, 2 ON2); a picture that cannot be shown is reported and the labels still change.
void apply(Form1& board, int k);
}  // namespace backlight
