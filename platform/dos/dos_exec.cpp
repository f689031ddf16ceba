// The command interpreter: EXEC of the program COMSPEC names, with "/C"
// and the command line as its command tail.
#include <cstring>

#include "platform/dos.h"
#include "platform/dos/interrupt_call.h"
#include "platform/dos/real_mode.h"

extern "C" uint32_t dos_exec_program(const char* path, void* block);

namespace {

constexpr uint16_t environment_segment_offset = 0x2C;
constexpr uint16_t first_fcb_offset = 0x5C;
constexpr uint16_t second_fcb_offset = 0x6C;
constexpr uint32_t exec_failed = 0x10000;
constexpr char interpreter_switch[] = " /C ";
// A command tail holds its length, at most 126 characters and a carriage
// return.
constexpr unsigned longest_tail = 126;
constexpr unsigned longest_path = 80;

#pragma pack(push, 1)
struct exec_parameters {
    uint16_t environment;  // 0: the child gets a copy of ours
    uint16_t tail_offset, tail_segment;
    uint16_t first_fcb_offset, first_fcb_segment;
    uint16_t second_fcb_offset, second_fcb_segment;
};
#pragma pack(pop)

uint8_t command_tail[longest_tail + 2];
char interpreter_path[longest_path];
exec_parameters parameters;

bool names_comspec(uint16_t segment, uint16_t at) {
    const char* name = "COMSPEC=";
    for (unsigned i = 0; name[i] != 0; ++i) {
        if (real_mode::far_byte(segment, static_cast<uint16_t>(at + i)) != static_cast<uint8_t>(name[i]))
            return false;
    }
    return true;
}

// The environment is a run of NUL-terminated "NAME=value" texts, ended by
// an empty one, in a segment of its own.
bool find_interpreter() {
    uint16_t segment = real_mode::far_word(dos_psp_segment, environment_segment_offset);
    if (segment == 0) return false;
    for (uint16_t at = 0; at < 0x7FFF && real_mode::far_byte(segment, at) != 0;) {
        if (names_comspec(segment, at)) {
            at = static_cast<uint16_t>(at + 8);
            unsigned length = 0;
            for (; length + 1 < longest_path; ++length) {
                char c = static_cast<char>(real_mode::far_byte(segment, static_cast<uint16_t>(at + length)));
                if (c == 0) break;
                interpreter_path[length] = c;
            }
            interpreter_path[length] = 0;
            return length > 0;
        }
        while (real_mode::far_byte(segment, at) != 0)
            ++at;
        ++at;
    }
    return false;
}

bool make_command_tail(const char* command_line) {
    size_t length = std::strlen(interpreter_switch) + std::strlen(command_line);
    if (length > longest_tail) return false;
    command_tail[0] = static_cast<uint8_t>(length);
    std::strcpy(reinterpret_cast<char*>(command_tail + 1), interpreter_switch);
    std::strcat(reinterpret_cast<char*>(command_tail + 1), command_line);
    command_tail[1 + length] = '\r';
    return true;
}

void fill_parameters() {
    uint16_t data = real_mode::data_segment();
    parameters = {0,
                  real_mode::offset_of(command_tail),
                  data,
                  first_fcb_offset,
                  dos_psp_segment,
                  second_fcb_offset,
                  dos_psp_segment};
}

int interpreter_exit_status() {
    return dos_call(0x4D00).al();
}

}  // namespace

int dos_run_command(const char* command_line) {
    if (!find_interpreter() || !make_command_tail(command_line)) return -1;
    fill_parameters();
    if ((dos_exec_program(interpreter_path, &parameters) & exec_failed) != 0) return -1;
    return interpreter_exit_status();
}

// A DOS file name holds none of the characters the interpreter reads as
// redirection or a second command (DOS refuses them in names), so it is
// appended as it is; a name that holds one is not run. The user's own
// pager or editor is a thing of the host: DOS runs the tool command or
// nothing.
int dos_run_tool(const char* tool_command, const char* file_name, int) {
    static char command_line[longest_tail + 1];
    if (std::strlen(tool_command) + 1 + std::strlen(file_name) > longest_tail) return -1;
    for (const char* c = file_name; *c != 0; ++c) {
        if (std::strchr("<>|\" ", *c) != nullptr) return -1;
    }
    std::strcpy(command_line, tool_command);
    std::strcat(command_line, " ");
    std::strcat(command_line, file_name);
    return dos_run_command(command_line);
}
