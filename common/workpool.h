#pragma once

#include <chrono>

class QThreadPool;

// The thread pool of the program's own work: renders, the loading of a page's links and fields,
// text reads, reading orders, text checks and the release of documents. Qt fills large areas and
// converts large images on the GUI thread by handing pieces to its global pool and waiting for
// them; kept apart from that pool, slow work of ours never holds the window's painting.
//
// Made on first use and never deleted: a job Poppler cannot stop may outlive every object of the
// program, and a pool's destructor would wait for it. Thread-safe.
QThreadPool* workPool();

// At the program's end, once its windows have gone: waits up to `bound` for the pool's jobs and
// returns when they have all ended. A job that has not may be inside a page that nothing stops,
// holding that page's document: the process then ends at once with `exitCode`, before anything
// the job might still reach is destroyed.
void settleWorkPool(int exitCode, std::chrono::milliseconds bound);
