#pragma once
// Writing a file in place: the file itself is overwritten, so that its
// links, owner and attributes stay. POSIX only; filereplace.h says what it
// promises.

#include <QByteArray>

#include "fileplace.h"

namespace vorlix {

// Makes the regular file at place hold bytes. Raises VorlixError.
void writeInPlace(const FilePlace& place, const QByteArray& bytes);

}  // namespace vorlix
