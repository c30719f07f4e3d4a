#pragma once
// Writing a whole new file beside the target before it takes the target's
// name: at a name where nothing stands, and for the user's own file, which
// a new one replaces in one rename. POSIX only; filereplace.h says what
// each promises.

#include <sys/stat.h>

#include <QByteArray>

#include "fileplace.h"

namespace vorlix {

// Makes a file holding bytes at a name where nothing stands; the name gets
// the file only once it is whole and stored. Raises VorlixError, leaving
// nothing at the name and no temporary file.
void createNew(const FilePlace& place, const QByteArray& bytes);

// Replaces the regular file at place, whose status is old, by a new file
// holding bytes, in a single rename. False, with nothing changed and no
// temporary file left, when the new file cannot be made to stand in for the
// old one; raises VorlixError when writing it fails.
bool replaceByRename(const FilePlace& place, const struct stat& old, const QByteArray& bytes);

}  // namespace vorlix
