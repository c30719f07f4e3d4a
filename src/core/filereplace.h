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
//   When the new file cannot be made or cannot take all of that (the folder
//   takes no new file, the group or an attribute is refused), or the name
//   cannot be replaced (a mount point, an immutable or append-only file),
//   the file is written in place as below.
// - Any other regular file (several hard links, another owner, reached
//   through a symbolic link): the file itself is overwritten, so that its
//   links, owner and attributes stay. The path is opened as it stands, so the
//   kernel's rules on links in shared folders apply. Its old bytes are read
//   into memory, and nothing is written unless its file system has the room
//   the overwrite needs (overwriteroom.h): where the file's blocks are
//   written over in place, the new bytes must fit in the free space plus what
//   the file already takes; where each block written needs a fresh one
//   (btrfs and other file systems that copy on write, a file that shares its
//   blocks with a reflinked copy or a snapshot, any file system not known to
//   write in place), the whole new size and a margin must be free. Else "No
//   space left on device" is raised and the file is untouched. What goes
//   beyond the old end is written and synced first; then the new bytes go
//   over the old ones, the rest is cut off and the file is synced, and a
//   duplicate of its descriptor is closed, so that a file system that reports
//   a failed write only on close (FUSE, network file systems) does so while
//   the old bytes can still be put back. The save has then succeeded: an error
//   from the last close (EINTR, EIO) can no longer cost the bytes and is not
//   reported. If writing, cutting, syncing or that close fails, the old bytes
//   that were written over and the old length are put back and synced before
//   the error is raised; should that fail, the file system is synced, so that
//   what the failed write took comes free, and it is tried once more. Should
//   that fail as well, the old bytes are saved to a rescue file
//   (rescuefile.h), beside the file or else in the temporary folder, and the
//   error says so (below). Reading the old bytes needs read access: a file
//   that may be written but not read is refused.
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
// On every path the file is synced, and a duplicate of its descriptor closed
// (where FUSE and network file systems report a write that failed), before
// its name changes or its old bytes are given up; what closing the file
// itself reports after that (EINTR, EIO) can no longer cost the bytes and
// is no failure of the save.
// One failure leaves the new text in place: when the folder cannot be synced
// after a rename, the error is raised although the file already holds it.
// One leaves the file damaged: when a file written in place can get its old
// bytes back neither at once nor after the file system was synced. The error,
// with the reason of the first failure, is then
//     Cannot write file "<path>": <reason>. The file was left damaged; its
//     old contents were saved as "<rescue path>".
// or, when no rescue file could be written,
//     Cannot write file "<path>": <reason>. The file was left damaged, and
//     its old contents are lost: no copy could be saved beside it or in
//     "<temporary folder>".
// A plain `Cannot write file` from a file written in place means that it
// holds its old bytes, whole.

#include <QByteArray>
#include <QString>

namespace vorlix {

void replaceFileContents(const QString& path, const QByteArray& bytes);

}  // namespace vorlix
