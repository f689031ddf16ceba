// The drives' roots: looked at through no symbolic link that was not on
// the way when the run first looked (a directory above a root swapped for
// a link leads out of the drive: the drive is not ready then), and taken
// as last looked at while every directory of the way is watched and none
// of them changed (see root_way.h), so that a DOS call that takes a path
// does not look at its drive's root each time.
//
// Looked at each time instead: a remote drive, a drive whose links lead
// out as the user chose, a way that held a link at the run's first look
// (followed as it was), a way whose watches cannot be had.
#pragma once

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/services/critical_error.h"

namespace host::dos {

// The root of drive into st: a drive that is not mapped, whose root is gone
// or no directory, or reached through a link put on its way, is "drive
// not ready". may_trust: the change queue was drained just now, and the
// root may be taken as last looked at.
outcome drive_root(int drive, bool may_trust, struct stat& st);

// A new run: every root looked at anew.
void forget_drive_roots();

}  // namespace host::dos
