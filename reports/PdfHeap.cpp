#include "PdfHeap.h"

#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// glibc's upper bound for its own mmap threshold on 64-bit systems, and twice that for the trim
// threshold, as its adjustment sets it.
constexpr int kMmapThresholdBytes = 32 * 1024 * 1024;
constexpr int kTrimThresholdBytes = 2 * kMmapThresholdBytes;

} // namespace

namespace PdfHeap {

void keepLargeBlocks()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
        mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
    });
#endif
}

} // namespace PdfHeap
