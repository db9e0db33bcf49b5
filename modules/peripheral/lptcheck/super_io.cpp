#include "modules/peripheral/lptcheck/super_io.h"

namespace {

// Interrupts stay off from index to data: a handler may use the same window.
uint8_t read_register(uint16_t index_port, uint8_t index) {
    const InterruptsOff interrupts_off;
    write_and_settle(index_port, index);
    return inb(index_port + 1);
}

void write_register(uint16_t index_port, uint8_t index, uint8_t value, int data_writes = 1) {
    const InterruptsOff interrupts_off;
    write_and_settle(index_port, index);
    while (data_writes-- > 0) write_and_settle(index_port + 1, value);
}

void change_register(uint16_t index_port, uint8_t index, uint8_t clear, uint8_t set, int data_writes = 1) {
    write_register(index_port, index, (read_register(index_port, index) & ~clear) | set, data_writes);
}

// Types 1 and 3 guard against stray writes: they take a value only when it comes twice in a row.
constexpr int twice = 2;

// The registers of a chip without logical devices, and room for their values.
template <int data_writes, uint8_t... indexes>
struct SavedRegisters {
    static inline uint8_t values[sizeof...(indexes)];

    static void save(uint16_t index_port) {
        uint8_t* value = values;
        for (const uint8_t index : {indexes...}) *value++ = read_register(index_port, index);
    }

    static void restore(uint16_t index_port) {
        const uint8_t* value = values;
        for (const uint8_t index : {indexes...}) write_register(index_port, index, *value++, data_writes);
    }
};

namespace type1 {

constexpr uint16_t ports[] = {0x2E, 0x398, 0x26E, 0x15C};
constexpr uint8_t power_register = 0x02;
constexpr uint8_t extended_mode = 0x80;
constexpr uint8_t printer_register = 0x04;
constexpr uint8_t epp_on = 0x01;
constexpr uint8_t ecp_on = 0x04;
constexpr uint8_t id_register = 0x08;

using Saved = SavedRegisters<twice, power_register, printer_register>;

bool detect(uint16_t index_port) { return (read_register(index_port, id_register) & 0xF0) == 0x70; }

void set_mode(PortMode mode, uint16_t index_port) {
    if (mode == PortMode::ecp) return;
    if (mode == PortMode::epp) return change_register(index_port, printer_register, ecp_on, epp_on, twice);
    change_register(index_port, power_register, extended_mode,
                    mode == PortMode::bidirectional ? extended_mode : 0, twice);
    change_register(index_port, printer_register, ecp_on | epp_on, 0, twice);
}

}  // namespace type1

// The YUT, which siocheck tests.
namespace type2 {

constexpr uint16_t ports[] = {0x398, 0x22, 0x26E, 0x24};
constexpr uint16_t printer_control_port = 0x37A;
constexpr uint8_t id_register = 0x00;
constexpr uint8_t printer_register = 0x20;
constexpr uint8_t mode_field = 0x60;
constexpr uint8_t mode_bits[] = {0x00, 0x00, 0x20, 0x40};

using Saved = SavedRegisters<1, printer_register>;

bool detect(uint16_t index_port) { return read_register(index_port, id_register) == 0xA0; }

void set_mode(PortMode mode, uint16_t index_port) {
    write_and_settle(printer_control_port, control_pins_high);
    if (mode == PortMode::ecp) return;
    change_register(index_port, printer_register, mode_field, mode_bits[static_cast<int>(mode)]);
}

}  // namespace type2

// It has three registers, no ID and only the standard mode.
namespace type3 {

constexpr uint16_t ports[] = {0x398, 0x26E};
constexpr uint8_t index_bits = 0x03;

using Saved = SavedRegisters<twice, 0x00, 0x01, 0x02>;

void write_index_and_wait(uint16_t index_port, uint8_t index) {
    write_and_settle(index_port, index);
    for (int turn = 0; turn < 4096; ++turn) asm volatile("");
}

// Its mark is an index register of two bits, with nothing behind the last index.
bool detect(uint16_t index_port) {
    write_index_and_wait(index_port, 0xFF);
    if (inb(index_port) != index_bits) return false;
    write_index_and_wait(index_port, index_bits);
    return inb(index_port + 1) == 0xFF;
}

void set_mode(PortMode, uint16_t) {}

}  // namespace type3

// Types 4 and 5 show the mode register only while card 0 and the printer's logical device are selected.
constexpr uint8_t card_register = 0x06;
constexpr uint8_t device_register = 0x07;
constexpr uint8_t chip_id_register = 0x20;
constexpr uint8_t chip_revision_register = 0x21;
constexpr uint8_t mode_register = 0xF0;

// A Configuration is what has to surround every operation on the chip.
template <typename Configuration, uint8_t printer_device>
struct LogicalDevice {
    static inline uint8_t saved_card, saved_device, saved_mode;

