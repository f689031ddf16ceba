// The floor of a first screen: a program linked whole that takes the
// alternate screen, writes one full screen of 80 x 25 cells in colour and
// waits for a key ("q" ends it). What TORV's start is measured against.
#include <termios.h>
#include <unistd.h>

#include <cstring>

int main() {
    termios saved = {};
    const bool terminal = tcgetattr(0, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        cfmakeraw(&raw);
        tcsetattr(0, TCSANOW, &raw);
    }
    static char screen[80 * 25 + 25 * 16 + 64];
    std::size_t n = 0;
    auto put = [&](const char* text) {
        const std::size_t length = std::strlen(text);
        std::memcpy(screen + n, text, length);
        n += length;
    };
    put("\x1b[?1049h\x1b[?25l\x1b[H\x1b[37;44m");
    for (int row = 0; row < 25; ++row) {
        if (row > 0) put("\r\n");
        for (int column = 0; column < 80; ++column)
            screen[n++] = static_cast<char>('A' + (row + column) % 26);
    }
    if (write(1, screen, n) < 0) return 1;
    for (char key = 0; read(0, &key, 1) == 1 && key != 'q';) {
    }
    const char* back = "\x1b[0m\x1b[?25h\x1b[?1049l";
    if (write(1, back, std::strlen(back)) < 0) return 1;
    if (terminal) tcsetattr(0, TCSANOW, &saved);
    return 0;
}
