#pragma once

#include "plugin_api/pluginapiexport.h"

#include <QObject>
#include <QString>

// Writes the embedded images of one document into one folder. Made by
// IDocumentPlugin::createImageExporter, without a parent; its user owns it and deletes it
// (deleteLater) once its final signal has arrived.
//
// Threading as for IDocumentLoader: start() and cancel() on the GUI thread, the signals from any
// thread, received through automatic connections. After start() an exporter emits any number of
// progress and imageExported signals and then exactly one final signal, finished or failed, also
// after cancel(). Nothing is emitted after the final signal.
class PLUGIN_API_EXPORT IDocumentImageExporter : public QObject
{
    Q_OBJECT

public:
    explicit IDocumentImageExporter(QObject* parent = nullptr);
    ~IDocumentImageExporter() override;

    virtual void start() = 0;
    virtual void cancel() = 0;

signals:
    // As IDocumentLoader::progress.
    void progress(int current, int total, const QString& detail);
    // One image written (the host does not listen to it).
    void imageExported(const QString& filePath);
    // Final: all images written.
    void finished();
    // Final: the export failed or was cancelled; an empty message means nothing is shown.
    void failed(const QString& errorMessage);
};
