#pragma once
// Renaming without ever replacing what stands at the new name, on whatever
// file system the names lie: Open's rename of the chosen file to its
// "_original.txt" name, and the step by which Save gives a new file a name
// where nothing stood.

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

// The same in folders open at fromDir and toDir. False with errno set,
// EEXIST when to is taken.
bool renameAtKeepingTarget(int fromDir, const char* from, int toDir, const char* to);

}  // namespace vorlix
