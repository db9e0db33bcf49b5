// The sweep of runs under an expanded-memory manager.

#include "tests/support/refused_settings.h"

namespace {

namespace fs = std::filesystem;

// A directory's key ends in a slash and sorts before the keys of what it holds, so it exists
// before its files are written.
void put_back(const Drive& drive, const std::map<std::string, std::string>& contents) {
    for (const auto& entry : fs::directory_iterator(drive.folder())) fs::remove_all(entry.path());
    for (const auto& [name, data] : contents) {
        if (name.ends_with('/')) {
            fs::create_directories(drive.folder() / name);
        } else {
            drive.write(name, data);
        }
    }
}

}  // namespace

// Without a refusal, the runs go first with no manager loaded, and their verdicts, matched by
// index, are what the second pass must repeat. With one, the first pass runs nothing.
void ProgramTest::sweep_memory_manager(const std::vector<std::string>& runs,
                                       const std::optional<std::string>& refusal) {
    const auto found = drive_contents(drive);
    std::vector<std::string> verdicts;
    for (const std::string& arguments : runs) {
        if (!refusal) verdicts.push_back(verdict_of(run(arguments)));
    }
    // The second pass must start from the same files as the first, or a difference could come from
    // what earlier runs left.
    put_back(drive, found);

    pc.memory_manager.load();
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("under a memory manager: " + runs[i]);
        if (refusal) {
            EXPECT_THAT(run_leaving_drive(runs[i]),
                        AllOf(ExitsWith(0xFF), Prints(*refusal), Not(Prints(": PASSED\n"))));
        } else {
            EXPECT_EQ(verdict_of(run(runs[i])), verdicts[i]);
        }
    }
}
