// TORVSET on the host: the DOS from the environment, then the customiser.
// Exit code 20 means the host's DOS could not be started (a bad drive map or
// code page); 21 that DOS cannot be given the directory TORVSET was started
// in, so that it would work on other files than the ones beside the user.
// The customiser's own codes are told in customiser/torvset_main.h.
#include <string>

#include "customiser/torvset_main.h"
#include "platform/dos.h"
#include "platform/host/dos/services/start_message.h"
#include "platform/host/host_dos.h"

namespace {
constexpr int host_start_failed = 20;
constexpr int start_directory_unreachable = 21;
}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!host::dos_start(nullptr, error)) {
        host::report_start_failure("TORVSET", error);
        return host_start_failed;
    }
    if (!host::dos_enter_start_directory(error)) {
        host::report_start_failure("TORVSET", error);
        return start_directory_unreachable;
    }
    host::dos_set_command_line(argc, argv);
    dos_terminate(torvset_main());
}
