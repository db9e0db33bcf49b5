// The road into the library. Only kolmu.cpp needs it.
#pragma once

#include "common/kolmu_services.h"
#include "runtime/far_call.h"

// A frame that already holds the context words, the service number and the module's return address.
struct ServiceCall : CallFrame {
    explicit ServiceCall(Service service);
};

// Binds the library if need be, calls it and returns its DX:AX. A non-zero status aborts the program.
uint32_t dispatch(CallFrame& call);
inline uint32_t dispatch(CallFrame&& call) { return dispatch(call); }
