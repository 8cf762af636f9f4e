// listwriter PATH: writes the two versions of the crash test's list to PATH in turn with
// the program's list writer, and prints one line once the first write is done. Runs until
// it is killed; a failed write ends it with status 1.

#include "crashlist.h"
#include "fileerror.h"
#include "listfile.h"

#include <QString>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    std::unique_ptr<vocab::WordTables> versions[2]
        = { std::make_unique<vocab::WordTables>(), std::make_unique<vocab::WordTables>() };
    for (int v = 0; v < 2; ++v) {
        vocab::WordTables &t = *versions[v];
        t.Hmax = kCrashListRows;
        for (int r = 1; r <= kCrashListRows; ++r) {
            const QStringList fields = crashListLine(v, r).split(u',');
            for (int c = 1; c <= 3; ++c)
                t.Htango(r, c) = fields[c - 1];
        }
    }
    try {
        for (long n = 0;; ++n) {
            vocab::TangoPut(*versions[n % 2], path);
            if (n == 0) {
                std::puts("written");
                std::fflush(stdout);
            }
        }
    } catch (const vocab::FileError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
