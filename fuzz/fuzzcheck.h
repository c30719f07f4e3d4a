#pragma once
// What the harnesses share: a failed property stops the run with a message,
// which libFuzzer reports as a crash together with the input that caused it.

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "property failed: %s\n", what);
    if (!detail.isEmpty()) std::fprintf(stderr, "%s\n", detail.toUtf8().constData());
    std::abort();
}

inline void require(bool ok, const char* what) {
    if (!ok) fail(what);
}

// The detail is a callable, made only on failure: describing the whole text
// on every check would make each run quadratic.
template <typename Detail>
void require(bool ok, const char* what, Detail&& detail) {
    if (!ok) fail(what, detail());
}

}  // namespace fuzz
