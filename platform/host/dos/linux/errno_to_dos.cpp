// Linux errors as DOS errors and critical errors.
#include "platform/host/dos/linux/errno_to_dos.h"

#include <cerrno>

namespace host::dos {

outcome from_errno(int error, uint8_t drive, bool write, uint16_t not_found) {
    switch (error) {
        // Reported as a write whatever the write argument says, since only an attempt to change
        // something meets a read-only file system.
        case EROFS:
            return device_error(drive, critical_code::write_protected, true);
        case EIO:
            return device_error(drive, write ? critical_code::write_fault : critical_code::read_fault, write);
        case ENOMEDIUM:
        case ENOTCONN:
        case ENODEV:
        case ENXIO:
        case ETIMEDOUT:
        case EHOSTDOWN:
        case EHOSTUNREACH:
            return device_error(drive, critical_code::drive_not_ready, write);
        // ESTALE belongs here because directory_replaced() hands it out: a directory that was
        // swapped ends as the caller's own not_found code.
        case ENOENT:
        case ENOTDIR:
        case ESTALE:
            return failure(not_found);
        case ENAMETOOLONG:
        case ELOOP:
            return failure(dos_error::path_not_found);
        case EMFILE:
        case ENFILE:
            return failure(dos_error::too_many_open_files);
        case EXDEV:
            return failure(dos_error::not_same_device);
        case ENOMEM:
            return failure(dos_error::insufficient_memory);
        // A full disk also ends as access_denied, so a caller that must tell the two apart asks
        // disk_full() before converting.
        case EACCES:
        case EPERM:
        case EEXIST:
        case ENOTEMPTY:
        case EISDIR:
        case EBUSY:
        case ETXTBSY:
        case ENOSPC:
        case EDQUOT:
        case EMLINK:
        case EFBIG:
            return failure(dos_error::access_denied);
        default:
            return failure(dos_error::general_failure);
    }
}

int last_error() {
    // Ask straight after the failed call: any library call in between may overwrite errno.
    return errno;
}

bool missing(int error) {
    return error == ENOENT;
}

bool name_taken(int error) {
    return error == EEXIST;
}

bool missing_on_the_way(int error) {
    // For a/b, ENOENT means that a or b is absent, ENOTDIR that a exists but is a plain file.
    return error == ENOENT || error == ENOTDIR;
}

bool interrupted(int error) {
    return error == EINTR;
}

bool disk_full(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

int directory_replaced() {
    return ESTALE;
}

int not_a_directory() {
    return ENOTDIR;
}

}  // namespace host::dos
