// A library preloaded into a child process (LD_PRELOAD) that makes chosen
// system calls fail, for tests of faults that a real device will not give on
// demand: an interrupted call, an I/O error on close, a short write.
//
// VORLIX_FAULTS lists the faults, separated by commas, each as
//     CALL:NTH:WHAT[:TIMES]
// CALL is one of the calls below; "openat_tmpfile" is an openat() that asks
// for an unnamed file (O_TMPFILE), which counts as an openat too. NTH is the
// 1-based count of the calls to CALL that count (see VORLIX_FAULT_UNDER) at
// which the fault starts; WHAT is an errno name (EINTR, EIO, ENOSPC, ...),
// "short" (pwrite and write write half of what was asked, at least one byte,
// and succeed) or "kill" (the process is killed with SIGKILL before the call
// is made: a kill at a moment chosen to the call); TIMES is how many calls in
// a row fail (default 1, 0 for every call from NTH on).
//
// VORLIX_FAULT_UNDER, when set, is a folder: only calls on a path under it,
// or on a descriptor of a file under it, count. Without it every call counts.
//
// close fails as Linux's does: the descriptor is released all the same.
// VORLIX_FAULT_LOG, when set, names a file that each fault made is noted in
// ("CALL NTH WHAT" on a line), so a test can tell that its fault was met.
//
// Built without the sanitizers. A child built with AddressSanitizer refuses
// to start with another library ahead of its runtime unless
// ASAN_OPTIONS holds verify_asan_link_order=0; syscallfaults::run() sees to it.

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

enum Call {
    kOpen,
    kOpenat,
    kOpenatTmpfile,
    kClose,
    kFsync,
    kFdatasync,
    kPwrite,
    kWrite,
    kRead,
    kFtruncate,
    kRenameat,
    kRenameat2,
    kLinkat,
    kUnlinkat,
    kFstat,
    kFstatat,
    kSyncfs,
    kFaccessat,
    kFchmod,
    kFchown,
    kFstatvfs,
    kFlistxattr,
    kFgetxattr,
    kFsetxattr,
    kFremovexattr,
    kListxattr,
    kGetxattr,
    kCallCount
};
const char* const kNames[kCallCount] = {
    "open",         "openat",    "openat_tmpfile", "close",      "fsync",     "fdatasync",
    "pwrite",       "write",     "read",           "ftruncate",  "renameat",  "renameat2",
    "linkat",       "unlinkat",  "fstat",          "fstatat",    "syncfs",    "faccessat",
    "fchmod",       "fchown",    "fstatvfs",       "flistxattr", "fgetxattr", "fsetxattr",
    "fremovexattr", "listxattr", "getxattr"};

// What a due fault does, besides failing with an errno.
constexpr int kShort = -1;
constexpr int kKill = -2;

struct Fault {
    Call call;
    long nth;
    long times;  // 0: for good
    int err;     // > 0 an errno, else kShort or kKill
};

struct State {
    bool ready = false;
    std::vector<Fault> faults;
    std::string under;
    std::string log;
    long counts[kCallCount] = {};
};

State& state() {
    static State s;
    return s;
}

thread_local bool inside = false;  // our own calls never count

// As glibc decides whether open() was given a mode.
bool needsMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & __O_TMPFILE) == __O_TMPFILE;
}

int errnoByName(const std::string& name) {
    static const struct {
        const char* name;
        int value;
    } known[] = {{"EINTR", EINTR},           {"EIO", EIO},       {"ENOSPC", ENOSPC},
                 {"EDQUOT", EDQUOT},         {"EACCES", EACCES}, {"EPERM", EPERM},
                 {"EROFS", EROFS},           {"EBUSY", EBUSY},   {"EEXIST", EEXIST},
                 {"ENOENT", ENOENT},         {"EINVAL", EINVAL}, {"ENOMEM", ENOMEM},
                 {"EOPNOTSUPP", EOPNOTSUPP}, {"EXDEV", EXDEV},   {"EAGAIN", EAGAIN},
                 {"ENOSYS", ENOSYS},         {"EMLINK", EMLINK}, {"ENAMETOOLONG", ENAMETOOLONG}};
    for (const auto& k : known)
        if (name == k.name) return k.value;
    return atoi(name.c_str());
}

void load(State& s) {
    s.ready = true;
    if (const char* u = getenv("VORLIX_FAULT_UNDER")) s.under = u;
    if (const char* l = getenv("VORLIX_FAULT_LOG")) s.log = l;
    const char* spec = getenv("VORLIX_FAULTS");
    if (!spec) return;
    std::string all = spec;
    size_t pos = 0;
    while (pos <= all.size()) {
        size_t end = all.find(',', pos);
        if (end == std::string::npos) end = all.size();
        std::string item = all.substr(pos, end - pos);
        pos = end + 1;
        std::vector<std::string> f;
        for (size_t p = 0;;) {
            size_t c = item.find(':', p);
            f.push_back(item.substr(p, c == std::string::npos ? std::string::npos : c - p));
            if (c == std::string::npos) break;
            p = c + 1;
        }
        if (f.size() < 3) continue;
        for (int c = 0; c < kCallCount; ++c) {
            if (f[0] != kNames[c]) continue;
            const int what = f[2] == "short" ? kShort : f[2] == "kill" ? kKill : errnoByName(f[2]);
            Fault fault{Call(c), atol(f[1].c_str()), f.size() > 3 ? atol(f[3].c_str()) : 1, what};
            s.faults.push_back(fault);
        }
    }
}

