#pragma once
// Open's rename: the chosen file takes its "_original.txt" name without
// ever replacing what stands there, on whatever file system it lies.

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

}  // namespace vorlix
