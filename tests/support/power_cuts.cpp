// A power cut at each disk call of a run, then a new machine on the same drive and the runs that follow.

#include <set>
#include <sstream>

#include "tests/support/fixture.h"

namespace {

using Files = std::map<std::string, std::string>;

constexpr uint8_t dos_create = 0x3C, dos_open = 0x3D, dos_close = 0x3E, dos_read = 0x3F, dos_write = 0x40,
                  dos_delete = 0x41, dos_attributes = 0x43, dos_find_first = 0x4E, dos_rename = 0x56,
                  dos_create_unique = 0x5A, dos_create_new = 0x5B, dos_commit = 0x68,
                  dos_extended_open = 0x6C;

// A run of many disk calls is sampled, as each cut is followed by several runs: every call whose kind (its
// function and file) has come up fewer than `calls_of_a_kind` times before, the last call, and every
// stride-th call, with the stride chosen so that about `strided_calls` are cut that way. The first two
// replacements of each file are thus cut at every step, and later ones at some. Where that still makes more
// than `most_cuts`, every so many of them are taken, evenly, the first and the last among them.
constexpr int calls_of_a_kind = 2;
constexpr int strided_calls = 40;
constexpr size_t most_cuts = 40;

const std::set<std::string> record_files = {"SELFSENS.CFG", "DISPLAY.CFG"};

// Records of a program that no run of the sweep writes: every run must leave them as they are. The other
// record file is left as it was found, mostly missing, so that a run makes it new.
constexpr char seeded_selfsense[] = "[seeded]\r\nSEEDED_PRESENT = YES\r\nseeded_base = 0x2E0\r\n";

// A disk call of the run that is cut: what it does, to which file, and what a cut there can leave.
struct DiskCall {
    std::string kind;
    bool splits;   // a write of two bytes or more
    bool unsaved;  // bytes written before it are not yet on the disk, and a cut can lose them
};

// What the runs of the sweep do to the drive's names: the files that they create, write, rename or delete.
struct Names {
    std::set<std::string> touched;
    std::vector<DiskCall> calls;
};

std::string upper_case(std::string text) {
    for (char& character : text) character = toupper(static_cast<uint8_t>(character));
    return text;
}

std::string file_name_of(const std::string& path) {
    return upper_case(path.substr(path.find_last_of("\\/:") + 1));
}

// Follows every disk call of a run on `board`.
void watch_disk_calls(sim::Pc& board, Names& names) {
    board.dos.on_file_call = [&board, &names](const sim::Call& call) {
        const auto path_at = [&](uint32_t address) { return file_name_of(board.memory.read_text(address)); };
        const auto handle_file = [&]() -> std::string {
            const auto path = board.dos.files.path_of(call.bx);
            return path ? upper_case(path->filename()) : "";
        };
        std::string file;
        switch (call.ah) {
            case dos_create:
            case dos_delete:
            case dos_create_new:
                file = path_at(call.ds_dx());
                names.touched.insert(file);
                break;
            case dos_rename:
                file = path_at(call.ds_dx());
                names.touched.insert(file);
                names.touched.insert(path_at(call.es_di()));
                break;
            case dos_write:
                file = handle_file();
                names.touched.insert(file);
                break;
            case dos_close:
            case dos_read:
            case dos_commit: file = handle_file(); break;
            case dos_open:
            case dos_attributes:
            case dos_find_first: file = path_at(call.ds_dx()); break;
            case dos_extended_open: file = path_at(sim::FarAddress{call.ds, call.si}.linear()); break;
            case dos_create_unique: file = "a unique name"; break;
        }
        names.calls.push_back({sim::format("%02Xh ", call.ah) + file, call.ah == dos_write && call.cx >= 2,
                               board.dos.files.has_unsaved_data()});
    };
}

// The calls to cut at, by number from 1; see calls_of_a_kind. A file that is neither found nor left by a
// whole run is a work file, which may have a new name each time.
std::vector<int> sampled(const std::vector<DiskCall>& calls, const std::set<std::string>& lasting_files) {
    const int count = static_cast<int>(calls.size());
    const int stride = 1 + count / strided_calls;
    std::map<std::string, int> seen;
    std::vector<int> chosen;
    for (int number = 1; number <= count; ++number) {
        std::string kind = calls[number - 1].kind;
        if (kind.size() > 4 && !lasting_files.contains(kind.substr(4)))
            kind = kind.substr(0, 4) + "a work file";
        if (seen[kind]++ < calls_of_a_kind || number % stride == 0 || number == count)
            chosen.push_back(number);
    }
    if (chosen.size() <= most_cuts) return chosen;
    std::vector<int> taken;
    for (size_t index = 0; index < most_cuts; ++index)
        taken.push_back(chosen[index * (chosen.size() - 1) / (most_cuts - 1)]);
    return taken;
}

// The next letter or digit, for a name that differs in one place.
char other_character(char character) {
    if (character == 'Z' || character == '9') return character - 1;
    return isalnum(static_cast<uint8_t>(character)) ? character + 1 : 'X';
}

// Names of the user's that differ from `name` in one letter of the extension or the name, or by "~".
std::set<std::string> one_letter_off(const std::string& name) {
    const size_t dot = std::min(name.find('.'), name.size());
    const std::string base = name.substr(0, dot);
    const std::string extension = dot < name.size() ? name.substr(dot + 1) : "";
    std::set<std::string> names;
    if (extension.size() < 3) {
        names.insert(base + "." + extension + "~");
        names.insert(base + "." + extension + "1");
    }
    if (!extension.empty()) {
        for (const char last : {'~', other_character(extension.back())})
            names.insert(base + "." + extension.substr(0, extension.size() - 1) + last);
    }
    names.insert(base.substr(0, base.size() - 1) + other_character(base.back()) +
                 (extension.empty() ? "" : "." + extension));
    return names;
}

using Records = std::map<std::string, std::string>;  // "[section] KEY" to value

std::string unquoted(const std::string& text) {
    return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
}

Records records_in(const std::string& contents) {
    Records records;
    std::string section;
    std::istringstream lines(contents);
    for (std::string line; std::getline(lines, line);) {
        if (line.ends_with('\r')) line.pop_back();
        if (line.starts_with('[')) section = upper_case(line);
        const size_t equals = line.find(" = ");
        if (equals == std::string::npos || line.starts_with('#')) continue;
        records[section + " " + upper_case(unquoted(line.substr(0, equals)))] = line.substr(equals + 3);
    }
    return records;
}

// What the drive holds at the points of the sweep that a cut run is measured by.
struct DriveStates {
    Files found;      // before the run that is cut, with the user's files
    Files whole_run;  // after that run, not cut
    Files next_runs;  // after the runs that follow it on a new machine
    std::set<std::string> users;
};

std::string value_or_none(const std::map<std::string, std::string>& map, const std::string& key) {
    return map.contains(key) ? map.at(key) : "(none)";
}

// What the cuts of a sweep found wrong. Many cuts find the same, so each finding is reported once, with the
// first cut that found it and the number of them.
class Findings {
public:
    void add(const std::string& what) { cuts_[what].push_back(where_); }
    void check(bool good, const std::string& what) {
        if (!good) add(what);
    }
    void at(const std::string& where) { where_ = where; }

