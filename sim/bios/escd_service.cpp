/*
 * Keeps a 2048-byte ESCD image and serves it through three functions added to the map of PnpBios.
 * Function 41h reports size and address, 42h copies the image to the caller's buffer and 43h
 * replaces it from there. The constructor ends with configure, which joins the board records, a
 * length and a checksum into a fresh image.
 */
#include "sim/bios/escd_service.h"

#include <numeric>

namespace sim {
namespace {

using Bytes = EscdService::Bytes;

constexpr uint16_t escd_selector = 0xEA00;
constexpr size_t store_bytes = 2048;

void append(Bytes& bytes, const Bytes& more) {
    for (const uint8_t byte : more) bytes.push_back(byte);
}

Bytes word(size_t value) { return {uint8_t(value), uint8_t(value >> 8)}; }

Bytes board_record(const EscdService::BoardRecord& board) {
    Bytes body = {board.slot, 0};
    for (const Bytes& field : {word(board.id), word(board.id >> 16), word(0), word(0)}) append(body, field);
    for (const Bytes& function : board.functions) {
        const Bytes selections = {1, 0};
        for (const Bytes& field : {word(selections.size() + function.size()), selections, function})
            append(body, field);
    }
    append(body, {0, 0, 0, 0});  // no further function, and the checksum of a configuration file
    // The length counts its own two bytes: the default serial board has a 26-byte body and so a
    // record length of 28. A function's length above leaves its own word out: 2 + 8 = 10.
    Bytes record = word(2 + body.size());
    append(record, body);
    return record;
}

}  // namespace

EscdService::EscdService(Board& board) {
    auto& functions = board.get<PnpBios>().functions;
    functions[0x41] = [this](PnpArguments& arguments) {
        arguments.memory.write16(arguments.pointer(), store.size());
        arguments.memory.write16(arguments.pointer(), store.size());
        arguments.memory.write32(arguments.pointer(), escd_selector * 16);
        return PnpBios::ok;
    };
    for (const bool writing : {false, true}) {
        functions[writing ? 0x43 : 0x42] = [this, writing](PnpArguments& arguments) {
            const uint32_t buffer = arguments.pointer();
            if (arguments.word() != escd_selector) return PnpBios::bad_parameter;
            // Reads as many bytes as the store already holds, so a write keeps its size.
            if (writing) store = arguments.memory.read_bytes(buffer, store.size());
            if (!writing) arguments.memory.write_bytes(buffer, store);
            return PnpBios::ok;
        };
    }
    // The system board with a serial port: interrupt 4, and eight ports from 3F8h.
    configure({{0, 0x01A0D45C, {{0x15, 1, 1, 0x04, 0, 0x07, 0xF8, 0x03}}}});
}

void EscdService::configure(const std::vector<BoardRecord>& boards) {
    Bytes body = {'A', 'C', 'F', 'G', 0, 2, uint8_t(boards.size()), 0, 0, 0};
    for (const BoardRecord& board : boards) append(body, board_record(board));
    // Counts itself and the checksum but not the FFh padding: without boards, 2 + 10 + 2 = 14.
    store = word(2 + body.size() + 2);
    append(store, body);
    // Negates the sum of the bytes so far, length included, as a 16-bit word: a sum of 0300h gives
    // FD00h. The length must therefore be in place first.
    append(store, word(-std::accumulate(store.begin(), store.end(), 0)));
    store.resize(store_bytes, 0xFF);
}

}  // namespace sim
