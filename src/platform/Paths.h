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
// The name on disk of path: path itself when it exists, else the existing file or folder whose name
// differs only by code page 932 counterparts (〜 for ～ and the like; see sjis::encode), else path.
// A path read back from the code page then finds the file that was chosen.
QString onDisk(const QString& path);
// A path in code page 932 bytes, as the dialogs and the settings hand it over, with its name on disk.
QString fromCp932(const QByteArray& path);
// True when a normal file (not a folder) of that name exists; false for an empty name.
bool isNormalFile(const QString& path);

// Where the data files of other packages live on this system (sound font, voices, dictionary).
QString generalMidiSoundFont();
QStringList htsVoiceFolders();
QString openJTalkDictionary();
QString openJTalkExecutable();
}  // namespace paths
