// The names new files and directories get, and the books kept of them.
#include "platform/host/dos/naming/new_entry_names.h"

#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/code_page.h"
#include "platform/host/dos/naming/dos_name.h"
#include "platform/host/dos/services/drive_map.h"

namespace host::dos {

// A DOS name the listing has already given keeps its host name, case included; only a name without
// an entry is made afresh, README.TXT going in as readme.txt unless the drive keeps upper case.
bool new_host_name(dos_location& at) {
    long before = at.listing ? at.listing->given_dos(at.name) : -1;
    if (before >= 0) {
        at.host_name = at.listing->host_name(at.listing->entries[before]);
        return true;
    }
    return dos_name_to_host(drives[at.drive].upper ? at.name : downcase_name(at.name), at.host_name);
}

bool carry_listed_host_name(dos_location& at, std::string_view source_host) {
    if (at.listing == nullptr) return false;
    const directory_listing& listing = *at.listing;
    long holder = listing.given_dos(at.name);
    if (holder >= 0 && listing.host_name(listing.entries[holder]) != source_host) return false;
    long same = listing.given_host(source_host);
    // A host name already in the books passes only if its entry is gone and had this same DOS
    // name; otherwise one host name would answer to two.
    if (same >= 0 &&
        (listing.entries[same].present || listing.dos_name(listing.entries[same]).view() != at.name))
        return false;
    at.host_name = source_host;
    at.carried = true;
    return true;
}

bool carry_host_name(dos_location& at, std::string_view source_host) {
    if (!carry_listed_host_name(at, source_host)) return false;
    // The file system decides what clashes (case-blind ones too).
    struct stat st;
    // lstat, so that a dangling link counts as a clash too; an error other than a missing name
    // also refuses.
    if (sys.lstat(at.path().c_str(), &st) == 0 || !missing(last_error())) {
        at.host_name.clear();
        at.carried = false;
        return false;
    }
    return true;
}

void note_added(dos_location& at) {
    if (at.listing == nullptr) return;
    // The copy stops one byte short, since string::copy writes no NUL and the zeroed last byte
    // must stay.
    short_name wanted{{0}, static_cast<uint8_t>(at.name.size())};
    at.name.copy(wanted.text, sizeof wanted.text - 1);
    // Without a carried name, or when add_as refuses the wanted pair, the host name is added
    // alone.
    if (!at.carried || at.listing->add_as(at.host_name, wanted) < 0) at.listing->add(at.host_name);
    note_own_change(*at.listing);
}

void note_removed(dos_location& at) {
    if (at.listing == nullptr) return;
    // Found by host name, so at.host_name must still be the deleted entry's.
    at.listing->remove(at.host_name);
    note_own_change(*at.listing);
}

}  // namespace host::dos
