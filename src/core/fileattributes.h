#pragma once
// Making a new file stand in for an old one in the eyes of everyone who uses
// it: the old file's group, permission bits and extended attributes (ACLs,
// user attributes, security labels). POSIX only.

#include <sys/stat.h>

#include "fileplace.h"

namespace vorlix {

// Gives the file open at fd the group, permission bits and extended
// attributes of the file at place, whose status is old; the new file's owner
// must be old's already. False when any of it cannot be done; the new file
// is then no stand-in and must not take the old one's name.
bool takeOver(const FilePlace& place, int fd, const struct stat& old);

}  // namespace vorlix
