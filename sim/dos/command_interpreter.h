// COMMAND.COM as a program starts it for one command. It knows `copy source target >nul`.
#pragma once

#include "sim/dos/dos.h"

namespace sim {

class CommandInterpreter : public Device {
public:
    explicit CommandInterpreter(Board& board);

    std::vector<std::string> commands;

private:
    void execute(const std::string& tail);

    Dos& dos_;
};

// A further drive, in a scratch folder of its own.
class ScratchDrive : public Device {
public:
    ScratchDrive(Board& board, char letter);
    ~ScratchDrive() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

}  // namespace sim