    static void select(uint16_t index_port) {
        write_register(index_port, card_register, 0);
        write_register(index_port, device_register, printer_device);
    }

    static void save(uint16_t index_port) {
        const Configuration configuration(index_port);
        saved_card = read_register(index_port, card_register);
        write_register(index_port, card_register, 0);
        saved_device = read_register(index_port, device_register);
        write_register(index_port, device_register, printer_device);
        saved_mode = read_register(index_port, mode_register);
    }

    static void restore(uint16_t index_port) {
        const Configuration configuration(index_port);
        select(index_port);
        write_register(index_port, mode_register, saved_mode);
        write_register(index_port, device_register, saved_device);
        write_register(index_port, card_register, saved_card);
    }
};

namespace type4 {

constexpr uint16_t ports[] = {0x2E, 0x15C};
constexpr uint8_t mode_field = 0xE0;
constexpr uint8_t mode_bits[] = {0x00, 0x00, 0x20, 0x60, 0xE0};

// Its registers are always open.
struct Configuration : InterruptsOff {
    explicit Configuration(uint16_t) {}
};

using Printer = LogicalDevice<Configuration, 4>;

bool detect(uint16_t index_port) {
    const Configuration configuration(index_port);
    write_register(index_port, card_register, 0);
    const uint8_t id = read_register(index_port, chip_id_register) & 0xF8;
    return id == 0xA0 || id == 0xC0;
}

void set_mode(PortMode mode, uint16_t index_port) {
    const Configuration configuration(index_port);
    Printer::select(index_port);
    change_register(index_port, mode_register, mode_field, mode_bits[static_cast<int>(mode)]);
}

}  // namespace type4

namespace type5 {

constexpr uint16_t ports[] = {0x3F0};
constexpr uint8_t mode_values[] = {0x3C, 0x3C, 0x38, 0x39, 0x3B};

// It shares its ports with the floppy controller, and opens its registers only to a key.
class Configuration : InterruptsOff {
public:
    explicit Configuration(uint16_t index_port) : index_port_(index_port) {
        write_and_settle(index_port, entry_key);
        write_and_settle(index_port, entry_key);
    }
    ~Configuration() { write_and_settle(index_port_, exit_key); }

private:
    static constexpr uint8_t entry_key = 0x55;
    static constexpr uint8_t exit_key = 0xAA;
    uint16_t index_port_;
};

using Printer = LogicalDevice<Configuration, 3>;

bool detect(uint16_t index_port) {
    const Configuration configuration(index_port);
    write_register(index_port, card_register, 0);
    const uint8_t id = read_register(index_port, chip_id_register);
    return (id == 2 || id == 3) && read_register(index_port, chip_revision_register) == 1;
}

void set_mode(PortMode mode, uint16_t index_port) {
    const Configuration configuration(index_port);
    Printer::select(index_port);
    write_register(index_port, mode_register, mode_values[static_cast<int>(mode)]);
}

}  // namespace type5

}  // namespace

constexpr SioDriver sio_driver[] = {
    {},
    {type1::ports, 0x00, type1::detect, type1::Saved::save, type1::set_mode, type1::Saved::restore},
    {type2::ports, 0x01, type2::detect, type2::Saved::save, type2::set_mode, type2::Saved::restore},
    {type3::ports, 0x0E, type3::detect, type3::Saved::save, type3::set_mode, type3::Saved::restore},
    {type4::ports, 0x00, type4::detect, type4::Printer::save, type4::set_mode, type4::Printer::restore},
    {type5::ports, 0x00, type5::detect, type5::Printer::save, type5::set_mode, type5::Printer::restore},
};

SioChip find_sio_chip() {
    for (uint16_t type = 1; type <= last_sio_type; ++type) {
        for (const uint16_t index_port : sio_driver[type].ports) {
            if (sio_driver[type].detect(index_port)) return {type, index_port};
        }
    }
    return {};
}
