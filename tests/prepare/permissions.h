#pragma once
// Tests of what a user without some permission sees, run as root.
#include <cstring>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the file permissions of the calling thread's file work
// apply to root as to any user: the capabilities that let root pass them are
// dropped from the thread's effective set and given back at the end. Under
// another user nothing needs dropping. ok() is false when they could not be
// dropped.
class permissions_apply {
public:
    permissions_apply();
    ~permissions_apply();
    permissions_apply(const permissions_apply&) = delete;
    permissions_apply& operator=(const permissions_apply&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_dropped = false;
    unsigned m_saved[6] = {}; // the thread's capability sets as they were
};

inline permissions_apply::permissions_apply()
{
    if (::geteuid() != 0) {
        m_ok = true;
        return;
    }
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[2]{};
    static_assert(sizeof sets == sizeof m_saved);
    if (::syscall(SYS_capget, &head, sets) != 0) return;
    std::memcpy(m_saved, sets, sizeof sets);
    sets[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    m_dropped = m_ok = ::syscall(SYS_capset, &head, sets) == 0;
}

inline permissions_apply::~permissions_apply()
{
    if (!m_dropped) return;
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[2]{};
    std::memcpy(sets, m_saved, sizeof sets);
    ::syscall(SYS_capset, &head, sets);
}
