#include "common/memory_manager.h"

#include <array>

#include "common/kolmu.h"
#include "runtime/dos.h"
#include "runtime/far_call.h"
#include "runtime/text.h"

namespace {

constexpr uint8_t emm_interrupt = 0x67;
constexpr uint16_t emm_get_status = 0x4000;
constexpr uint8_t emm_status_ok = 0x00;

// A character driver's header holds its name at this offset; the manager's vector points into its segment.
constexpr uint16_t driver_name_offset = 0x0A;
constexpr char emm_driver_name[8] = {'E', 'M', 'M', 'X', 'X', 'X', 'X', '0'};

constexpr uint16_t msw_protection_enable = 0x0001;

enum class Answer : uint8_t { not_asked, allowed, forbidden };

Answer answer;

// The driver's name behind its vector tells that a manager is loaded; its status that it is on.
bool expanded_memory_manager_active() {
    const FarPtr name(get_vector(emm_interrupt).segment, driver_name_offset);
    const auto found = far_read<std::array<char, sizeof emm_driver_name>>(name);
    if (memcmp(found.data(), emm_driver_name, sizeof emm_driver_name) != 0) return false;
    Registers registers(emm_get_status);
    call_interrupt(emm_interrupt, registers);
    return registers.ah == emm_status_ok;
}

// SMSW is not privileged: in virtual-8086 mode it shows the PE bit that the monitor has set.
bool in_virtual_8086_mode() {
    uint16_t machine_status;
    asm volatile("smsw %0" : "=r"(machine_status));
    return machine_status & msw_protection_enable;
}

}  // namespace

bool protected_mode_allowed() {
    if (answer == Answer::not_asked) {
        const bool forbidden = expanded_memory_manager_active() || in_virtual_8086_mode();
        answer = forbidden ? Answer::forbidden : Answer::allowed;
    }
    return answer == Answer::allowed;
}

void print_memory_manager_refusal() { kolmu_print(MSG_ERROR, memory_manager_refusal); }
