// A test process's settings, data and cache folders in a temporary home of their own, never the
// user's: a test environment that the folder's tests.cmake adds with TemporaryHome.cpp.
#pragma once

namespace reef {
namespace test {

// Set in a child process that must use the home its parent made instead of making its own.
constexpr const char* kKeepHomeVariable = "REEF_TEST_KEEP_HOME";

}  // namespace test
}  // namespace reef