    ~Findings() {
        for (const auto& [what, cuts] : cuts_) {
            ADD_FAILURE() << what << "\n  after " << cuts.front()
                          << (cuts.size() > 1 ? sim::format("\n  and %zu more", cuts.size() - 1) : "");
        }
    }

private:
    std::string where_ = "no cut";
    std::map<std::string, std::vector<std::string>> cuts_;
};

// Every record of every program old or new, every other file as found or as a run without a cut leaves
// it, the user's files unchanged, and nothing else.
void check_nothing_lost_or_left(const DriveStates& states, const Files& left, Findings& findings) {
    for (const auto& [name, contents] : left) {
        const bool known =
            states.found.contains(name) || states.whole_run.contains(name) || states.next_runs.contains(name);
        findings.check(known, "C:\\" + name + " is left over");
        if (!known || record_files.contains(name) || states.users.contains(name)) continue;
        findings.check(contents == value_or_none(states.found, name) ||
                           contents == value_or_none(states.whole_run, name) ||
                           contents == value_or_none(states.next_runs, name),
                       "C:\\" + name + " is neither the old file nor a whole new one");
    }
    for (const std::string& name : states.users) {
        if (!left.contains(name)) {
            findings.add("the user's C:\\" + name + " is gone");
        } else {
            findings.check(left.at(name) == states.found.at(name), "the user's C:\\" + name + " has changed");
        }
    }
    for (const auto& [name, contents] : states.next_runs) {
        findings.check(left.contains(name), "C:\\" + name + " is gone");
    }
    for (const std::string& file : record_files) {
        const Records found = records_in(value_or_none(states.found, file));
        const Records next = records_in(value_or_none(states.next_runs, file));
        const Records now = left.contains(file) ? records_in(left.at(file)) : Records{};
        for (const auto& [key, value] : now) {
            findings.check(value == value_or_none(found, key) || value == value_or_none(next, key),
                           file + ": " + key + " = " + value + " is neither old nor new");
        }
        for (const Records& kept : {found, next}) {
            for (const auto& [key, value] : kept)
                findings.check(now.contains(key), file + ": " + key + " is lost");
        }
    }
}

struct Outcome {
    bool passed;
    std::string store;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << (outcome.passed ? "passed" : "refused") << ", store of " << outcome.store.size() << " bytes";
}

}  // namespace

