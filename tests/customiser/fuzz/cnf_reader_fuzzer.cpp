// libFuzzer entry for the CNF reader: any bytes as TORV.CNF. The reader
// must end, stay inside its buffers and record (the sanitizers watch), and
// leave every text slot ended by a NUL.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "customiser/cnf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* stream = std::tmpfile();
    if (stream == nullptr) return 0;
    if (size != 0 && std::fwrite(data, 1, size, stream) != size) {
        std::fclose(stream);
        return 0;
    }
    std::rewind(stream);
    cnf_settings settings = {};
    cnf_status status = read_cnf(stream, settings);
    std::fclose(stream);
    if (status == cnf_status::read_failed) std::abort();
    for (const auto& label : settings.key_labels)
        if (label[cnf_label_size - 1] != '\0') std::abort();
    for (const auto& mask : settings.mask_ext)
        if (mask[cnf_mask_size - 1] != '\0') std::abort();
    for (const auto& tool : settings.tools)
        if (tool[cnf_tool_size - 1] != '\0') std::abort();
    return 0;
}
