#include "stagedfile.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <QRandomGenerator>

#include "fileattributes.h"
#include "formerfile.h"
#include "renamenoreplace.h"
#include "vorlixerror.h"

namespace vorlix {

namespace {

// How many fresh names are tried while each one is taken: a file system
// that says "File exists" to every name must not hold the Save for ever.
constexpr int kNameTries = 100;

QByteArray freshTemporaryName() {
    return ".vorlix-" + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
}

// A new file in the target's folder, written and stored whole before it
// takes the name it is for. It has no name at all where the file system has
// unnamed files (and /proc, through which one is named), so that a process
// killed before then leaves nothing; elsewhere it has a temporary name from
// the start. Whatever it has not handed over is removed when it goes.
class Staged {
public:
    Staged(const FilePlace& place, const QByteArray& name) : place_(place), name_(name) {}
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;
    ~Staged() { discard(); }

    // Closes the file and removes its temporary name, if it has one still.
    // False when that name cannot be removed: the file stays behind under
    // it, and is not tried again, so that what a message said stays true.
    bool discard() {
        fd_.reset();
        const bool removed = temporary_.isEmpty() || unlinkAt(dir(), temporary_.constData());
        temporary_.clear();
        return removed;
    }

    // The temporary name, while the file has one.
    const QByteArray& temporaryName() const { return temporary_; }