std::unique_ptr<sim::Pc> ProgramTest::board_after(const sim::Pc& before, const PowerCutSweep& sweep) const {
    auto board = std::make_unique<sim::Pc>(drive.folder());
    fit(*board);
    if (sweep.fit) sweep.fit(*board);
    board->take_nonvolatile(before);
    return board;
}

bool ProgramTest::run_until_power_cut(const std::string& arguments, sim::Dos::PowerCut cut) {
    const auto board = board_after(pc, {});
    board->dos.power_cut = cut;
    board->run(program_file(program_), arguments);
    return board->dos.power_went();
}

RunResult ProgramTest::cut_power_at_every_disk_call(PowerCutSweep sweep) {
    if (sweep.next_runs.empty()) {
        const std::string other = program_ == "siocheck" ? "lcdcheck" : "siocheck";
        sweep.next_runs = {{program_, sweep.arguments}, {other, "/tests 0"}};
    }
    drive.write("selfsens.cfg", drive.read("selfsens.cfg") + seeded_selfsense);
    const Files plain = drive.files();

    // A first run finds the names that runs make; then the user has files under each of those that do not
    // stay, and under names one letter off those that do.
    Names names;
    std::string first_verdict;
    {
        const auto board = board_after(pc, sweep);
        watch_disk_calls(*board, names);
        first_verdict = verdict_of(run_on(*board, program_, sweep.arguments));
    }
    const Files first_run = drive.files();
    DriveStates states;
    for (const std::string& name : names.touched) {
        if (first_run.contains(name)) {
            for (const std::string& near : one_letter_off(name)) states.users.insert(near);
        } else {
            states.users.insert(name);  // a work file
        }
    }
    // Not the names of files that the program keeps, nor the records that every program shares.
    std::erase_if(states.users, [&](const std::string& name) {
        return (first_run.contains(name) && !plain.contains(name)) || record_files.contains(name) ||
               std::ranges::count(sweep.own_files, name) > 0;
    });
    drive.put_back(plain);
    for (const std::string& name : states.users) {
        if (!plain.contains(name)) drive.write(name, "the user's own " + name + "\r\n");
    }
    states.found = drive.files();
    std::erase_if(states.users, [&](const std::string& name) { return !states.found.contains(name); });

    // The run as it should go, which the cut runs are measured by.
    names = {};
    const auto whole_board = board_after(pc, sweep);
    watch_disk_calls(*whole_board, names);
    const RunResult whole = run_on(*whole_board, program_, sweep.arguments);
    whole_board->dos.on_file_call = nullptr;
    states.whole_run = drive.files();

    const auto restore = [&](sim::Pc& board) -> Outcome {
        sweep.restore->set_found(board);
        const RunResult result = run_on(board, program_, sweep.restore->arguments);
        return {result.exit_code == 0, sweep.restore->store(board)};
    };
    Findings findings;
    findings.check(verdict_of(whole) == first_verdict,
                   "with the user's files beside it, the run ends otherwise:\n" + verdict_of(whole) +
                       "and without them:\n" + first_verdict + "Its output:\n" +
                       whole.output.substr(0, 2000));
    const auto next_runs = [&](sim::Pc& board) {
        std::vector<std::string> verdicts;
        for (const auto& [program, arguments] : sweep.next_runs) {
            SCOPED_TRACE(program + " " + arguments + " on the next machine");
            try {
                verdicts.push_back(verdict_of(run_on(board, program, arguments)));
            } catch (const sim::RunError& error) {
                findings.add(program + " " + arguments + ": " + error.what());
                verdicts.push_back(error.what());
            }
        }
        return verdicts;
    };
    std::optional<Outcome> new_image, old_image, refused;
    std::vector<std::string> next_verdicts;
    {
        const auto board = board_after(*whole_board, sweep);
        if (sweep.restore) {
            new_image = restore(*board);
            findings.check(new_image->passed, "the new image, after no cut, is not restored");
        }
        next_verdicts = next_runs(*board);
    }
    states.next_runs = drive.files();
    check_nothing_lost_or_left(states, states.next_runs, findings);
    if (sweep.restore) {
        drive.put_back(states.found);
        const auto board = board_after(pc, sweep);
        old_image = restore(*board);
        sweep.restore->set_found(*board);
        refused = Outcome{false, sweep.restore->store(*board)};
    }

    std::set<std::string> lasting_files;
    for (const Files& files : {states.found, states.whole_run}) {
        for (const auto& [name, contents] : files) lasting_files.insert(name);
    }
    const std::vector<int> cuts = sampled(names.calls, lasting_files);
    for (size_t index = sweep.part; index < cuts.size(); index += sweep.parts) {
        const int chosen = cuts[index];
        // The cut as the calls left the disk, with the write there half done, and with what was written
        // but not yet committed lost.
        for (const int variant : {0, 1, 2}) {
            const bool half = variant == 1, lost = variant == 2;
            if (half && !names.calls[chosen - 1].splits) continue;
            if (lost && !names.calls[chosen - 1].unsaved) continue;
            const std::string where = sim::format("a power cut at disk call %d of %zu (%s)%s", chosen,
                                                  names.calls.size(), names.calls[chosen - 1].kind.c_str(),
                                                  half   ? ", half written"
                                                  : lost ? ", what was not committed lost"
                                                         : "");
            SCOPED_TRACE(where);
            findings.at(where);
            drive.put_back(states.found);
            const auto cut_board = board_after(pc, sweep);
            cut_board->dos.power_cut = sim::Dos::PowerCut{chosen, half, lost};
            try {
                cut_board->run(program_file(program_), sweep.arguments);
            } catch (const sim::RunError& error) {
                findings.add(std::string("the run that is cut: ") + error.what());
                continue;
            }
            findings.check(cut_board->dos.power_went(), "the run ended before the cut");

            const auto board = board_after(*cut_board, sweep);
            if (sweep.restore) {
                const Outcome outcome = restore(*board);
                findings.check(outcome == *old_image || outcome == *new_image || outcome == *refused,
                               testing::PrintToString(outcome) +
                                   " is no restore of the old image or the new, " +
                                   "nor a refusal that leaves the store alone");
                const std::string& image = sweep.restore->file;
                const std::string left = drive.has(image) ? drive.read(image) : "(none)";
                findings.check(
                    left == value_or_none(states.found, image) ||
                        left == value_or_none(states.whole_run, image),
                    "after the restore, C:\\" + image + " is neither the old image nor the whole new one");
            }
            const std::vector<std::string> verdicts = next_runs(*board);
            for (size_t index = 0; index < verdicts.size(); ++index) {
                if (verdicts[index] == next_verdicts[index]) continue;
                const std::vector<std::string> codes = error_codes(verdicts[index]);
                const bool allowed =
                    !codes.empty() && std::ranges::all_of(codes, [&](const std::string& code) {
                        return std::ranges::count(sweep.next_run_errors, code) > 0;
                    });
                findings.check(allowed, sweep.next_runs[index].program + " " +
                                            sweep.next_runs[index].arguments + " on the next machine:\n" +
                                            verdicts[index] + "after no cut:\n" + next_verdicts[index]);
            }
            check_nothing_lost_or_left(states, drive.files(), findings);
        }
    }
    drive.put_back(states.whole_run);
    return whole;
}
