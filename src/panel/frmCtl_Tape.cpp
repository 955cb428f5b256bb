// The announcement desk's buttons on the control panel.
#include "operation/Trip.h"
#include "panel/frmCtl.h"
#include "sound/mdlM_Tape.h"

void frmCtl::cmdTapeNext_Click() { operation::trip().deskNext(); }
void frmCtl::cmdTapeBack_Click() { operation::trip().deskBack(); }
void frmCtl::cmdTapeStop_Click() { operation::trip().deskStop(); }
void frmCtl::cmdTapeSet_Click() { mdlM_Tape::TapeSet(this); }
