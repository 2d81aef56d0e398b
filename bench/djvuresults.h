#pragma once

#include "bench/conversionmeasurements.h"

#include <QList>
#include <QString>

namespace zelmora::Bench {

// The figures of ddjvu and the plug-in for one document, side by side.
struct DjvuResult
{
    QString name;
    int pages = 0;
    // Size of the DjVu file.
    qint64 djvuBytes = -1;
    ConversionFigures ddjvu;
    ConversionFigures plugin;
};

// Prints the results as one table, then the per-page averages with the sizes against the DjVu
// file and how the plug-in's pages look against ddjvu's, then a line for every plug-in PDF whose
// page count differs from its document's. Failed or unmeasured figures show as "-".
void printDjvuResults(const QList<DjvuResult>& results);

} // namespace zelmora::Bench
