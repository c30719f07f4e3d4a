#include "speakerlist.h"

namespace vorlix {}  // namespace vorlix
