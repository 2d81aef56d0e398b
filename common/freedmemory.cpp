#include "common/freedmemory.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <malloc.h>
#include <windows.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zelmora {

void returnFreedMemory()
{
#if defined(Q_OS_WIN)
    // The C runtime's heap first, then the process heap decommits its free blocks.
    _heapmin();
    HeapCompact(GetProcessHeap(), 0);
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace zelmora
