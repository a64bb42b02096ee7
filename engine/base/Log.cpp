/*
 * Formats each line on the caller's stack, writes it with a line break to stdout, then passes the
 * same text to the installed sink, if any.
 */
#include "base/Log.h"

#include <atomic>
#include <cstdio>

namespace reef {

namespace {
std::atomic<LogSink> s_sink{nullptr};
}

void setLogSink(LogSink sink)
{
    s_sink.store(sink);
}

void logWithArgs(const char* format, va_list args)
{
    // Formatting happens on the caller's stack so that any thread may log.
    char line[kMaxLogLength + 2];
    int n = vsnprintf(line, kMaxLogLength + 1, format, args);
    if (n < 0) {
        n = 0;
    }
    // vsnprintf returns the untruncated length, so a 20000-character message is cut to
    // kMaxLogLength; the two spare bytes hold the break and the terminator.
    if (n > kMaxLogLength) {
        n = kMaxLogLength;
    }
    line[n] = '\n';
    line[n + 1] = '\0';
    fwrite(line, 1, static_cast<size_t>(n) + 1, stdout);
    fflush(stdout);
    if (LogSink sink = s_sink.load()) {
        sink(line);
    }
}

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logWithArgs(format, args);
    va_end(args);
}

}  // namespace reef
