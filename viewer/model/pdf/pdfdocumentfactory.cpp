/*
 * Opens PDF files for the document view: loadPdfDocument reads the file with Poppler, sets its
 * antialiasing hints from the given settings and the Splash back end, and wraps it in a
 * PdfDocument; the single factory forwards each load with its own settings store.
 */
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include "viewer/model/pdf/pdfdocument.h"
#include "viewer/model/pdf/pdfsettings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>

#include <poppler-qt6.h>

namespace zelmora {

using Model::PdfSource;

Model::Document* loadPdfDocument(const QString& filePath, const QSettings& settings)
{
    // The source records the file as found here; the pool loads further instances of it only while
    // PdfSource::isUnchanged holds.
    PdfSource source = PdfSource::of(filePath);
    // The form is checked once the document is made, off this thread (PdfDocument).
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(filePath);
    if (!document) {
        return nullptr;
    }

    document->setRenderHint(Poppler::Document::Antialiasing,
                            settings.value(pdfAntialiasingKey, true).toBool());
    document->setRenderHint(Poppler::Document::TextAntialiasing,
                            settings.value(pdfTextAntialiasingKey, true).toBool());
    // The pool's further instances copy these hints and this back end from the primary, so every
    // instance draws alike.
    document->setRenderBackend(Poppler::Document::SplashBackend);

    return new Model::PdfDocument(std::move(document), std::move(source));
}

PdfDocumentFactory::PdfDocumentFactory(QObject* parent)
    : QObject(parent)
    , m_settings(createPdfSettings(this))
{ }

PdfDocumentFactory* PdfDocumentFactory::instance()
{
    static QPointer<PdfDocumentFactory> factory;
    // QPointer turns null when the factory is deleted, so the next call makes a new one.
    if (factory.isNull()) {
        factory = new PdfDocumentFactory(QCoreApplication::instance());
    }
    return factory;
}

Model::Document* PdfDocumentFactory::loadDocument(const QString& filePath) const
{
    return loadPdfDocument(filePath, *m_settings);
}

} // namespace zelmora