void* next(const char* name) {
    return dlsym(RTLD_NEXT, name);
}

bool underFolder(const std::string& path) {
    const std::string& u = state().under;
    return path.size() >= u.size() && path.compare(0, u.size(), u) == 0 &&
           (path.size() == u.size() || path[u.size()] == '/' || u.back() == '/');
}

std::string fdPath(int fd) {
    char link[64], buf[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string atPath(int dir, const char* name) {
    if (!name) return std::string();
    if (name[0] == '/' || dir == AT_FDCWD) {
        if (name[0] == '/') return name;
        char cwd[4096];
        return std::string(getcwd(cwd, sizeof cwd) ? cwd : "") + "/" + name;
    }
    return fdPath(dir) + "/" + name;
}

// A path, or where it is /proc/self/fd/N, the file open at N.
std::string fdOrPath(const char* path) {
    const char prefix[] = "/proc/self/fd/";
    if (strncmp(path, prefix, sizeof prefix - 1) == 0)
        return fdPath(atoi(path + sizeof prefix - 1));
    return atPath(AT_FDCWD, path);
}

// The fault for this call, if one is due: 0 for none, kShort for a short
// write, else the errno to fail with. A kill is made here and never returns.
int due(Call call, const std::string& path) {
    State& s = state();
    if (!s.ready) load(s);
    if (s.faults.empty()) return 0;
    if (!s.under.empty() && !underFolder(path)) return 0;
    const long n = ++s.counts[call];
    for (const Fault& f : s.faults) {
        if (f.call != call || n < f.nth || (f.times > 0 && n >= f.nth + f.times)) continue;
        if (!s.log.empty()) {
            if (FILE* out = fopen(s.log.c_str(), "a")) {
                fprintf(out, "%s %ld %s\n", kNames[call], n,
                        f.err > 0        ? strerror(f.err)
                        : f.err == kKill ? "kill"
                                         : "short");
                fclose(out);
            }
        }
        if (f.err == kKill) raise(SIGKILL);
        return f.err;
    }
    return 0;
}

// Decides on a call with the guard that keeps the library's own calls out.
template <typename PathOf>
int check(Call call, PathOf pathOf) {
    if (inside) return 0;
    inside = true;
    const int e = due(call, state().under.empty() && state().ready ? std::string() : pathOf());
    inside = false;
    return e;
}

}  // namespace

#define REAL(type, name, ...) \
    static auto real = reinterpret_cast<type (*)(__VA_ARGS__)>(next(#name))

// Fails the call with the fault that is due, if one is, for the file that
// pathOf names.
#define FAIL_IF_DUE(call, pathOf)                             \
    if (int e = check(call, [&] { return pathOf; }); e > 0) { \
        errno = e;                                            \
        return -1;                                            \
    }
#define FAIL_ON_FD(call, fd) FAIL_IF_DUE(call, fdPath(fd))

// The mode an open() was given, where glibc's would read one.
#define READ_MODE(flags)                \
    mode_t mode = 0;                    \
    if (needsMode(flags)) {             \
        va_list ap;                     \
        va_start(ap, flags);            \
        mode = mode_t(va_arg(ap, int)); \
        va_end(ap);                     \
    }

extern "C" {

int open(const char* path, int flags, ...) {
    REAL(int, open, const char*, int, ...);
    READ_MODE(flags);
    FAIL_IF_DUE(kOpen, atPath(AT_FDCWD, path));
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    READ_MODE(flags);
    return open(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    REAL(int, openat, int, const char*, int, ...);
    READ_MODE(flags);
    if ((flags & __O_TMPFILE) == __O_TMPFILE) FAIL_IF_DUE(kOpenatTmpfile, atPath(dir, path));
    FAIL_IF_DUE(kOpenat, atPath(dir, path));
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    READ_MODE(flags);
    return openat(dir, path, flags, mode);
}

int close(int fd) {
    REAL(int, close, int);
    const int e = check(kClose, [&] { return fdPath(fd); });
    const int rc = real(fd);
    if (e > 0) {
        errno = e;
        return -1;
    }
    return rc;
}

int fsync(int fd) {
    REAL(int, fsync, int);
    FAIL_ON_FD(kFsync, fd);
    return real(fd);
}

int fdatasync(int fd) {
    REAL(int, fdatasync, int);
    FAIL_ON_FD(kFdatasync, fd);
    return real(fd);
}

int syncfs(int fd) {
    REAL(int, syncfs, int);
    FAIL_ON_FD(kSyncfs, fd);
    return real(fd);
}

int ftruncate(int fd, off_t size) {
    REAL(int, ftruncate, int, off_t);
    FAIL_ON_FD(kFtruncate, fd);
    return real(fd, size);
}

int ftruncate64(int fd, off_t size) {
    return ftruncate(fd, size);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
    REAL(ssize_t, pwrite, int, const void*, size_t, off_t);
    const int e = check(kPwrite, [&] { return fdPath(fd); });
    if (e > 0) {
        errno = e;
        return -1;
    }
    if (e < 0 && n > 1) n /= 2;
    return real(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t offset) {
    return pwrite(fd, buf, n, offset);
}

ssize_t write(int fd, const void* buf, size_t n) {
    REAL(ssize_t, write, int, const void*, size_t);
    const int e = check(kWrite, [&] { return fdPath(fd); });
    if (e > 0) {
        errno = e;
        return -1;
    }
    if (e < 0 && n > 1) n /= 2;
    return real(fd, buf, n);
}

ssize_t read(int fd, void* buf, size_t n) {
    REAL(ssize_t, read, int, void*, size_t);
    FAIL_ON_FD(kRead, fd);
    return real(fd, buf, n);
}

int fstat(int fd, struct stat* st) {
    REAL(int, fstat, int, struct stat*);
    FAIL_ON_FD(kFstat, fd);
    return real(fd, st);
}

int fstat64(int fd, struct stat64* st) {
    return fstat(fd, reinterpret_cast<struct stat*>(st));
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
    REAL(int, fstatat, int, const char*, struct stat*, int);
    FAIL_IF_DUE(kFstatat, atPath(dir, path));
    return real(dir, path, st, flags);
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
    return fstatat(dir, path, reinterpret_cast<struct stat*>(st), flags);
}

int renameat(int from, const char* a, int to, const char* b) {
    REAL(int, renameat, int, const char*, int, const char*);
    FAIL_IF_DUE(kRenameat, atPath(to, b));
    return real(from, a, to, b);
}

int renameat2(int from, const char* a, int to, const char* b, unsigned flags) {
    REAL(int, renameat2, int, const char*, int, const char*, unsigned);
    FAIL_IF_DUE(kRenameat2, atPath(to, b));
    return real(from, a, to, b, flags);
}

int linkat(int from, const char* a, int to, const char* b, int flags) {
    REAL(int, linkat, int, const char*, int, const char*, int);
    FAIL_IF_DUE(kLinkat, atPath(to, b));
    return real(from, a, to, b, flags);
}

int unlinkat(int dir, const char* path, int flags) {
    REAL(int, unlinkat, int, const char*, int);
    FAIL_IF_DUE(kUnlinkat, atPath(dir, path));
    return real(dir, path, flags);
}

int faccessat(int dir, const char* path, int mode, int flags) {
    REAL(int, faccessat, int, const char*, int, int);
    FAIL_IF_DUE(kFaccessat, atPath(dir, path));
    return real(dir, path, mode, flags);
}

int fchmod(int fd, mode_t mode) {
    REAL(int, fchmod, int, mode_t);
    FAIL_ON_FD(kFchmod, fd);
    return real(fd, mode);
}

int fchown(int fd, uid_t uid, gid_t gid) {
    REAL(int, fchown, int, uid_t, gid_t);
    FAIL_ON_FD(kFchown, fd);
    return real(fd, uid, gid);
}

int fstatvfs(int fd, struct statvfs* fs) {
    REAL(int, fstatvfs, int, struct statvfs*);
    FAIL_ON_FD(kFstatvfs, fd);
    return real(fd, fs);
}

int fstatvfs64(int fd, struct statvfs64* fs) {
    return fstatvfs(fd, reinterpret_cast<struct statvfs*>(fs));
}

ssize_t flistxattr(int fd, char* list, size_t size) {
    REAL(ssize_t, flistxattr, int, char*, size_t);
    FAIL_ON_FD(kFlistxattr, fd);
    return real(fd, list, size);
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) {
    REAL(ssize_t, fgetxattr, int, const char*, void*, size_t);
    FAIL_ON_FD(kFgetxattr, fd);
    return real(fd, name, value, size);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    REAL(int, fsetxattr, int, const char*, const void*, size_t, int);
    FAIL_ON_FD(kFsetxattr, fd);
    return real(fd, name, value, size, flags);
}

int fremovexattr(int fd, const char* name) {
    REAL(int, fremovexattr, int, const char*);
    FAIL_ON_FD(kFremovexattr, fd);
    return real(fd, name);
}

// By path, as the writer reads the old file's through /proc/self/fd/N: the
// file named is the one the link leads to.
ssize_t listxattr(const char* path, char* list, size_t size) {
    REAL(ssize_t, listxattr, const char*, char*, size_t);
    FAIL_IF_DUE(kListxattr, fdOrPath(path));
    return real(path, list, size);
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
    REAL(ssize_t, getxattr, const char*, const char*, void*, size_t);
    FAIL_IF_DUE(kGetxattr, fdOrPath(path));
    return real(path, name, value, size);
}

}  // extern "C"
