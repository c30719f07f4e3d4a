#pragma once
// A FUSE mount of a folder, served by a thread of the test, that answers a
// no-replace rename and a hard link with chosen errors: the kernel then
// refuses both as it does on the FUSE and shared-folder mounts that lack
// them. Everything else a test needs (lookups, files, folders, links, plain
// renames) goes through to the folder; names and attributes are never cached,
// so every look at a name reaches the folder.
//
// Needs root and /dev/fuse; failed() tells why the mount could not be made.
// The destructor unmounts and waits for the thread.

#include <QByteArray>
#include <QString>
#include <map>
#include <thread>

class FuseMount {
public:
    // Serves backing at mountPoint (an empty folder). A no-replace rename is
    // answered with renameError, a hard link with linkError.
    FuseMount(const QString& backing, const QString& mountPoint, int renameError, int linkError);
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    // Empty when mounted, else what the machine refused.
    const QString& failed() const { return failed_; }

private:
    void serve();
    void answer(const char* request, size_t size);
    void reply(quint64 unique, int error, const void* data = nullptr, size_t size = 0);
    QByteArray pathOf(quint64 node) const;
    bool entryOf(const QByteArray& path, void* entryOut);

    const QByteArray backing_;
    const QByteArray mountPoint_;
    const int renameError_;
    const int linkError_;
    int fd_ = -1;
    bool mounted_ = false;
    QString failed_;
    std::map<quint64, QByteArray> paths_;  // node id -> path below backing_
    std::thread thread_;
};
