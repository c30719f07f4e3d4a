#pragma once
// Writing a whole file so that a failure never costs what stood there.
//
// replaceFileContents(path, bytes) makes the file at path hold exactly bytes.
// It returns only when the bytes have reached the storage device: the file is
// synced before it takes the name, and its folder is synced after a name was
// made or changed, so a power cut right after success keeps the new text.
// What it does depends on what stands at path:
//
// - Nothing: the file is made without a name in the folder, with the
//   permissions a created file gets, written and synced, and only then
//   linked to the name. The link refuses a name that was taken meanwhile;
//   a link at the name is never followed. Where the file system has no
//   unnamed files, the file is written under a temporary name
//   (".vorlix-<hex>.tmp") beside the target and then renamed to the name
//   by a rename that refuses to replace; where there is none, linked to the
//   name, and the temporary name removed; where neither exists, the name is
//   looked at and then renamed to plainly, so that a file made there in
//   between would be replaced. On any failure nothing is left at the name,
//   and no temporary file. A killed process leaves the name holding nothing
//   or the whole text, and nothing else; where there are no unnamed files
//   it may leave the temporary file, whole or in part, as well.
// - A regular file with one link, owned by the user the program runs as and
//   not reached through a symbolic link: a new file is written beside it in
//   the same folder, with the old file's group, permission bits and extended
//   attributes (ACLs included), synced, and renamed over it in one step. On
//   failure the old file is untouched and no temporary file is left. Where
//   the file system has unnamed files, the new file gets a name only once it
//   is whole, synced and flushed (where NFS and FUSE report what close()
//   would): a temporary name, and at once the rename; it is closed after.
//   A killed process leaves at the name the old text or the new, whole.
//   Killed in the instant between those two calls it leaves the temporary
//   file too, holding the whole new text; at any other moment nothing else.
//   Where there are no unnamed files, the new file has its temporary name
//   from the start, and a killed process may leave it, whole or in part.
//   A failure to close the file after the rename is raised with the new
//   text in place, as one to sync the folder is (below).
//   When the new file cannot be made or cannot take all of that (the folder
//   takes no new file, the group or an attribute is refused), or the name
//   cannot be replaced (a mount point, an immutable or append-only file),
//   the file is written in place as below.
// - Any other regular file (several hard links, another owner, reached
//   through a symbolic link): the file itself is overwritten, so that its
//   links, owner and attributes stay. The path is opened as it stands, so the
//   kernel's rules on links in shared folders apply. Before anything is
//   written, the new bytes must fit in the free space plus what the file
//   already takes, and its old bytes are read into memory. What goes beyond
//   the old end is written and synced first; then the new bytes go over the
//   old ones, the rest is cut off and the file is synced, so blocks it holds
//   are reused, not allocated anew. If writing, cutting or syncing fails, the
//   old bytes and length are put back and synced before the error is raised.
//   Reading the old bytes needs read access: a file that may be written but
//   not read is refused.
// - A folder, a FIFO, a device or a socket, also through a link, or a link to
//   nothing: refused before anything is opened for writing; nothing changes,
//   and a FIFO is never opened, so nothing waits for a reader.
//
// Failures raise VorlixError with `Cannot create file "<path>": <reason>` when
// the file cannot be opened or made, and `Cannot write file "<path>":
// <reason>` when writing, syncing or renaming fails. The reason is the
// system's own text for the error ("Permission denied", "Read-only file
// system", "No space left on device", "Input/output error"), "Is a directory"
// for a folder and "not a regular file" for anything else that is no file.
// One failure leaves the new text in place: when the folder cannot be synced
// after a rename, the error is raised although the file already holds it.

#include <QByteArray>
#include <QString>

namespace vorlix {

void replaceFileContents(const QString& path, const QByteArray& bytes);

}  // namespace vorlix
