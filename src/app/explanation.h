#pragma once
// The fixed explanation on the "Settings" tab: what Open and Check do, and a
// title and description for each of the nine cleaning steps.

#include <QStringList>

namespace vorlix {

QStringList explanationLines();

}  // namespace vorlix
