#pragma once

#include <string>

namespace TestSupport {

// Takes the right to read a file away from this test: the file's mode becomes 000 and, when the
// test runs as root, this thread loses the capabilities that let root read any file, until the
// guard goes (the mode then becomes 0600 again).
class UnreadableFile {
public:
    explicit UnreadableFile(std::string path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    // False when this thread can still open the file for reading: a test skips then.
    bool unreadable() const;

private:
    std::string m_path;
    bool m_capabilitiesDropped = false;
};

// The programs this process starts from now on cannot read a file that their mode keeps from them,
// even when they run as root (the capabilities that override file modes leave the process's bounding
// set; this cannot be undone). False when such programs may still read every file.
bool startProgramsWithoutReadOverride();

} // namespace TestSupport
