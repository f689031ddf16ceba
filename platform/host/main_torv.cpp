// TORV.EXE on the host: the DOS from the environment, the PC in this
// terminal, then the program.
#include <string>

#include "core/torv_main.h"
#include "platform/host/dos/services/start_message.h"
#include "platform/host/host_dos.h"
#include "platform/host/pc_machine.h"
#include "platform/host/terminal/terminal_front_end.h"

namespace {
// Start-up failures of the host itself, before the program owns the screen.
constexpr int host_start_failed = 2;
}  // namespace

int main(int argc, char** argv) {
    // The threads wake while the terminal is set up and the listing read.
    host::dos_start_describers();
    std::string error;
    host::dos_set_command_line(argc, argv);
    if (!host::dos_start(nullptr, error)) {
        host::report_start_failure("TORV", error);
        return host_start_failed;
    }
    if (!host::start_terminal_front_end(error)) {
        host::report_start_failure("TORV", error);
        return host_start_failed;
    }
    host::connect_console_to_pc();
    torv_main();
}
