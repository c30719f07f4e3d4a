#pragma once
// File operations whose safe form differs between platforms.

#include <QString>

namespace vorlix {

// Renames the file or folder at from to to, in one atomic step that never
// replaces what already stands at to. Returns false when nothing was renamed
// (to is taken, from is gone, the folder is not writable, ...).
bool renameNoReplace(const QString& from, const QString& to);

}  // namespace vorlix
