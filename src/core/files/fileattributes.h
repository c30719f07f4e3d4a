#pragma once
// Making a new file stand in for an old one in the eyes of everyone who uses
// it: the old file's group, permission bits and extended attributes (ACLs,
// user attributes, security labels). POSIX only.

#include <sys/stat.h>

#include <QByteArray>
#include <map>
#include <optional>

#include "fileplace.h"

namespace vorlix {

// Gives the file open at fd the group, permission bits and extended
// attributes of the file at place, whose status is old; the new file's owner
// must be old's already. The attributes are read from the file that stands
// at the name, opened without following a link and checked to be old, never
// by its path, so a folder swapped in meanwhile cannot lend its own. False
// when any of it cannot be done; the new file is then no stand-in and must
// not take the old one's name.
bool takeOver(const FilePlace& place, int fd, const struct stat& old);

// A file's extended attributes, name to value.
using Attributes = std::map<QByteArray, QByteArray>;

// The value of the extended attribute name of the file at path, which is
// followed; nullopt with errno set when it cannot be read (ENODATA: the
// file has none by that name).
std::optional<QByteArray> attributeAt(const QByteArray& path, const char* name);

}  // namespace vorlix
