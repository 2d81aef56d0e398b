#pragma once

#include "plugin_api/pluginapiexport.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// Converts one document to PDF. Made by IDocumentPlugin::createLoader, without a parent; its
// user owns it and deletes it (deleteLater) once its final signal has arrived.
//
// start() and cancel() are called on the GUI thread. The work and the signals may run on any
// thread: the host connects every signal with the automatic connection type, so that its slots
// run on the GUI thread, and tells loaders apart by the signal's sender.
//
// After start() a loader emits any number of progress and warning signals and then exactly one
// final signal: pdfFileReady, pdfDataReady or failed. The final signal may come before start()
// returns. After cancel() it still ends with one final signal; failed with an empty message ends it
// without any message to the user. Nothing is emitted after the final signal, and the loader must
// be safe to delete as soon as its final signal has been delivered.
class PLUGIN_API_EXPORT IDocumentLoader : public QObject
{
    Q_OBJECT

public:
    explicit IDocumentLoader(QObject* parent = nullptr);
    ~IDocumentLoader() override;

    virtual void start() = 0;
    virtual void cancel() = 0;

signals:
    // Work done so far; a total of 0 or less means the total cannot be given yet. A non-empty
    // detail is a status line for the user.
    void progress(int current, int total, const QString& detail);
    // Final: the document converted to PDF, as bytes.
    void pdfDataReady(const QByteArray& pdfData);
    // Final: the path of a PDF file made from the document; the host does not delete it.
    void pdfFileReady(const QString& pdfPath);
    // Final: the conversion failed or was cancelled; an empty message means nothing is shown.
    void failed(const QString& errorMessage);
    // Not final: something the user should know about the converted document, such as a damaged
    // page shown blank. The host says every warning once, after the document has opened. Last
    // among the signals, so that plug-ins built before it keep the indices of the others.
    void warning(const QString& message);
};
