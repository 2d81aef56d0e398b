#pragma once

#include <chrono>

#include <QDeadlineTimer>

class QThreadPool;

// The thread pool of the program's own work: renders, the loading of a page's links and fields,
// text reads, reading orders, text checks and the release of documents. Qt fills large areas and
// converts large images on the GUI thread by handing pieces to its global pool and waiting for
// them; kept apart from that pool, slow work of ours never holds the window's painting.
//
// Made on first use and never deleted: a job Poppler cannot stop may outlive every object of the
// program, and a pool's destructor would wait for it. Thread-safe.
QThreadPool* workPool();

// The thread pool of the searches: one job per search, for its whole length, which hands its
// pages' results out in order and in parallel mode mostly waits for the pages searched elsewhere.
// Kept apart from workPool(), whose threads a search would otherwise take from the renders for
// as long as it lasts. A search that was cancelled inside a page that nothing stops still holds
// its thread until that page ends, so the limit of threads is generous: a new search never queues
// behind such ones. Made on first use and never deleted, as workPool(). Thread-safe.
QThreadPool* searchPool();

// Waits until the jobs of both pools have ended, or the deadline has passed; true when they have
// ended. Never called on a thread of either pool.
bool waitForWorkPools(QDeadlineTimer deadline);

// At the program's end, once its windows have gone: waits up to `bound` for the jobs of both pools
// and returns when they have all ended. A job that has not may be inside a page that nothing
// stops, holding that page's document: the process then ends at once with `exitCode`, before
// anything the job might still reach is destroyed.
void settleWorkPool(int exitCode, std::chrono::milliseconds bound);
