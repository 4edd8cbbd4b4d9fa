/*
 * Passes each line to the installed sink, or to stderr without one. The mutex is held while the
 * sink runs, so a sink must not call back into either function.
 */
#include "translate/client/ServiceLog.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace translate {

namespace {

std::mutex logMutex;
ServiceLogSink logSink;

}  // namespace

void serviceLog(std::string_view line) {
    std::lock_guard lock(logMutex);
    if (logSink) {
        logSink(line);
        return;
    }
    std::string text(line);
    text += '\n';
    std::fputs(text.c_str(), stderr);
}

// Hands back the previous sink, so a caller can restore it.
ServiceLogSink setServiceLogSink(ServiceLogSink sink) {
    std::lock_guard lock(logMutex);
    std::swap(logSink, sink);
    return sink;
}

}  // namespace translate
