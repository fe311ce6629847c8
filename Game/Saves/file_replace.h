#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// What reading a file of a fixed size found.
struct SizedFileRead {
    enum class Outcome {
        Read,       // `bytes` holds the whole file
        Missing,    // nothing at the path
        WrongSize,  // a file of another size
        Unreadable, // a file that cannot be opened or read in full
    };
    Outcome outcome = Outcome::Missing;
    std::vector<uint8_t> bytes;
    // For WrongSize and Unreadable: what is wrong, with the system's reason, e.g.
    // "wrong size (703 bytes, not 704)" or "cannot be read (Permission denied)".
    std::string problem;
};

// Reads the whole file when it holds exactly `size` bytes, else says why not. Nothing larger than
// `size` is ever allocated.
SizedFileRead readSizedFile(const std::string& path, size_t size);

// Writes the bytes to a new temporary file beside the target ("<path>.tmp" and a unique suffix)
// and renames it over the target in one step. On any failure the temporary file is removed, the
// target is left as it was and the result is false.
bool replaceFile(const std::string& path, const uint8_t* data, size_t size);

// Copies the file to "<path>.bak" when the file exists and no backup does yet, so the backup keeps
// the file as it was before it was first overwritten. Returns the reason when a backup was due and
// could not be made (an empty text otherwise); callers that may go on without one ignore it.
std::string backupFileOnce(const std::string& path);

} // namespace Game
