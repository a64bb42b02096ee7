/*
 * The pay-result status and the awaited flag are plain globals; each setter stores and each getter
 * reads, with no range check.
 */
#include "ui/PayResultStatus.h"

int32_t PayResultStatus = kPayResultNone;

namespace {
bool s_awaited = false;
}

void setPayResultStatus(int32_t status) { PayResultStatus = status; }

int32_t getPayResultStatus() { return PayResultStatus; }

void resetPayResultStatus() { PayResultStatus = kPayResultNone; }

void setPayResultAwaited(bool awaited) { s_awaited = awaited; }

bool isPayResultAwaited() { return s_awaited; }
