// Adds its arguments, in order, to a sorted line list made as the window
// makes its lists, and prints the items one per line in UTF-8: the order
// of the lists under the locale settings the process was started with.
// `vorlix_sort_child WORD...`

#include <cstdio>

#include "sortedlist.h"

int main(int argc, char** argv) {
    vorlix::SortedLineList list;
    for (int i = 1; i < argc; ++i) list.add(QString::fromUtf8(argv[i]));
    for (const QString& item : list.items()) std::printf("%s\n", item.toUtf8().constData());
    return 0;
}
