#pragma once

#include "bench/pdffacts.h"

#include <QString>

class IDocumentPlugin;

namespace zelmora::Bench {

// One converter's figures for one document: the best of the rounds for each time, and the facts
// of the PDF of the first round. Every PDF is deleted once measured. Negative figures mean a
// failure, already reported on standard error.
struct ConversionFigures
{
    double seconds = -1.0;
    double firstProgressSeconds = -1.0;
    PdfFacts pdf;
    // pageLookDifference() of the PDF of the first round; measured for the plug-in only.
    double lookDifference = -1.0;
};

// `ddjvu -format=pdf <document> <temporary file>`, from the start of the process to its exit.
ConversionFigures measureDdjvu(const QString& djvuPath, int rounds, int timeoutSeconds);

// The plug-in's loader from start() to its final signal, with the time to the first progress
// signal (negative when a round emitted none). Main thread only.
ConversionFigures measurePlugin(IDocumentPlugin& plugin, const QString& djvuPath, int rounds,
                                int timeoutSeconds);

} // namespace zelmora::Bench
