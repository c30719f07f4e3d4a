#include "speakerlines.h"

namespace vorlix {}  // namespace vorlix
