#pragma once

#include <stdexcept>
#include <string>

namespace sim {

// The run cannot go on: a hang, a processor fault, an unknown service. Devices may throw it from any
// callback.
struct RunError : std::runtime_error {
    using runtime_error::runtime_error;
};

[[gnu::format(printf, 1, 2)]] std::string format(const char* format, ...);

}  // namespace sim
