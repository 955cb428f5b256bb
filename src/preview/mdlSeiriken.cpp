// PLACEHOLDER: the ticket preview and its plug-ins replace these bodies.
#include "preview/mdlSeiriken.h"

#include "operation/frmCtl.h"
#include "settings/frmOption.h"

namespace mdlSeiriken {
QStringList CapabilityLines(const PlgInfo&) { return {}; }
}  // namespace mdlSeiriken

bool frmOption::SetPlgin(const QString&) { return false; }
void frmOption::chkUseSeiriPrev_Click() {}
void frmOption::Command1_Click() {}
void frmOption::Command11_Click() {}
void frmOption::Command7_Click() {}
void frmCtl::Check4_Click() {}
void frmCtl::MnuHideCopy_Click() {}
