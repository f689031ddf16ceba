// TORVSET on the host: the DOS from the environment, then the customiser.
// Exit code 20 means the host's DOS could not be started (a bad drive map);
// the customiser's own codes are told in customiser/torvset_main.h.
#include <cstdio>
#include <string>

#include "customiser/torvset_main.h"
#include "platform/dos.h"
#include "platform/host/host_dos.h"

namespace {
constexpr int host_start_failed = 20;
}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!host::dos_start(nullptr, error)) {
        std::fprintf(stderr, "TORVSET: %s\n", error.c_str());
        return host_start_failed;
    }
    host::dos_set_command_line(argc, argv);
    dos_terminate(torvset_main());
}
