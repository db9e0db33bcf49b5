// The stand-in library, made resident behind a vector whose entry traps to the host first. A test sees every
// call as it goes in and as it comes back, and may play the caller there: change its registers or the
// machine.
#pragma once

#include "sim/boards/pc.h"

class LibraryTap {
public:
    // The service number; the registers are the caller's at the call, and the library's at its return, where
    // SS:SP points at the status word.
    using Watcher = std::function<void(sim::Call&, uint16_t service)>;
    Watcher on_call = [](sim::Call&, uint16_t) {};
    Watcher on_return = [](sim::Call&, uint16_t) {};

    explicit LibraryTap(sim::Pc& pc);

    // The double at the start of a call's arguments.
    static double real_argument(const sim::Call& call);

private:
    struct Pending {
        uint32_t return_address;
        uint16_t service;
    };

    void enter(sim::Call& call);
    void leave(sim::Call& call);

    sim::Pc& pc_;
    uint16_t library_segment_;
    sim::FarAddress return_stub_;
    std::vector<Pending> pending_;  // a call that ends the run never comes back, so the latest one returns
};
