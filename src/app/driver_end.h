// The driver's end: the one place where the process ends, with each reason's own steps, its exit
// code and its line for the person.
#pragma once

#include "core/driver_end.h"

namespace padlink {

class CPadlinkDlg;

// Makes `dialog` the one whose timer and sensor the end stops, and registers the end below.
void UseDriverEnd(CPadlinkDlg* dialog);
// Forgets `dialog` again when it is the one in use (its destructor).
void ForgetDriverEnd(const CPadlinkDlg* dialog);

// The exit code of a reason.
int EndExitCode(EndReason reason);

// Takes the steps of `reason` and ends the process with its code. The only caller of the
// platform's ExitProcess.
[[noreturn]] void FinishDriver(EndReason reason);

}  // namespace padlink
