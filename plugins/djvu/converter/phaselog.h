#pragma once

#include <QString>

// How long each step of a conversion takes, printed to the standard error when the environment
// variable BRISQUEL_CONVERTER_PHASES is 1 and silent otherwise: a measuring aid for the
// converter, whose standard error the plug-in forwards. Each line gives the wall time since the
// previous mark, the processor time (user and system, every thread) spent meanwhile, and the wall
// time since the first mark.
//
// Thread-safe: the converting threads note their own figures.
namespace PhaseLog {

bool enabled();
// Ends the step named phase.
void mark(const char* phase);
// A line of its own, stamped with the wall time since the first mark.
void note(const QString& text);
// Milliseconds of wall time since the first mark.
double elapsedMs();

} // namespace PhaseLog
