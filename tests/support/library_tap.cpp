/*
 * Puts a host trap in front of a resident library and another behind it. The constructor loads the
 * image and points the vector at an entry stub; enter() then swaps the caller's return address for
 * a second stub, so the library's return lands in leave(), which sends control back to the real
 * caller. The two share a stack of pending calls.
 */
#include "tests/support/library_tap.h"

#include "tests/support/drive.h"

namespace {

constexpr uint8_t tap_vector = 0x6F;
constexpr uint16_t library_paragraphs = 0x2000;

// Behind the return address: argv, argc, the stack limit, the service number, the module's return address.
constexpr int service_offset = 12;
// The service number takes two bytes at 12 and the module's return address four at 14, so the
// arguments start at 18.
constexpr int arguments_offset = 18;

}  // namespace

LibraryTap::LibraryTap(sim::Pc& pc) : pc_(pc) {
    library_segment_ = pc.dos.arena.allocate(library_paragraphs, sim::Arena::owned_by_itself);
    pc.dos.load_image(sim::read_host_file(program_file("kolmu")), library_segment_);
    // The 11 is the length of the text that follows, which the short jump skips.
    std::vector<uint8_t> entry = {0x90, 0xEB, 11};
    for (const char character : std::string("kolmu v4.51")) entry.push_back(character);
    const sim::FarAddress tap = pc.firmware.add_stub(entry, [this](sim::Call& call) { enter(call); }, {});
    return_stub_ = pc.firmware.add_stub({}, [this](sim::Call& call) { leave(call); }, {});
    pc.memory.write32(tap_vector * 4, tap.packed());
}

double LibraryTap::real_argument(const sim::Call& call) {
    const uint64_t bits =
        uint64_t{call.memory.read32(call.ss * 16 + uint16_t(call.sp + arguments_offset + 4))} << 32 |
        call.memory.read32(call.ss * 16 + uint16_t(call.sp + arguments_offset));
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

void LibraryTap::enter(sim::Call& call) {
    const uint32_t stack = call.ss * 16 + call.sp;
    const uint16_t service = call.memory.read16(stack + service_offset);
    pending_.push_back({call.memory.read32(stack), service});
    call.memory.write32(stack, return_stub_.packed());
    // Whatever CS:EIP the watcher sets is overwritten below.
    on_call(call, service);
    call.cs = library_segment_;
    call.eip = 0;
}

void LibraryTap::leave(sim::Call& call) {
    if (pending_.empty()) throw sim::RunError("the library returned from a call that it was not given");
    const Pending returning = pending_.back();
    pending_.pop_back();
    on_return(call, returning.service);
    const auto back = sim::FarAddress::from_packed(returning.return_address);
    call.cs = back.segment;
    call.eip = back.offset;
}
