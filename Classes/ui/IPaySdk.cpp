/*
 * Gives out the installed pay service, otherwise one built from the settings on first use and
 * owned here.
 */
#include "ui/IPaySdk.h"

#include <memory>

#include "ui/StandInPaySdk.h"

namespace {

IPaySdk* s_installed = nullptr;
std::unique_ptr<StandInPaySdk> s_standIn;

}  // namespace

IPaySdk* IPaySdk::defaultService()
{
    if (s_installed) {
        return s_installed;
    }
    // Built once and kept, so installing a service later does not free it.
    if (!s_standIn) {
        s_standIn.reset(StandInPaySdk::createFromSettings());
    }
    return s_standIn.get();
}

void IPaySdk::setDefaultService(IPaySdk* service)
{
    s_installed = service;
}
