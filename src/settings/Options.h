// The few option values that the features beyond the board read (folders for now), so they need not
// reach into the options dialog's controls.
#pragma once
#include <QString>

namespace options {
// The fare data folder and the announcement folder as route setting uses them: with the platform's
// separator when not empty; empty means the current folder.
QString fareFolder();
QString tapeFolder();
}  // namespace options
