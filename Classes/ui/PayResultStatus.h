// The outcome of the last wallet payment, polled by the wallet pay screen every frame: 0 no outcome
// pending, 1 success, 2 processing, 3 failure or cancelled. Also whether a screen awaits an outcome,
// so that a payment return arriving at any other time is ignored. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kPayResultNone = 0;
constexpr int32_t kPayResultSuccess = 1;
constexpr int32_t kPayResultProcessing = 2;
constexpr int32_t kPayResultFailed = 3;

extern int32_t PayResultStatus;

void setPayResultStatus(int32_t status);
int32_t getPayResultStatus();
void resetPayResultStatus();

// Set by the pay screen while it waits for the outcome of a payment it started.
void setPayResultAwaited(bool awaited);
bool isPayResultAwaited();
