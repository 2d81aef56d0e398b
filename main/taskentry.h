#pragma once

#include <QString>
#include <QStringList>

class DocumentProgressDialog;

// A running plug-in task of the main window: the source document's absolute path for a loader,
// the output folder for an image exporter, and its progress dialog (a child of the window).
struct TaskEntry
{
    QString path;
    DocumentProgressDialog* dialog = nullptr;
    // What a loader warned of before its final signal, in order.
    QStringList warnings;
};
