#pragma once
// The toolkit's PDF writer takes two buffers of 10 MB for every page it compresses and frees them
// when the page is out. With glibc's thresholds as they start, the heap grows by them and shrinks
// back to the system on every page, and the pages that the next page touches are faulted in
// afresh: that cost more than all the drawing of a page. keepLargeBlocks() fixes the thresholds
// where glibc's own adjustment would take them at the most (blocks under 32 MB from the heap, up
// to 64 MB of free heap kept), once, for the rest of the process, so those buffers are reused.

namespace PdfHeap {

void keepLargeBlocks();

} // namespace PdfHeap
