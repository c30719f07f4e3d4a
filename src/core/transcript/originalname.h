#pragma once
// The name under which Open keeps the input: the path with "_original.txt" in
// place of its extension.

#include <QString>

namespace vorlix {

// The last "." or "/" of path decides: after a "." the text from that dot on
// is the extension and is replaced; after a "/", or with neither, the whole
// path is kept. Then "_original.txt" follows. The result always differs from
// path.
QString originalPath(const QString& path);

}  // namespace vorlix
