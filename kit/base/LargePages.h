#pragma once

// Opening the largest deck touches some tens of megabytes of fresh heap. Every first touch of a
// 4 KiB page is a page fault, and on virtual machines a fault is expensive: at 5000 pairs the
// faults were a third of the open. Backing the heap with 2 MiB pages (where the kernel offers them
// on request) makes that a few dozen faults.

namespace qm::kit {

/// Asks the kernel for large pages for the heap the program is about to grow into. Call once, at
/// the start of main, before the big allocations. Does nothing where the system cannot do it.
void UseLargePagesForHeap();

} // namespace qm::kit
