#include "cleanup.h"

namespace vorlix {}  // namespace vorlix
