// What a power-cut sweep runs after each cut, and what it lets those runs find.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sim {
struct Pc;
}

struct PowerCutSweep {
    struct Run {
        std::string program;
        std::string arguments;
    };

    // A restore of the image that the cut run saves, the first run on the new machine. It must restore the
    // old image or the whole new one, as a restore of either does after no cut, or be refused and leave
    // the store as it found it; and it must leave the old image or the whole new one.
    struct Restore {
        std::string file;  // the image, which must be the old one or the whole new one after the restore
        std::string arguments;
        std::function<void(sim::Pc&)> set_found;     // the store as the restore finds it
        std::function<std::string(sim::Pc&)> store;  // the whole of its state
    };

    std::string arguments;  // of the run that the power cuts

    // What runs on the new machine, in turn, after the restore; by default the run that was cut, then the
    // self-sense of another program. Each must end as it does after no cut.
    std::vector<Run> next_runs;
    // Besides: the Standard Error Codes with which a next run may fail where it passes after no cut.
    std::vector<std::string> next_run_errors;

    std::optional<Restore> restore;

    // Names that the program keeps for itself whatever their contents, as a work file of a fixed name: no
    // user's file is put there.
    std::vector<std::string> own_files;

    // Fits each new board beyond the program's healthy board, as the fixture's own board was fitted.
    std::function<void(sim::Pc&)> fit;

    // A long sweep is run in parts, each of every `parts`-th cut.
    size_t part = 0, parts = 1;
};
