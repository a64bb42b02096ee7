// Test helper: the client kernel as a test finds it, set back to no link, no room and no users, and
// running its poll and delayed steps on the test's scheduler.
#pragma once

#include "base/Scheduler.h"
#include "handle/ClientKernel.h"
#include "handle/HostResolver.h"

namespace handle_test {

inline CClientKernel* resetKernel(reef::Scheduler& scheduler)
{
    CClientKernel* kernel = CClientKernel::getInstance();
    CClientKernel::SetScheduler(&scheduler);
    kernel->Close();
    kernel->SetInRoom(false);
    kernel->GetUserManage()->ResetUsers(false);
    kernel->GetUserManage()->SetSelfUserID(0);
    return kernel;
}

// Ends the link, takes the kernel off the test's scheduler and puts the real host look-up back.
inline void releaseKernel()
{
    CClientKernel* kernel = CClientKernel::getInstance();
    kernel->EndLink();
    kernel->SetInRoom(false);
    CClientKernel::SetScheduler(nullptr);
    reef::HostResolver::setLookup(nullptr);
}

}  // namespace handle_test
