#pragma once
// Keeping the old contents of a file that a failed write left damaged: when
// its old bytes could not be put back, they are written to a new file of
// their own, and the error that ends the save says where. POSIX only.
//
// The rescue file is made beside the file, in the folder of the name it was
// saved under; if that folder takes none (it is on the same full disk, as a
// rule), in the user's temporary folder (TMPDIR, else /tmp). It is named
// `<name>.vorlix-rescue-<8 hex digits>`, the name cut short at a character's
// start where the whole would be too long. It is created exclusively, never
// through a link, with permission bits 0600, since the old text may be
// private and the rescue file belongs to whoever runs the program, not to the
// owner of the file; it is synced, and then its folder. A rescue file that
// cannot be written whole is removed again.

#include <QByteArray>

#include "fileplace.h"

namespace vorlix {

// Saves old, the contents the file at place had before the write that failed
// with err, and raises VorlixError:
//     Cannot write file "<path>": <reason>. The file was left damaged; its old
//     contents were saved as "<rescue path>".
// or, when no rescue file could be written in either folder:
//     Cannot write file "<path>": <reason>. The file was left damaged, and its
//     old contents are lost: no copy could be saved beside it or in
//     "<temporary folder>".
// The reason is the system's own text for err.
[[noreturn]] void leftDamaged(const FilePlace& place, int err, const QByteArray& old);

}  // namespace vorlix
