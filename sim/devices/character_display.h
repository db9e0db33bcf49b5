// The front panel's two-line display: an HD44780-type controller behind a control port and a data port.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class CharacterDisplay : public Device {
public:
    explicit CharacterDisplay(Board& board);

    // Addresses whose cell always holds that character.
    std::map<uint8_t, char> stuck_cells;
    // The controller stays busy for good after this many more instructions and data bytes.
    std::optional<int> hangs_after;

    // The 16 characters in view on line 0 or 1.
    std::string visible(int line) const;

private:
    static constexpr int line_length = 40;
    static constexpr uint8_t second_line = 0x40;

    bool busy() const { return hangs_after == 0 || clock_.now() < busy_until_; }
    char cell(uint8_t address) const;
    uint8_t read_bus() const;
    void write_control(uint8_t value);
    void end_cycle();
    void execute(uint8_t instruction);
    void advance();

    Clock& clock_;
    uint8_t board_register_ = 0;
    uint8_t control_ = 0;
    uint8_t bus_ = 0;
    std::string cells_ = std::string(128, ' ');
    uint8_t address_ = 0;
    int shift_ = 0;
    bool display_on_ = false;
    bool two_lines_ = false;
    Time busy_until_ = 0;
};

}  // namespace sim
