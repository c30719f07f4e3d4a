#pragma once
// Writing a whole file so that a failure never costs what stood there.
// Linux only: it relies on unnamed files (O_TMPFILE), /proc/self/fd,
// syncfs() and the file systems' own types.
//
// The map: what stands at the path → how it is written → what a failure or
// a killed process leaves (a power cut leaves the same: every step below
// syncs before the next one may cost the earlier state).
//
//   nothing                → a new file, named once whole (stagedfile.h)
//                          → nothing at the name, or the whole new text
//   the user's own file,   → a new file renamed over it (stagedfile.h)
//   one link, no symlink   → the old text or the new, whole
//   any other regular file → written in place, after its old text went to
//   (hard links, another   a backup file (inplacewrite.h, backupfile.h)
//   owner, a symlink, or   → the old text or the new in the file; killed
//   the rename refused)      mid-write, the old text whole in the backup
//   a file the user may    → refused first: "Permission denied"
//   not write
//   anything else          → refused first, nothing opened for writing
//
// replaceFileContents(path, bytes, former) makes the file at path hold
// exactly bytes. It returns only when the bytes have reached the storage
// device: the file is synced before it takes the name, and its folder is
// synced after a name was made or changed, so a power cut right after
// success keeps the new text. A folder that the user may search but not
// read cannot be opened to be synced; there a new name is made all the
// same, and a power cut right after success may lose it.
// What it does depends on what stands at path:
//
// - Nothing: the file is made without a name in the folder, written and
//   synced, and only then linked to the name. It gets the permissions a
//   created file gets (the umask and the folder's default ACL apply), but
//   where former stood (formerfile.h: the transcript that Open renamed
//   away, at this folder and name) it is made private and given former's
//   permission bits, group and ACL before a byte is written, or less where
//   the user may not give them: the cleaned text is never readable by more
//   people than the transcript was. The link refuses a name that was taken
//   meanwhile; a link at the name is never followed. Where the file system
//   has no unnamed files, the file is written under a temporary name
//   (".vorlix-<hex>.tmp") beside the target and then renamed to the name by
//   a rename that refuses to replace; where there is none, linked to the
//   name, and the temporary name removed; where neither exists, the name is
//   looked at and then renamed to plainly, so that a file made there in
//   between would be replaced. On any failure nothing is left at the name,
//   and no temporary file. A killed process leaves the name holding nothing
//   or the whole text, and nothing else; where there are no unnamed files
//   it may leave the temporary file, whole or in part, as well.
// - An existing file that the effective user may not write (its permission
//   bits or ACL say so): refused before anything changes, with
//   `Cannot write file "<path>": Permission denied`, though the folder
//   would let a rename replace it. Root still may.
// - A regular file with one link, owned by the user the program runs as and
//   not reached through a symbolic link: a new file is written beside it in
//   the same folder, with the old file's group, permission bits and extended
//   attributes (ACLs included; read from the file that stands at the name,
//   never by its path), synced, and renamed over it in one step. On failure
//   the old file is untouched and no temporary file is left. Where the file
//   system has unnamed files, the new file gets a name only once it is
//   whole, synced and flushed (where NFS and FUSE report what close() would):
//   a temporary name, and at once the rename; it is closed after. A killed
//   process leaves at the name the old text or the new, whole. Killed in
//   the instant between those two calls it leaves the temporary file too,
//   holding the whole new text; at any other moment nothing else. Where
//   there are no unnamed files, the new file has its temporary name from
//   the start, and a killed process may leave it, whole or in part. When
//   the new file cannot be made or cannot take all of that (the folder
//   takes no new file, the group or an attribute is refused), or the name
//   cannot be replaced (a mount point, an immutable or append-only file),
//   the file is written in place as below.
// - Any other regular file (several hard links, another owner, reached
//   through a symbolic link): the file itself is overwritten, so that its
//   links, owner and attributes stay. The path is opened as it stands, so the
//   kernel's rules on links in shared folders apply. Its old bytes are read
//   and kept in a backup file, synced (backupfile.h: beside the file, else
//   in the temporary folder); where no backup can be made, nothing is
//   written and the error says so. Then nothing is written unless its file
//   system has the room the overwrite needs (overwriteroom.h): where the
//   file's blocks are written over in place, the new bytes must fit in the
//   free space plus what the file already takes; where each block written
//   needs a fresh one (btrfs and other file systems that copy on write, a
//   file that shares its blocks with a reflinked copy or a snapshot, any
//   file system not known to write in place), the whole new size and a
//   margin must be free, and is claimed for a moment, so that a quota the
//   free space figures do not show is met too. Else "No space left on
//   device" (or "Disk quota exceeded") is raised and the file is untouched. The write itself is
//   told in inplacewrite.cpp. Once the new bytes are synced the backup is removed. If writing,
//   cutting, syncing or the close that reports a failed write fails, the old bytes that were
//   written over and the old length are put back and synced (after a sync of the whole file system,
//   should the first try fail), and the backup is removed; should that fail as well, the error
//   names the backup (below). A killed process leaves the file old or new, or torn with the backup
//   holding the old text whole; killed while the backup is made, where there are no unnamed files,
//   it may leave the backup's temporary file in part. Reading the old bytes needs read access: a
//   file that may be written but not read is refused.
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
// A plain `Cannot write file` or `Cannot create file` means that nothing
// changed: the old file is whole at the name, or nothing stands there, and
// nothing was left beside it. Where that is not so, the message goes on to
// say what is:
//     Cannot write file "<path>": <reason>. The file holds the new text, but
//     its folder could not be synced, so a power cut may undo the save.
//     Cannot write file "<path>": <reason>. Its temporary file "<temporary
//     path>" could not be removed.
//     Cannot write file "<path>": <reason>. It was left as it was: its old
//     contents could not be saved first, beside it or in "<temporary
//     folder>".
//     Cannot write file "<path>": <reason>. The file was left damaged; its
//     old contents were saved as "<backup path>".

#include <QByteArray>
#include <QString>

namespace vorlix {

struct FormerFile;

void replaceFileContents(const QString& path, const QByteArray& bytes,
                         const FormerFile* former = nullptr);

}  // namespace vorlix
