// Whatever a program reads from the real-time clock is a time that the clock held, wherever its once-a-second
// update falls among the reads: at the turn of the century, at the end of a leap February and of April.

#include <sstream>

#include "tests/support/fixture.h"

namespace {

using Fields = std::vector<unsigned>;

// The hexadecimal fields of the CMOS lines in a text, which a save writes and the display prints.
Fields cmos_fields(const std::string& text) {
    Fields fields;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Fields row;
        for (std::string word;
             words >> word && word.size() == 2 && std::isxdigit(word[0]) && std::isxdigit(word[1]);)
            row.push_back(std::stoul(word, nullptr, 16));
        if (row.size() == 16) fields.insert(fields.end(), row.begin(), row.end());
    }
    return fields;
}

int from_bcd(unsigned value) { return (value >> 4) * 10 + (value & 0x0F); }

// The date that the clock's bytes in an image or display hold.
sim::ClockTime date_in(const Fields& fields) {
    if (fields.size() <= 0x32) return {0, 0, 0};
    return {from_bcd(fields[0x32]) * 100 + from_bcd(fields[0x09]), from_bcd(fields[0x08]),
            from_bcd(fields[0x07])};
}

// The moment that a generated base spells: its letters are the digits of the seconds, lowest first.
sim::ClockTime moment_spelt(const std::string& base) {
    uint64_t seconds = 0;
    for (auto letter = base.rbegin(); letter != base.rend(); ++letter)
        seconds = seconds * 26 + (*letter - 'A');
    return sim::ClockTime::at(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
}

struct ClockReader {
    std::string name;
    std::string arguments;
    // What the program read, from its output, the drive and the interpreter's environment.
    std::function<sim::ClockTime(const RunResult&, const Drive&, const sim::Dos&)> read;
    bool date_only;
    std::vector<sim::ClockTime> starts;
};

void PrintTo(const ClockReader& reader, std::ostream* out) { *out << reader.name; }

const sim::ClockTime century_turn = {1999, 12, 31, 23, 59, 59};
const std::vector<sim::ClockTime> turns = {
    century_turn, {2000, 2, 29, 23, 59, 59}, {1998, 4, 30, 23, 59, 59}};

// Each of the programs' ways to read the clock.
const ClockReader readers[] = {
    {"CmosSave", "/tests 3 /file a.cms",
     [](const RunResult&, const Drive& drive, const sim::Dos&) {
         return date_in(cmos_fields(drive.read("a.cms")));
     },
     true, turns},
    {"CmosDisplay", "/tests 2",
     [](const RunResult& result, const Drive&, const sim::Dos&) {
         return date_in(cmos_fields(result.output));
     },
     true, turns},
    {"GeneratedName",
     "/tests 3 /file gen",
     [](const RunResult&, const Drive&, const sim::Dos& dos) {
         return moment_spelt(dos.variable("RANDNAME").value_or(""));
     },
     false,
     {century_turn}},  // its wait for the next second makes each run long
};

class ClockReads : public ProgramTest, public testing::WithParamInterface<ClockReader> {
protected:
    ClockReads() : ProgramTest("cfgimg") { package("AT_cmos_size = 127\n"); }
};

TEST_P(ClockReads, GiveATimeTheClockHeldWhereverItsUpdateFalls) {
    const ClockReader& reader = GetParam();
    for (const sim::ClockTime& start : reader.starts) {
        SCOPED_TRACE(sim::format("from %d-%02d-%02d", start.year, start.month, start.day));
        // Each run makes its own base, which no earlier run's image may push to a later second.
        const auto before = [&] {
            const std::string base = pc.dos.variable("RANDNAME").value_or("");
            if (!base.empty()) std::filesystem::remove(drive.path_of(base + "0.cms"));
            pc.dos.set_variable("RANDNAME", "");
        };
        const auto check = [&](const RunResult& result, const HeldTimes& held) {
            const sim::ClockTime read = reader.read(result, drive, pc.dos);
            EXPECT_TRUE(reader.date_only ? held.has_date(read) : held.has(read))
                << sim::format("read %d-%02d-%02d %02d:%02d:%02d", read.year, read.month, read.day, read.hour,
                               read.minute, read.second);
        };
        EXPECT_THAT(update_at_every_clock_read(reader.arguments, start, before, check), Passes());
    }
}

INSTANTIATE_TEST_SUITE_P(Cfgimg, ClockReads, testing::ValuesIn(readers),
                         [](const testing::TestParamInfo<ClockReader>& info) { return info.param.name; });

}  // namespace
