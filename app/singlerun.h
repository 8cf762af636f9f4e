#pragma once

#include <QString>

#include <cstdint>

// One Vokaru per program folder: two copies would each write the lists and the settings
// file over what the other has just written. The lock is the operating system's lock on
// the file Vokaru.lock beside the program, held for as long as this object lives (and
// let go by the system when the process ends, however it ends), so what the file holds
// and who made it never matter. The file holds the process id, for people to read.
class SingleRun
{
public:
    explicit SingleRun(const QString &programDir);
    ~SingleRun();
    SingleRun(const SingleRun &) = delete;
    SingleRun &operator=(const SingleRun &) = delete;

    // Takes the folder's lock without blocking; false only when another running Vokaru
    // holds it. Where no lock can be held at all (a folder that cannot be written,
    // something other than a regular file in the lock's place, a file system without
    // locks) the program runs: it could not write its files there either. Only a regular
    // file is opened: a link is not followed, and nothing else is written over.
    bool acquire();

    // What a second start says before it ends.
    static QString alreadyRunning(const QString &programDir);

    static const QString lockFileName;

private:
    // Closes the lock file, which lets the lock go.
    void release();

    QString path_;
    // The open lock file (a descriptor, or a Windows handle), -1 while none is held.
    std::intptr_t handle_ = -1;
};
