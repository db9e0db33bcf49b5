#include "platform/kolmu/stack_check.h"

#include "platform/kolmu/console.h"

namespace {

// What a library that works on its caller's stack needs there for its own frames.
constexpr uint16_t library_stack_need = 256;

bool checking;

}  // namespace

void read_stack_check_setting() { checking = module_environment_has("KOLMU_CHECK_STACK=ON"); }

bool caller_stack_has_room(FarPtr caller_stack, uint16_t stack_limit, uint16_t service) {
    if (!checking || caller_stack.offset >= stack_limit + library_stack_need) return true;
    return abort_run("stack overflow: service %02Xh called at SP %04Xh, limit %04Xh", service,
                     caller_stack.offset, stack_limit);
}
