#include "filereplace.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileplace.h"
#include "inplacewrite.h"
#include "stagedfile.h"

namespace vorlix {

namespace {

// A file that the user may not write is not replaced, though a rename needs
// only the folder's permission: its read-only mark is the owner's word.
// Asked for the effective user, as opening it would be, so root still may.
// Only a plain refusal counts; any other answer leaves the decision to the
// calls that write.
void refuseIfNotWritable(const FilePlace& place) {
    if (!accessAt(place.dir.get(), place.name.constData(), W_OK) && errno == EACCES)
        cannotWrite(place.path, EACCES);
}

}  // namespace

void replaceFileContents(const QString& path, const QByteArray& bytes, const FormerFile* former) {
    FilePlace place;
    openPlace(place, path);
    struct stat st;
    if (!statAt(place.dir.get(), place.name.constData(), st, AT_SYMLINK_NOFOLLOW)) {
        if (errno != ENOENT) cannotCreate(path, errno);
        createNew(place, bytes, former);
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        // Look at what the link leads to without opening it: opening a
        // device or a FIFO can already do something.
        struct stat to;
        if (!statAt(place.dir.get(), place.name.constData(), to, 0)) cannotCreate(path, errno);
        if (!S_ISREG(to.st_mode)) notAFile(path, to);
        refuseIfNotWritable(place);
        writeInPlace(place, bytes);
        return;
    }
    if (!S_ISREG(st.st_mode)) notAFile(path, st);
    refuseIfNotWritable(place);
    if (st.st_nlink == 1 && st.st_uid == ::geteuid() && replaceByRename(place, st, bytes)) return;
    writeInPlace(place, bytes);
}

}  // namespace vorlix
