// What the host may take as known without looking again: a listing whose
// directory the kernel watches is trusted until an event says otherwise,
// and the events are applied to it in place (a name that came is added as
// a name seen later is, a name that left is marked gone). A directory's own
// move, delete or attribute change, the end of its watch and an overflow
// of the queue make listings be read anew.
//
// Drives that no watch can vouch for fall back to looking again: a remote
// drive (its flag, or a network file system, where another machine's
// changes send no event), a directory whose watch could not be added (the
// watch limit), a listing whose watch was released.
#pragma once

#include <cstdint>

#include "platform/host/dos/naming/directory_listing.h"

namespace host::dos {

// Applies every event queued so far. Called at the start of each service
// that answers from what is trusted, never on plain reads and writes.
void drain_changes();

// Before the listing's directory is read: a watch on it, when it can have
// one, so that no change after the read goes unseen.
void watch_for_read(directory_listing& listing);
// The listing's watch holds: what it shows is what the directory holds,
// with the events drained so far applied.
bool vouched_for(const directory_listing& listing);

// The listing's stamp (taken when it was read) is its directory's as it
// is now: its watch holds and no name came into it or left it since, and
// nothing changed the directory itself (which makes it read anew).
bool stamp_holds(const directory_listing& listing);

// The listing is dropped (or no longer worth a watch): its watch released.
void release_listing_watch(uint32_t number);
// Every watch released, for a new run.
void forget_watches();

// A number that changes with every event that can change how a path
// resolves (a directory removed, moved, its rights changed, a watch ended,
// an overflow): what was resolved at the same number still holds.
uint64_t structure_generation();

}  // namespace host::dos
