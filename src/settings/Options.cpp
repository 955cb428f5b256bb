// The option values the features beyond the board read.
#include "settings/Options.h"

#include "forms.h"
#include "platform/Paths.h"
#include "settings/frmOption.h"

namespace options {
QString fareFolder() { return paths::withSeparator(Forms::frmOption().Text2[0]->text()); }
QString tapeFolder() { return paths::withSeparator(Forms::frmOption().Text2[1]->text()); }
}  // namespace options
