// The announcement desk's buttons on the control panel.
#include "panel/frmCtl.h"
#include "sound/mdlM_Tape.h"

void frmCtl::cmdTapeNext_Click() {
  mdlM_Tape::TapeNext();
  if (mdlM_Tape::GetTapeStep(mdlM_Tape::GetTapePos()) == 1) Command2_Click(1);
}

void frmCtl::cmdTapeBack_Click() {
  mdlM_Tape::TapeBack();
  if (mdlM_Tape::GetTapeStep(mdlM_Tape::GetTapePos()) == 1) Command2_Click(0);
}

void frmCtl::cmdTapeStop_Click() { mdlM_Tape::TapeStop(); }
void frmCtl::cmdTapeSet_Click() { mdlM_Tape::TapeSet(); }
