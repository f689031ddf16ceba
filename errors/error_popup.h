// Where a failure reaches the user.
#pragma once

// Shows error_code's message in a popup and waits for a key typed after it
// appeared; afterwards error_code is 255 and no critical code is pending.
void show_error();
