// The user list as the kernel exposes it to screens.
#pragma once

#include "handle/IUserInfoControl.h"

class IUserManageSkin : public IUserInfoControl {
};
