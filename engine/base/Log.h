// The engine's one log path: printf-style lines to the standard output.
#pragma once

#include <cstdarg>

#include "base/Macros.h"

namespace reef {

// Longest line the log writes before its line break; longer output is cut.
constexpr int kMaxLogLength = 16381;

// Formats one line, appends a line break, writes it to stdout and flushes. Any thread may call it.
void log(const char* format, ...) REEF_FORMAT_PRINTF(1, 2);

// Same as log() with an argument list.
void logWithArgs(const char* format, va_list args) REEF_FORMAT_PRINTF(1, 0);

// Receives a copy of every line once installed (the debug console's forwarding hook); null by default.
using LogSink = void (*)(const char* line);
void setLogSink(LogSink sink);

}  // namespace reef
