// The window owner: each of the three windows is created the first time it is asked for, its load
// reaction runs then, and it lives until the process ends.
#pragma once

class Form1;
class frmCtl;
class frmOption;

namespace Forms {
::Form1& Form1();
::frmCtl& frmCtl();
::frmOption& frmOption();
bool frmCtlExists();
// The program's start: the board's load, with GStreamer warming up on a worker thread meanwhile.
void StartUp();
bool frmOptionExists();
// Brings the board and the panel to the front (a second program started on the same settings asks it).
void raiseWindows();
// Tests only: destroys the windows so the next request creates them anew.
void destroyAll();
}  // namespace Forms
