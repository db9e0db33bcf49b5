#include "common/cache.h"

#include <optional>

#include "common/system_services.h"
#include "runtime/program.h"

namespace {

constexpr uint16_t cache_functions[] = {0xDA02, 0xDA12};  // a BIOS knows one or the other
constexpr uint8_t function_not_supported = 0x86;
constexpr uint8_t cache_enabled_bit = 0x01;

enum class Request : uint8_t { disable, enable, query };

std::optional<Request> pending_restore;

std::optional<uint8_t> call_cache_service(Request request) {
    for (const uint16_t function : cache_functions) {
        Registers registers(function);
        registers.cl = static_cast<uint8_t>(request);
        call_system_services(registers);
        if (!registers.carry() || registers.ah != function_not_supported) return registers.ah;
    }
    return {};
}

}  // namespace

bool cache_save() {
    if (pending_restore) return true;
    const auto state = call_cache_service(Request::query);
    if (!state) return false;
    pending_restore = *state & cache_enabled_bit ? Request::enable : Request::disable;
    at_exit(cache_restore);
    return true;
}

void cache_enable() {
    cache_save();
    call_cache_service(Request::enable);
}

void cache_disable() {
    cache_save();
    call_cache_service(Request::disable);
}

void cache_restore() {
    if (pending_restore) call_cache_service(*pending_restore);
    pending_restore.reset();
}

void cache_keep() { pending_restore.reset(); }
