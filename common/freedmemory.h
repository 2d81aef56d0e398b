#pragma once

namespace zelmora {

// Hands the memory that the process has freed but its heap still holds back to the system. The
// C library keeps what a thread freed in that thread's heap for its next allocations; after a
// long pass over a document, the worker threads' heaps hold hundreds of MiB that nothing uses.
// It walks every heap, holding each one's lock meanwhile: call it on a worker thread, when the
// work is over. Any thread.
void returnFreedMemory();

} // namespace zelmora
