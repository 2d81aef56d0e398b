#pragma once

#include <QObject>

class QSettings;

namespace zelmora {

namespace Model {
class Document;
}

// Opens a PDF file with the render hints of a PDF back-end store ("antialiasing" and
// "textAntialiasing", both default true). Returns a new document that the caller owns, or null
// when the file cannot be opened; no password is asked for, and a locked document is returned
// locked.
Model::Document* loadPdfDocument(const QString& filePath, const QSettings& settings);

// The process-wide object through which the document view opens PDF files, over the settings
// store of organisation "zelmora", application "pdf-plugin". GUI thread only.
class PdfDocumentFactory : public QObject
{
    Q_OBJECT

public:
    // Made on first use as a child of the application object, so it ends with it.
    static PdfDocumentFactory* instance();

    Model::Document* loadDocument(const QString& filePath) const;

private:
    explicit PdfDocumentFactory(QObject* parent);

    QSettings* m_settings;
};

} // namespace zelmora
