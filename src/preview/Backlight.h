// The backlight states and panel pictures.
#pragma once
#include <QString>

// True when a normal file of that name exists; false for an empty name.
bool FileExist(const QString& path);
