#pragma once
// Writing a whole new file beside the target before it takes the target's
// name: at a name where nothing stands, and for the user's own file, which
// a new one replaces in one rename. POSIX only; filereplace.h says what
// each promises.

#include <sys/stat.h>

#include <QByteArray>
#include <functional>

#include "fileplace.h"

namespace vorlix {

struct FormerFile;

// Makes a file holding bytes at a name where nothing stands; the name gets
// the file only once it is whole and stored. It gets the permissions a
// created file gets, or, where former stood (formerfile.h), former's. Raises
// VorlixError, leaving nothing at the name and no temporary file; where that
// cannot be kept (a temporary file that cannot be removed, a name that
// cannot be taken back after its folder failed to sync), the message says
// what was left.
void createNew(const FilePlace& place, const QByteArray& bytes, const FormerFile* former = nullptr);

// Makes a file holding bytes, private to the user (permission bits 0600),
// in the folder open as folder.dir, at a name that freshName gives that is
// free (a fresh one while a name is taken, up to 100). The name gets the
// file only once it is whole and synced, and the folder is synced after.
// Returns the name; the empty text with errno set on failure, and nothing
// left, but where there are no unnamed files a process killed meanwhile may
// leave a temporary file (".vorlix-<hex>.tmp").
QByteArray createPrivate(const FilePlace& folder, const std::function<QByteArray()>& freshName,
                         const QByteArray& bytes);

// Replaces the regular file at place, whose status is old, by a new file
// holding bytes, in a single rename. False, with nothing changed and no
// temporary file left, when the new file cannot be made to stand in for the
// old one; raises VorlixError when writing it fails, leaving the old file,
// or, when the folder cannot be synced after the rename, the new one.
bool replaceByRename(const FilePlace& place, const struct stat& old, const QByteArray& bytes);

}  // namespace vorlix
