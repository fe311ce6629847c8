#include "tests/support/unreadable_file.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace TestSupport {

namespace {

constexpr uint32_t kReadOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Switches the capabilities that override file modes off (or back on) in this thread's effective
// set; false when the set cannot be changed.
bool setReadOverrides(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    if (on)
        data[0].effective |= data[0].permitted & kReadOverrides;
    else
        data[0].effective &= ~kReadOverrides;
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

UnreadableFile::UnreadableFile(std::string path) : m_path(std::move(path)) {
    chmod(m_path.c_str(), 0);
    if (geteuid() == 0)
        m_capabilitiesDropped = setReadOverrides(false);
}

UnreadableFile::~UnreadableFile() {
    if (m_capabilitiesDropped)
        setReadOverrides(true);
    chmod(m_path.c_str(), 0600);
}

bool UnreadableFile::unreadable() const {
    const int fd = open(m_path.c_str(), O_RDONLY);
    if (fd < 0)
        return true;
    close(fd);
    return false;
}

bool startProgramsWithoutReadOverride() {
    if (geteuid() != 0)
        return true;
    return prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
           prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}

} // namespace TestSupport
