#pragma once
// Runs one case through the real window, as a user would: Open on a copy of
// the transcript in a fresh temporary folder, Check as often as the case
// says, Save, then the search script; dialogs are answered and error
// messages collected through the services the window is made with.
// Compares what the user would see with the case's expected files, byte for
// byte.

#include <optional>

#include "casefolder.h"
#include "mismatch.h"

namespace vorlix::cases {

// Nothing when every expectation of the case holds; otherwise the first that
// does not. Requires a QApplication.
std::optional<Mismatch> runCase(const CaseFiles& c);

}  // namespace vorlix::cases
