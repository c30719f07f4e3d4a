#pragma once
// The case folder: every file NAME.SUFFIX with a known suffix belongs to the
// case NAME. NAME.in.txt, the transcript, is required; every other file is
// an expectation that is checked when it is there.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace vorlix::cases {

// The suffixes of a case's files, the transcript first.
inline const char* const kInput = ".in.txt";
inline const char* const kOpenError = ".openerror.txt";
inline const char* const kChecks = ".checks";
inline const char* const kOut = ".out.txt";
inline const char* const kSpeakers = ".speakers.txt";
inline const char* const kWords = ".words.txt";
inline const char* const kErrors = ".errors.txt";
inline const char* const kCaption = ".caption.txt";
inline const char* const kSearch = ".search.txt";

struct CaseFiles {
    QString name;
    QString folder;
    QStringList suffixes;  // those present, in the order found

    bool has(const char* suffix) const { return suffixes.contains(QLatin1String(suffix)); }
    QString fileName(const char* suffix) const { return name + QLatin1String(suffix); }
    QString path(const char* suffix) const;
};

struct CaseFolder {
    QList<CaseFiles> cases;  // by name
    QStringList strays;      // files whose name ends in no known suffix
};

// Reads the folder's file names (sub-folders are passed over). Returns false
// when the folder cannot be listed.
bool readCaseFolder(const QString& folder, CaseFolder& out);

}  // namespace vorlix::cases
