#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace zelmora {

struct VisualFragment;

// A diagnostic report of how each page's reading order was built, switched on by the environment
// variable KESTROVA_TEXT_ORDER_LOG: unset, empty or "0" is off; "1" writes to a file of fixed
// name in a folder of the user's own; any other value is the file's path. The variable is read
// at every query. The first report of a process starts the file afresh; later ones append.
//
// Written by the page items' text-order jobs on pool threads, one report at a time; the queries
// run on any thread. Failures to write are ignored: the log never stands in the way of the viewer.

bool textOrderLogEnabled();
QString textOrderLogPath();

void writeTextOrderLog(int pageNumber, int sourceCharacters, int orderedCharacters, int visualLines,
                       int fragments, const QList<QRectF>& columnRects,
                       const QList<int>& columnOrder, const QStringList& visualLineReports,
                       const QStringList& orderLineReports);

// "x=… y=… w=… h=…" with two decimals.
QString formatLogRect(const QRectF& rect);
// The fragment's text on one line, white space collapsed, cut after 240 characters.
QString formatLogText(const VisualFragment& fragment);
// " direction=rtl" for a fragment that reads from its right, ",mixed" added (or " direction=ltr,
// mixed") when it also holds runs of the other direction; empty for plain left-to-right text.
QString formatLogDirection(const VisualFragment& fragment);

} // namespace zelmora
