#include "utilities/images/escd_bios.h"

uint8_t escd_copy[largest_escd];

namespace {

enum Function : uint16_t { get_escd_info = 0x41, read_escd = 0x42, write_escd = 0x43 };

PnpStatus transfer(const EscdStore& store, Function function, FarPtr buffer) {
    CallFrame call;
    return pnp_call(store.entry, call.word(function).pointer(buffer).word(store.selector));
}

}  // namespace

bool EscdStore::find_bios() {
    const auto found = pnp_search(PnpSearch::first_in_f000);
    if (found) entry = *found;
    return found.has_value();
}

PnpStatus EscdStore::get_info() {
    uint32_t storage_base = 0;
    CallFrame call;
    call.word(get_escd_info).pointer(&least_write_size).pointer(&size).pointer(&storage_base);
    const PnpStatus status = pnp_call(entry, call);
    selector = FarPtr::from_linear(storage_base).segment;
    return status;
}

PnpStatus EscdStore::read(FarPtr buffer) const { return transfer(*this, read_escd, buffer); }

PnpStatus EscdStore::write(FarPtr buffer) const { return transfer(*this, write_escd, buffer); }
