#include "kit/base/LargePages.h"

#if defined(__linux__)
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qm::kit {

void UseLargePagesForHeap()
{
#if defined(__GLIBC__) && defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    // The heap grows in steps of this much, so one marked region holds a whole deck; untouched
    // pages of it cost nothing.
    constexpr int kGrowth = 64 << 20;
    // Blocks up to this size stay in the heap (and so in the marked region) instead of being
    // mapped one by one; a deck's text blocks are far smaller.
    constexpr int kMapThreshold = 8 << 20;
    if (mallopt(M_TOP_PAD, kGrowth) != 1 || mallopt(M_MMAP_THRESHOLD, kMapThreshold) != 1)
        return;
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // One block larger than what the heap has free makes it grow now, by the block plus the step.
    // volatile: the compiler may otherwise drop a block that is freed unused, and the heap with it.
    void* volatile grow = std::malloc(std::size_t(4) << 20);
    std::free(grow);
    // Read after the free, which may give the block's own pages back.
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (before == std::uintptr_t(-1) || after <= before)
        return;
    const std::uintptr_t start = (before + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = after & ~(kLargePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

} // namespace qm::kit
