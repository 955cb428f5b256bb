// Path rules: the platform's separator, folder settings, files beside the executable.
#pragma once
#include <QString>

namespace paths {
// A folder setting gets the platform's separator when it is non-empty and does not end in one;
// an empty setting stays empty (the current folder).
QString withSeparator(const QString& folder);
// The executable's file name without its extension: the model number ("584").
QString exeBaseName();
// The folder of the executable, without a trailing separator.
QString exeDir();
// exeDir() + separator + exeBaseName() + extension (extension with its dot, e.g. ".in4").
QString besideExe(const QString& extension);
// True when a normal file (not a folder) of that name exists; false for an empty name.
bool isNormalFile(const QString& path);

// Where the data files of other packages live on this system (sound font, voices, dictionary).
QString generalMidiSoundFont();
QStringList htsVoiceFolders();
QString openJTalkDictionary();
QString openJTalkExecutable();
}  // namespace paths
