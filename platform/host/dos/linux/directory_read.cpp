// readdir tells its end and its failure apart only by errno.
#include "platform/host/dos/linux/directory_read.h"

#include <cerrno>

namespace host::dos {

dirent* read_entry(DIR* dir, int& error) {
    errno = 0;
    dirent* entry = sys.readdir(dir);
    error = entry == nullptr ? errno : 0;
    return entry;
}

}  // namespace host::dos
