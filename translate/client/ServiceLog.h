// The one-line diagnostics of the service client ("Lookup:%@", "SetTranStyle:%@", ...).
//
// Lines go to standard error unless a program installs its own sink. No line ever carries the
// account value.
#pragma once

#include <functional>
#include <string_view>

namespace translate {

using ServiceLogSink = std::function<void(std::string_view line)>;

void serviceLog(std::string_view line);
// Installs a sink (an empty function restores standard error); returns the previous one.
ServiceLogSink setServiceLogSink(ServiceLogSink sink);

}  // namespace translate
