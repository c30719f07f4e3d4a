#pragma once
// The writer child saving a long transcript, longTranscriptBytes(megabytes),
// for tests that kill it part-way: started, it makes the text and waits, so
// that go() lets it save from a known moment.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>

extern char** environ;

// Saves to target, with TMPDIR=temp where temp is given.
class SaveChild {
public:
    SaveChild(const QString& target, int megabytes, const QString& temp = QString()) {
        const QByteArray child(VORLIX_WRITE_CHILD);
        const QByteArray size = QByteArray::number(megabytes);
        const QByteArray path = QFile::encodeName(target);
        char* argv[] = {const_cast<char*>(child.constData()), const_cast<char*>("--megabytes"),
                        const_cast<char*>(size.constData()), const_cast<char*>(path.constData()),
                        nullptr};
        std::vector<QByteArray> env;
        for (char** e = environ; *e; ++e)
            if (temp.isEmpty() || qstrncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
        if (!temp.isEmpty()) env.push_back("TMPDIR=" + QFile::encodeName(temp));
        std::vector<char*> envp;
        for (QByteArray& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        go_ = in[1];
        said_ = out[0];
    }
    SaveChild(const SaveChild&) = delete;
    SaveChild& operator=(const SaveChild&) = delete;
    ~SaveChild() {
        if (pid_ > 0) {
            kill();
            end();
        }
        if (go_ >= 0) ::close(go_);
        if (said_ >= 0) ::close(said_);
    }

    // Waits until the text is made; false when the child did not get there.
    bool ready() {
        char c;
        while (pid_ > 0 && !said_text_.contains("ready\n")) {
            const ssize_t n = ::read(said_, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            said_text_.append(c);
        }
        said_text_.clear();
        return pid_ > 0;
    }
    void go() { (void)!::write(go_, "g", 1); }
    void kill() { ::kill(pid_, SIGKILL); }

    struct End {
        bool saved = false;   // exited by itself with success
        bool killed = false;  // ended by the kill
        QString said;         // the error's message when it failed
    };
    End end() {
        char buf[4096];
        for (ssize_t n; said_ >= 0 && (n = ::read(said_, buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            said_text_.append(buf, n);
        }
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        End e;
        e.saved = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        e.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        e.said = QString::fromLocal8Bit(said_text_).trimmed();
        return e;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    int said_ = -1;
    QByteArray said_text_;
};
