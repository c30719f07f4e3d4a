#include "scrapetext.h"

namespace vorlix {}  // namespace vorlix
