#include "utilities/images/batch_variables.h"

#include "common/environment_block.h"
#include "runtime/file.h"

namespace {

// Not every interpreter's interrupt 2Eh handler lies in the segment of its prefix.
EnvironmentBlock master_environment() {
    constexpr auto names = EnvironmentBlock::Names::any_case;
    const EnvironmentBlock block = EnvironmentBlock::of_interrupt_2e_owner(names);
    return block.exists() ? block : EnvironmentBlock::of_root_parent(names);
}

}  // namespace

bool master_getenv(const char* name, std::span<char> value) {
    const FarPtr found = master_environment().find(name);
    return found && far_copy_text(to_far(value.data()), found, value.size());
}

bool master_setenv(const char* name, const char* value) {
    const EnvironmentBlock environment = master_environment();
    if (environment.set(name, value)) return true;
    if (!environment.find(name)) File::standard_output().print("Not found, no room to add.\n");
    return false;
}
