// Saving the EISA configuration memory: every function goes into a work file, which is then packed into the
// image.

#include <algorithm>

#include "runtime/deferred_break.h"
#include "runtime/text.h"
#include "utilities/cfgimg/ecu_image.h"
#include "utilities/cfgimg/tests.h"
#include "utilities/images/board_bios.h"
#include "utilities/images/eisa_resources.h"
#include "utilities/images/frame.h"

namespace {

constexpr char work_file_name[] = "nvwork";
constexpr int most_functions = 255;
constexpr uint8_t slot_is_empty = 0x83;

// A function as the BIOS unpacks it, every list in a place of its own.
struct EisaFunctionBlock {
    uint8_t board[board_bytes];
    uint8_t selections[selection_bytes];
    uint8_t information;
    uint8_t type_string[type_string_room];
    uint8_t resources[resource_room];
};

struct [[gnu::packed]] NvRecord {
    uint8_t slot;
    uint16_t checksum;
    EisaFunctionBlock function;
};
static_assert(sizeof(NvRecord) == 323);

bool write_functions_of_all_slots(const File& work) {
    for (uint8_t slot = 0; slot < eisa_slots; ++slot) {
        for (uint8_t function = 0; function < most_functions; ++function) {
            Registers read_slot(bios_read_eisa_slot);
            read_slot.cl = slot;
            call_board_bios(read_slot);
            if (read_slot.ah != 0 && read_slot.ah != slot_is_empty) return true;

            NvRecord record = {slot, read_slot.cx};
            Registers read_function(bios_read_eisa_function);
            read_function.ch = function;
            read_function.cl = slot;
            read_function.si = near_offset(&record.function);
            call_board_bios(read_function);
            if (read_function.ah != 0) break;
            if (!work.write(&record, sizeof record)) return false;
        }
    }
    return true;
}

TestResult read_eisa_slots() {
    File work = File::create(work_file_name);
    if (!work.is_open()) return report_test_error(Error::file_not_found, work_file_name);
    const bool written = write_functions_of_all_slots(work);
    if (work.close() && written) return test_passed;
    delete_file(work_file_name);
    return report_test_error(Error::write_failed, work_file_name);
}

// Packs the work file's records into slot blocks, and keeps the first error.
class Converter {
public:
    std::optional<Error> error;
    SlotBlock blocks[eisa_slots];
    size_t slots_used = 0;

    void convert(const File& work) {
        NvRecord record;
        for (bool held = read_nv_record(work, record); held;) {
            begin_block(record);
            const uint16_t ending[] = {0, record.checksum};
            do {
                put_function(record.function);
                held = read_nv_record(work, record);
            } while (held && record.slot + 1u == slots_used);
            put(ending, sizeof ending);
        }
    }

private:
    void fail(Error reason) { error = error.value_or(reason); }
    SlotBlock& block() { return blocks[slots_used - 1]; }

    bool read_nv_record(const File& work, NvRecord& record) {
        const int count = work.read(&record, sizeof record);
        if (count < 0) fail(Error::read_failed);
        if (count > 0 && count != sizeof record) fail(Error::short_work_record);
        return count > 0 && !error;
    }

    void begin_block(const NvRecord& record) {
        if (record.slot < slots_used) return fail(Error::descending_slots);
        if (record.slot >= eisa_slots) return fail(Error::read_failed);
        slots_used = record.slot + 1;
        if (!block().bytes.allocate(largest_slot_block)) fail(Error::out_of_memory);
        put(record.function.board, board_bytes);
    }

    // A longer block could never be restored.
    void put(const void* data, size_t bytes) {
        if (error) return;
        if (block().length + bytes > largest_slot_block) return fail(Error::write_failed);
        far_copy(block().bytes.start() + block().length, to_far(data), bytes);
        block().length += bytes;
    }

    void put_counted(const uint8_t* data, uint8_t bytes) {
        put(&bytes, 1);
        put(data, bytes);
    }

    void put_lists(const EisaFunctionBlock& function) {
        const uint8_t* room = function.resources;
        for (const Resource resource : all_resources) {
            const ResourceList list = measure_list(resource, {room, list_room[resource]});
            room += list_room[resource];
            if (!(function.information & info_bit(resource))) continue;
            if (list.end == ResourceList::End::unknown_size) fail(Error::unknown_port_init_size);
            if (list.end == ResourceList::End::out_of_room) fail(Error::read_failed);
            put(list.entries.data(), list.entries.size());
        }
    }

    void put_function(const EisaFunctionBlock& function) {
        if (error) return;
        const uint16_t start = block().length;
        const uint16_t length_to_come = 0;
        put(&length_to_come, sizeof length_to_come);
        put_counted(function.selections, sizeof function.selections);
        put(&function.information, 1);
        if (function.information & info_type_string)
            put_counted(function.type_string,
                        std::ranges::find(function.type_string, 0) - function.type_string);
        if (!(function.information & info_free_form)) {
            put_lists(function);
        } else if (function.resources[0] < sizeof function.resources) {
            put_counted(function.resources + 1, function.resources[0]);
        } else {
            fail(Error::read_failed);
        }
        if (!error)
            far_write_word(block().bytes.start() + start, block().length - start - sizeof length_to_come);
    }
};

TestResult write_blocks(const ImageFile& image, std::span<const SlotBlock> blocks) {
    ImagePiece pieces[2 * eisa_slots];
    size_t count = 0;
    for (const SlotBlock& block : blocks) {
        pieces[count++] = {to_far(&block.length), sizeof block.length};
        pieces[count++] = {block.bytes.start(), block.length};
    }
    return image.write({pieces, count});
}

// Its errors end the run.
TestResult convert_nv_to_ecu(const ImageFile& image) {
    Converter converter;
    File work = File::open(work_file_name);
    if (!work.is_open()) converter.error = Error::file_not_found;
    converter.convert(work);
    work.close();
    delete_file(work_file_name);

    if (const auto error = converter.error)
        end_run(report_test_error(*error, error == Error::write_failed ? image.name() : work_file_name));
    // Without an EISA BIOS there is nothing to put in place of the old image.
    if (converter.slots_used == 0) return report_test_error(Error::read_failed, "EISA NVRAM");
    if (write_blocks(image, {converter.blocks, converter.slots_used}) != test_passed) end_run(test_failed);
    return test_passed;
}

}  // namespace

TestResult save_ecu_image() {
    ImageFile image(ecu_kind);
    if (!image.name_for_save()) return test_failed;
    const DeferredBreak until_work_file_is_gone;
    return read_eisa_slots() == test_passed ? convert_nv_to_ecu(image) : test_failed;
}
