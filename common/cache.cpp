#include "common/cache.h"

#include <optional>

#include "common/system_services.h"
#include "runtime/program.h"

namespace {

constexpr CacheFunction cache_functions[] = {CacheFunction::first, CacheFunction::second};
constexpr uint8_t function_not_supported = 0x86;

std::optional<CacheRequest> pending_restore;

std::optional<uint8_t> call_cache_service(CacheRequest request) {
    for (const CacheFunction function : cache_functions) {
        const Registers registers = call_cache_function(function, request);
        if (!registers.carry() || registers.ah != function_not_supported) return registers.ah;
    }
    return {};
}

}  // namespace

Registers call_cache_function(CacheFunction function, CacheRequest request) {
    Registers registers(static_cast<uint16_t>(function));
    registers.cl = static_cast<uint8_t>(request);
    call_system_services(registers);
    return registers;
}

bool cache_save() {
    if (pending_restore) return true;
    const auto state = call_cache_service(CacheRequest::query);
    if (!state) return false;
    pending_restore = *state & cache_enabled_bit ? CacheRequest::enable : CacheRequest::disable;
    at_exit(cache_restore);
    return true;
}

void cache_enable() {
    cache_save();
    call_cache_service(CacheRequest::enable);
}

void cache_disable() {
    cache_save();
    call_cache_service(CacheRequest::disable);
}

void cache_restore() {
    if (pending_restore) call_cache_service(*pending_restore);
    pending_restore.reset();
}

void cache_keep() { pending_restore.reset(); }
