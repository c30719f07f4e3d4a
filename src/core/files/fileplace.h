#pragma once
// Where a file is written: the folder and the name of one path, with the
// folder opened once, so that every later step works through the *at()
// calls in that same folder; and the errors that every way of writing a
// file raises. POSIX only.

#include <sys/stat.h>

#include <QByteArray>
#include <QString>

#include "filedescriptor.h"

namespace vorlix {

struct FilePlace {
    QString path;
    QByteArray encoded;  // path in the file system's encoding
    QByteArray name;     // its last component
    Fd dir;              // its folder
    bool dirSyncable = false;
};

// Fills place for path. Raises VorlixError (`Cannot create file`) when the
// path names no place a file could be made at (it ends in a slash, "." or
// "..") or its folder cannot be opened.
void openPlace(FilePlace& place, const QString& path);

// Splits a path in the file system's encoding at its last slash: the folder
// ("." where there is none, "/" for the root) and the last component.
void splitPath(const QByteArray& path, QByteArray& folder, QByteArray& name);

// The path of another name in place's folder, spelt as place's path is.
QString besidePath(const FilePlace& place, const QByteArray& name);

// Syncs the folder, so that a new or changed name survives a power cut.
// True also where the folder cannot be synced at all.
bool syncFolder(const FilePlace& place);

// `Cannot create file "<path>": <reason>` for a file that cannot be opened
// or made, `Cannot write file "<path>": <reason>` for writing, syncing or
// renaming; the reason is the system's own text for err.
[[noreturn]] void cannotCreate(const QString& path, int err);
// The message that cannotWrite() raises.
QString writeFailure(const QString& path, int err);
[[noreturn]] void cannotWrite(const QString& path, int err);
// Refuses what is no regular file: "Is a directory" or "not a regular file".
[[noreturn]] void notAFile(const QString& path, const struct stat& st);

}  // namespace vorlix
