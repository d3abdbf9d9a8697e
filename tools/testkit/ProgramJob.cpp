// The job that holds every program a test starts.
#include "tools/testkit/ProgramJob.h"

namespace program_job {
namespace {

// Made at the first program's start and never closed: the system closes the last handle when
// the test process ends, and the job's kill-on-close then ends what is left (checked under
// Wine, for a normal exit and for the process being killed from outside alike).
HANDLE Job() {
  static const HANDLE job = [] {
    HANDLE made = CreateJobObjectA(nullptr, nullptr);
    if (made == nullptr) return made;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
      CloseHandle(made);
      return HANDLE{nullptr};
    }
    return made;
  }();
  return job;
}

}  // namespace

bool Adopt(HANDLE process) {
  const HANDLE job = Job();
  return job != nullptr && AssignProcessToJobObject(job, process) != FALSE;
}

void EndAll(UINT exitCode) {
  if (const HANDLE job = Job()) TerminateJobObject(job, exitCode);
}

}  // namespace program_job
