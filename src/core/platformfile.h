#pragma once
// File operations whose safe form differs between platforms.

#include <QString>

namespace vorlix {

// Renames the file or folder at from to to, never replacing what already
// stands at to. Returns false when nothing was renamed (to is taken, from is
// gone, the folder is not writable, ...).
//
// The step is atomic where the file system offers a no-replace rename or hard
// links. Where it offers neither (some shared folders and FUSE mounts), the
// name is checked to be free and then renamed plainly: something created at
// to in between would be replaced, which such a file system leaves no way to
// prevent.
bool renameNoReplace(const QString& from, const QString& to);

// Test seam: makes the no-replace rename and the hard link that
// renameNoReplace tries first fail with these errno values without running,
// as on a file system that lacks them; 0 lets the step run.
struct RenameFaults {
    int noReplaceRename = 0;
    int hardLink = 0;
};
void setRenameFaultsForTesting(const RenameFaults& faults);

}  // namespace vorlix
