#include "brackets.h"

namespace vorlix {}  // namespace vorlix
