// The job that holds every program a test starts: when the test process ends, however it
// ends (its last line, the hang watchdog, or the runner killing it), they end with it.
#pragma once

#include <windows.h>

namespace program_job {

// Puts a process (created suspended, before it can start others) into the job; programs it
// starts later belong to the job too. False when the job cannot take it.
bool Adopt(HANDLE process);

// Ends every program in the job now.
void EndAll(UINT exitCode);

}  // namespace program_job
