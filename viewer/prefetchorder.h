#pragma once

#include <functional>

namespace zelmora {

// The order in which the document view and the presentation view prefetch the pages `first` to
// `last` (1-based, both included) around `page`: from the page forwards to `last`, then from the
// page, asked again since its render may have ended meanwhile, backwards to `first`, until as
// many renders have started as the range holds pages. `start` starts the renders of one page and
// says how many it started. GUI thread only, as page items are.
void prefetchAround(int page, int first, int last, const std::function<int(int page)>& start);

} // namespace zelmora