    // Makes the file with mode, as a created file would get it (the umask
    // and the folder's default ACL apply). False with errno set.
    bool open(mode_t mode) {
        if (::access("/proc/self/fd", X_OK) == 0) {
            fd_.reset(openAt(dir(), ".", O_WRONLY | O_TMPFILE, mode));
            if (fd_.valid()) return statFd(fd_.get(), made_);
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        }
        for (int tries = 0; tries < kNameTries; ++tries) {
            const QByteArray name = freshTemporaryName();
            fd_.reset(
                openAt(dir(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode));
            if (fd_.valid()) {
                temporary_ = name;
                return statFd(fd_.get(), made_);
            }
            if (errno != EEXIST) return false;
        }
        return false;  // EEXIST: a file system that finds every name taken
    }

    int fd() const { return fd_.get(); }

    // Writes all of bytes and stores them: synced, and flushed as close()
    // would, so that closing has nothing left to report once a name holds
    // the file.
    bool write(const QByteArray& bytes) {
        return writeAllAt(fd(), bytes.constData(), bytes.size(), 0) && syncFd(fd()) &&
               flushSynced(fd());
    }

    // Gives the file the target's name, where nothing may stand: a link and a
    // no-replace rename both refuse a name that was taken meanwhile. False
    // with errno set, EEXIST when the name is taken.
    bool takeFreeName() {
        if (temporary_.isEmpty())
            return linkAt(AT_FDCWD, selfLink().constData(), dir(), name(), AT_SYMLINK_FOLLOW);
        if (!renameAtKeepingTarget(dir(), temporary_.constData(), dir(), name())) return false;
        temporary_.clear();
        return true;
    }

    // Gives an unnamed file a temporary name, the step before replaceName().
    bool nameTemporarily() {
        for (int tries = 0; temporary_.isEmpty(); ++tries) {
            if (tries == kNameTries) return false;  // EEXIST
            const QByteArray name = freshTemporaryName();
            if (linkAt(AT_FDCWD, selfLink().constData(), dir(), name.constData(),
                       AT_SYMLINK_FOLLOW))
                temporary_ = name;
            else if (errno != EEXIST)
                return false;
        }
        return true;
    }

    // Puts the file, by its temporary name, in place of what stands at the
    // target's name, in one rename.
    bool replaceName() {
        if (!renameAt(dir(), temporary_.constData(), dir(), name())) return false;
        temporary_.clear();
        return true;
    }

    // The file is synced and flushed already: what close() says now can no
    // longer cost its bytes, and on Linux the descriptor goes whatever it
    // says, so it is no failure of the save.
    void close() { fd_.reset(); }

    // Takes the target's name away again if it still holds this file; never
    // what someone else put there meanwhile.
    // False when it still holds it.
    bool removeName() {
        struct stat now;
        if (statAt(dir(), name(), now, AT_SYMLINK_NOFOLLOW) && now.st_dev == made_.st_dev &&
            now.st_ino == made_.st_ino)
            return unlinkAt(dir(), name());
        return true;
    }

private:
    int dir() const { return place_.dir.get(); }
    const char* name() const { return name_.constData(); }
    QByteArray selfLink() const { return "/proc/self/fd/" + QByteArray::number(fd()); }

    const FilePlace& place_;
    const QByteArray name_;  // the name it is for
    Fd fd_;
    QByteArray temporary_;  // its temporary name; empty while unnamed or once renamed
    struct stat made_ {};
};

// What a failure left beside the target, added to its message: a temporary
// file that could not be removed, or a name that holds the new text although
// the folder could not be synced.
[[noreturn]] void failLeaving(const FilePlace& place, Staged& staged, int err, bool create) {
    const QByteArray left = staged.temporaryName();
    if (staged.discard()) {
        if (create) cannotCreate(place.path, err);
        cannotWrite(place.path, err);
    }
    throw VorlixError(writeFailure(place.path, err) +
                      QStringLiteral(". Its temporary file \"%1\" could not be removed.")
                          .arg(besidePath(place, left)));
}

[[noreturn]] void heldButNotSynced(const FilePlace& place, int err) {
    throw VorlixError(writeFailure(place.path, err) +
                      QStringLiteral(". The file holds the new text, but its folder could not "
                                     "be synced, so a power cut may undo the save."));
}

}  // namespace

void createNew(const FilePlace& place, const QByteArray& bytes, const FormerFile* former) {
    Staged staged(place, place.name);
    // Where the transcript stood, the new file is made private and then
    // given the transcript's own permissions, before any byte is in it.
    const bool likeFormer = former && standsWhere(*former, place);
    if (!staged.open(likeFormer ? 0600 : 0666)) cannotCreate(place.path, errno);
    if (likeFormer) giveAccessOf(*former, staged.fd());
    if (!staged.write(bytes)) failLeaving(place, staged, errno, false);
    if (!staged.takeFreeName()) {
        // EEXIST: something was put at the name since it was looked at; it
        // stays as it is.
        failLeaving(place, staged, errno, errno == EEXIST);
    }
    staged.close();
    // Nothing stood at the name before, so nothing may stand there after a
    // failure.
    if (!syncFolder(place)) {
        const int err = errno;
        if (!staged.removeName()) heldButNotSynced(place, err);
        cannotWrite(place.path, err);
    }
}

QByteArray createPrivate(const FilePlace& folder, const std::function<QByteArray()>& freshName,
                         const QByteArray& bytes) {
    for (int tries = 0; tries < kNameTries; ++tries) {
        const QByteArray name = freshName();
        Staged staged(folder, name);
        if (!staged.open(0600) || !staged.write(bytes)) return QByteArray();
        if (!staged.takeFreeName()) {
            if (errno == EEXIST) continue;
            return QByteArray();
        }
        staged.close();
        if (!syncFolder(folder)) {
            const int err = errno;
            staged.removeName();
            errno = err;
            return QByteArray();
        }
        return name;
    }
    errno = EEXIST;
    return QByteArray();
}

bool replaceByRename(const FilePlace& place, const struct stat& old, const QByteArray& bytes) {
    Staged staged(place, place.name);
    // Gives up on this way, for writing in place; never with a temporary
    // file left behind.
    const auto giveUp = [&] {
        const int err = errno;
        if (!staged.discard()) failLeaving(place, staged, err, false);
        return false;
    };
    if (!staged.open(0600) || !takeOver(place, staged.fd(), old)) return giveUp();
    if (!staged.write(bytes)) failLeaving(place, staged, errno, false);
    // The two steps follow each other at once: a process killed between
    // them leaves the temporary file, whole, beside the old one.
    if (!staged.nameTemporarily()) return giveUp();
    if (!staged.replaceName()) {
        // A name that cannot be replaced (a mount point, a file that is
        // immutable or append-only) may still be written in place, or
        // refused there with the reason that applies to the file itself.
        if (errno == EBUSY || errno == EPERM || errno == EACCES) return giveUp();
        failLeaving(place, staged, errno, false);
    }
    staged.close();
    // The new text is in place from here: a failure is still reported.
    if (!syncFolder(place)) heldButNotSynced(place, errno);
    return true;
}

}  // namespace vorlix
