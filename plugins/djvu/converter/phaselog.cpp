/*
 * Keeps one process-wide timing record behind a mutex and prints a line to standard error for each
 * mark or note, but only when the environment variable that enabled() reads once is 1. The record
 * starts when mark(), note() or elapsedMs() first touches it. Each mark() measures from the
 * previous one and then moves the record forward.
 */
#include "plugins/djvu/converter/phaselog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

struct State
{
    std::mutex lock;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastMark = start;
    std::clock_t lastProcessorTime = std::clock();
};

State& state()
{
    // A function-local static is built once, thread-safely, on the first call, and that call fixes
    // start.
    static State shared;
    return shared;
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

namespace PhaseLog {

bool enabled()
{
    static const bool on = qgetenv("BRISQUEL_CONVERTER_PHASES") == "1";
    return on;
}

void mark(const char* phase)
{
    if (!enabled())
        return;
    State& shared = state();
    const std::lock_guard<std::mutex> guard(shared.lock);
    const Clock::time_point now = Clock::now();
    const std::clock_t processorTime = std::clock();
    std::fprintf(stderr, "phase %-10s %8.1f ms wall %8.1f ms cpu   at %8.1f ms\n", phase,
                 millisecondsBetween(shared.lastMark, now),
                 1000.0 * double(processorTime - shared.lastProcessorTime) / CLOCKS_PER_SEC,
                 millisecondsBetween(shared.start, now));
    // Both are moved only after printing, so the next mark measures from this one.
    shared.lastMark = now;
    shared.lastProcessorTime = processorTime;
}

void note(const QString& text)
{
    if (!enabled())
        return;
    State& shared = state();
    const std::lock_guard<std::mutex> guard(shared.lock);
    std::fprintf(stderr, "phase %s   at %8.1f ms\n", qPrintable(text),
                 millisecondsBetween(shared.start, Clock::now()));
}

double elapsedMs()
{
    return millisecondsBetween(state().start, Clock::now());
}

} // namespace PhaseLog
