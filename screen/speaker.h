// The speaker and short waits.
#pragma once

// About 2,330 Hz for 10 delay ticks.
void beep();
// Waits n ticks of 16,384 microseconds.
void delay(int n);
