#pragma once

#include <QLockFile>
#include <QString>

// One Vokaru per program folder: two copies would each write the lists and the settings
// file over what the other has just written. The lock is a file beside the program, held
// for as long as this object lives.
class SingleRun
{
public:
    explicit SingleRun(const QString &programDir);

    // Takes the folder's lock; false when another running Vokaru holds it. A lock left by
    // a run that was killed is taken over. A folder where no lock file can be made lets
    // the program run: nothing else can be written there either.
    bool acquire();

    // What a second start says before it ends.
    static QString alreadyRunning(const QString &programDir);

    static const QString lockFileName;

private:
    QLockFile lock_;
};
