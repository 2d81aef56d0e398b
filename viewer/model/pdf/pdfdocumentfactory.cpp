#include "viewer/model/pdf/pdfdocumentfactory.h"

#include "viewer/model/pdf/formresources.h"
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
    PdfSource source = PdfSource::of(filePath);
    // A form that Poppler could not write into is read from a sound copy, which typing, saving
    // and exporting then start from; the other instances, which only read, load the file.
    const QByteArray soundForm = Model::formWithSoundResources(filePath);
    std::unique_ptr<Poppler::Document> document = soundForm.isEmpty()
        ? Poppler::Document::load(filePath)
        : Poppler::Document::loadFromData(soundForm);
    if (!document) {
        return nullptr;
    }

    document->setRenderHint(Poppler::Document::Antialiasing,
                            settings.value(pdfAntialiasingKey, true).toBool());
    document->setRenderHint(Poppler::Document::TextAntialiasing,
                            settings.value(pdfTextAntialiasingKey, true).toBool());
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
