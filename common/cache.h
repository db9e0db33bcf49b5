// The system cache, switched by the board's BIOS. Without that service nothing changes.
#pragma once

#include "runtime/far_call.h"

// The BIOS call itself. A BIOS knows one function or the other; a query's answer is in AH.
enum class CacheFunction : uint16_t { first = 0xDA02, second = 0xDA12 };
enum class CacheRequest : uint8_t { disable, enable, query };
constexpr uint8_t cache_enabled_bit = 0x01;
Registers call_cache_function(CacheFunction function, CacheRequest request);

// Notes the cache's state for cache_restore, unless a noted state is still waiting to be restored.
// False when the BIOS has no cache service.
bool cache_save();

// Both note the state first, so the cache can always be put back; every exit does that.
void cache_enable();
void cache_disable();

// Puts the noted state back, once.
void cache_restore();

// Forgets the noted state: the present one is meant to outlast the program.
void cache_keep();

// The processor's own write-back and invalidate.
inline void flush_processor_cache() { asm volatile("wbinvd" ::: "memory"); }
