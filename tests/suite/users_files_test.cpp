// Files of the user's beside the records, images and backups that the programs replace: whatever their names,
// the programs never delete, rename or read them as their own.

#include "tests/support/fixture.h"

namespace {

using namespace std::string_literals;

// A file laid out as a journal of a replacement of A.PT whose scratch file is A.PT~, but whose checksum
// does not check.
std::string journal_look_alike() {
    std::string journal = "REPLACE\x1A\x5C\x00\xFF\xFF\x01\x00"s;
    journal += "A.PT~"s + std::string(9, '\0');
    journal += "A.PT"s + std::string(60, '\0');
    return journal;
}

// The start of a journal as it would be written under the made-up name `name`, up to its scratch name.
std::string journal_head(const std::string& name) {
    return "REPLACE\x1A\x5C\x00\x12\x34\x01\x00"s + name + ".NEW" + std::string(2, '\0');
}

// The names of old copies and scratch files of earlier builds, names that differ in one letter from the
// programs' files, and files where a journal could be: junk, an empty file and the start of a journal under
// names that DOS makes up, and a journal that does not check. The user made them with plain attributes.
const std::map<std::string, std::string> users_files = {
    {"SELFSENS.CF~", "the user's notes\r\n"},
    {"DISPLAY.CF~", "the user's display notes\r\n"},
    {"SELFSENS.CFH", "[fpcheck]\r\nrevision = 9\r\n"},
    {"A.PT~", std::string(1024, 'u')},
    {"A.PT1", std::string(1024, '1')},
    {"A.PU", std::string(1024, 'v')},
    {"A.CM~", "the user's CMOS"},
    {"B.CMS", "the user's other CMOS"},
    {"REPLACE.NEW", "the user's new text"},
    {"REPLACE.JNL", "junk"},
    {"0000ABCD", "REPLACE\x1A\x5C"s},
    {"0000ABCF", ""},
    {"0000ABD0", journal_head("0000ABD0")},
    {"0000ABCE.JNL", journal_look_alike()},
};

struct Save {
    const char* program;
    const char* package;  // behind the sample package, or the whole package when there is none
    bool sample_package;
    const char* arguments;
};

void PrintTo(const Save& save, std::ostream* out) { *out << save.program << ' ' << save.arguments; }

class UsersFiles : public ProgramTest, public testing::WithParamInterface<Save> {
protected:
    UsersFiles() : ProgramTest(GetParam().program) {
        if (GetParam().sample_package) {
            sample_package(GetParam().package);
        } else {
            package(GetParam().package);
        }
    }
};

// Once without the program's own files and once with them, so that both a new file and a replaced one are
// written beside the user's.
TEST_P(UsersFiles, StayAsTheyAreWhileTheProgramWritesItsFiles) {
    for (const auto& [name, contents] : users_files) drive.write(name, contents);
    const std::set<std::string> found = drive.names();
    EXPECT_THAT(run(GetParam().arguments), Passes());
    const std::set<std::string> written = drive.names();
    EXPECT_THAT(run(GetParam().arguments), Passes());
    EXPECT_EQ(drive.names(), written);
    EXPECT_TRUE(std::ranges::includes(written, found));
    // Another program reads the records that were written beside SELFSENS.CF~.
    EXPECT_THAT(run_program("probe", "/tests 0"), ExitsWith(0));
    for (const auto& [name, contents] : users_files) EXPECT_EQ(drive.read(name), contents) << name;
}

// A replacement stopped at any step is settled by the next run, which leaves the drive as a whole run does:
// the records of another program are still there, and so are the user's files.
TEST_P(UsersFiles, StayAsTheyAreWhenASaveIsCutAtAnyStep) {
    for (const auto& [name, contents] : users_files) drive.write(name, contents);
    drive.write("selfsens.cfg", "[other]\r\nnumber = 3\r\n");
    ASSERT_THAT(run(GetParam().arguments), Passes());
    stop_disk_at_every_directory_write(GetParam().arguments, [&] {
        for (const auto& [name, contents] : users_files) EXPECT_EQ(drive.read(name), contents) << name;
    });
    EXPECT_THAT(drive.read("selfsens.cfg"), HasSubstr("[other]\r\nnumber = 3\r\n"));
}

// The power goes at each step of the journal's making before it has its name, and just after: at the
// presence checks, the write (with half of it written or none), the commit, the close and the rename; and
// with what was written and not yet committed lost, so that the file's entry has the journal's length and
// its bytes are what the disk held before. The file that DOS made up for it is then left; the next run
// removes it, and ends with the files of a run without a cut.
TEST_P(UsersFiles, StayAsTheyAreWhenThePowerGoesBeforeTheJournalIsWhole) {
    constexpr uint8_t dos_write = 0x40, dos_rename = 0x56, dos_create_unique = 0x5A;
    for (const auto& [name, contents] : users_files) drive.write(name, contents);
    drive.write("selfsens.cfg", "[other]\r\nnumber = 3\r\n");
    ASSERT_THAT(run(GetParam().arguments), Passes());
    const std::map<std::string, std::string> found = drive.files();
    struct Step {
        int call;
        bool write;
    };
    std::vector<Step> steps;
    int calls = 0;
    bool making = false, named = false;
    pc.dos.on_file_call = [&](const sim::Call& call) {
        ++calls;
        making = (making && !named) || call.ah == dos_create_unique;
        named = making && call.ah == dos_rename;
        // The create itself is cut before DOS makes the file; the call after the rename finds the journal
        // whole under its name.
        if (making) steps.push_back({calls + (call.ah == dos_create_unique), call.ah == dos_write});
    };
    ASSERT_THAT(run(GetParam().arguments), Passes());
    pc.dos.on_file_call = nullptr;
    const std::map<std::string, std::string> whole_run = drive.files();
    ASSERT_FALSE(steps.empty());
    for (const auto& [call, write] : steps) {
        for (const int variant : {0, 1, 2}) {
            const bool half = variant == 1, lost = variant == 2;
            if (half && !write) continue;
            SCOPED_TRACE(sim::format("the power goes at disk call %d%s", call,
                                     half   ? ", half written"
                                     : lost ? ", what was not committed lost"
                                            : ""));
            drive.put_back(found);
            ASSERT_TRUE(run_until_power_cut(GetParam().arguments, {call, half, lost}));
            EXPECT_TRUE(std::ranges::any_of(drive.names(), [&](const std::string& name) {
                return !found.contains(name) && !whole_run.contains(name);
            })) << "the cut left no file of its own";
            EXPECT_THAT(run(GetParam().arguments), Passes());
            EXPECT_EQ(drive.files(), whole_run);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, UsersFiles,
    testing::Values(Save{"fpcheck", "TIME_OUT = 4\n", true, "/tests 0"},
                    Save{"dskchk",
                         "cylinders = 11\nheads = 2\nsectors = 17\nseed = 77\nzip_drive = secondary_slave",
                         false, "/tests 10 /file c:\\a.pt"},
                    Save{"cfgimg", "AT_cmos_size = 127\n", false, "/tests 3 /file a.cms"}),
    [](const auto& info) { return std::string(info.param.program); });

}  // namespace
