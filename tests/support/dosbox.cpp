/*
 * Puts the programs, a batch file and a configuration on the drive, runs DOSBox there without
 * screen or sound, and judges the run by its exit status and by a file that the batch writes last.
 */
#include "tests/support/dosbox.h"

#include <cstdlib>

bool run_in_dosbox(const Drive& drive, const std::vector<std::string>& programs,
                   const std::vector<std::string>& batch, const std::string& settings) {
    const auto copy = [&](const std::string& name) {
        std::filesystem::copy_file(program_file(name), drive.path_of(name + ".exe"),
                                   std::filesystem::copy_options::overwrite_existing);
    };
    copy("kolmu");
    for (const std::string& program : programs) copy(program);

    std::string lines;
    for (const std::string& line : batch) lines += line + "\r\n";
    drive.write("run.bat", lines + "echo done>done.txt\r\nexit\r\n");
    // A done.txt from an earlier run on the same drive would make a batch that never finished look
    // complete.
    std::filesystem::remove(drive.path_of("done.txt"));
    drive.write(
        "dosbox.cfg",
        "[cpu]\ncore=normal\ncycles=fixed 200000\n[mixer]\nnosound=true\n[midi]\nmpu401=none\nmididevice=none\n"
        "[dos]\nems=false\n" +
            settings + "\n[autoexec]\nmount c .\nc:\nrun.bat\n");

    // The configuration's name is in capitals because Drive::write stores it so. A hung run is
    // killed after 240 seconds and returns false.
    const std::string command = "cd '" + drive.folder().string() +
                                "' && HOME=. SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                "timeout -s KILL 240 dosbox -conf DOSBOX.CFG >dosbox.log 2>&1 </dev/null";
    return std::system(command.c_str()) == 0 && drive.has("done.txt");
}
