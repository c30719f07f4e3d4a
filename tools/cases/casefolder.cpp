/*
 * Groups the plain files of one folder into cases by cutting a known suffix off each file name; a
 * file that matches no suffix is kept as a stray. Cases are gathered in a map keyed by name, so
 * the list they end up in is sorted by name.
 */
#include "casefolder.h"

#include <QDir>

namespace vorlix::cases {

namespace {
// No suffix ends another, so a file name matches at most one of them.
const char* const kAllSuffixes[] = {kInput, kOpenError, kChecks,  kOut,   kSpeakers,
                                    kWords, kErrors,    kCaption, kSearch};
}  // namespace

QString CaseFiles::path(const char* suffix) const {
    return QDir(folder).filePath(fileName(suffix));
}

bool readCaseFolder(const QString& folder, CaseFolder& out) {
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable()) return false;
    QMap<QString, CaseFiles> byName;
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& file : names) {
        bool matched = false;
        for (const char* suffix : kAllSuffixes) {
            const QLatin1String s(suffix);
            // A file named only by a suffix, such as ".in.txt" itself, would leave an empty case
            // name, so it is passed over and becomes a stray.
            if (file.size() <= s.size() || !file.endsWith(s)) continue;
            const QString name = file.chopped(s.size());
            // Files of the same case land on the same map entry, which gathers their suffixes in
            // the order the sorted listing gives them.
            CaseFiles& c = byName[name];
            c.name = name;
            c.folder = dir.path();
            c.suffixes.append(s);
            matched = true;
            break;
        }
        if (!matched) out.strays.append(file);
    }
    out.cases = byName.values();
    return true;
}

}  // namespace vorlix::cases
