/*
 * Drops the keys already waiting and those arriving during the delay.
 */
#include "fileops/external_programs.h"
#include "screen/keyboard.h"
#include "screen/speaker.h"

void settle_keys(int n) {
    flush_keyboard();
    delay(n);
    flush_keyboard();
}
