// The program's entry: start-up, then the main loop, which ends only
// through quit_program.
#pragma once

[[noreturn]] void torv_main();
