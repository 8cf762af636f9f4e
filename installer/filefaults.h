#pragma once

#include <functional>
#include <utility>

namespace installer {

// Failures that cannot be caused from outside once a file is open, for tests. Both are
// empty in the installer.
struct FileFaults
{
    // Runs with the descriptor of every file opened for copying, before it is read.
    std::function<void(int handle)> afterOpenForRead;
    // Cancels the next write just before its commit, so that the commit fails.
    bool failNextCommit = false;
};

inline FileFaults &fileFaults()
{
    static FileFaults faults;
    return faults;
}

// Whether the next commit is to fail; asking uses the fault up.
inline bool takeCommitFault()
{
    return std::exchange(fileFaults().failNextCommit, false);
}

} // namespace installer
