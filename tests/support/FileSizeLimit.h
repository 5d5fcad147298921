#pragma once
// A full disk for a test, made by the kernel: while the object lives, no file of this process can
// grow beyond `bytes` (RLIMIT_FSIZE); a write past it fails with EFBIG instead of raising SIGXFSZ,
// which is ignored meanwhile. Files that are already larger cannot grow either, so keep the test's
// own log small or start it after the limit goes. The previous limit and signal handling come
// back with the object. Main thread; one at a time; no other thread of the test should write
// files meanwhile.
#include <cstdint>

namespace zvtest {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    uint64_t m_previousSoft = 0;
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace zvtest
