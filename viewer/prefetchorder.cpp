/*
 * Both loops share the started counter, so a forward pass that already reaches the limit skips the
 * backward pass entirely.
 */
#include "viewer/prefetchorder.h"

namespace zelmora {

void prefetchAround(int page, int first, int last, const std::function<int(int page)>& start)
{
    const int limit = last - first + 1;
    int started = 0;
    for (int next = page; next <= last && started < limit; ++next) {
        started += start(next);
    }
    for (int previous = page; previous >= first && started < limit; --previous) {
        started += start(previous);
    }
}

} // namespace zelmora
