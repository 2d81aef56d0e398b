#pragma once

#include <QString>

class QObject;
class QSettings;

namespace zelmora {

// Keys of the PDF back end's settings store. Only the two antialiasing hints are applied to
// documents; text hinting and the back end are kept for the settings page alone.
inline const QString pdfAntialiasingKey = QStringLiteral("antialiasing");
inline const QString pdfTextAntialiasingKey = QStringLiteral("textAntialiasing");
inline const QString pdfTextHintingKey = QStringLiteral("textHinting");
inline const QString pdfBackendKey = QStringLiteral("backend");

// A new store of organisation "zelmora", application "pdf-plugin" (native format, user scope),
// shared by the document factory and the plug-in.
QSettings* createPdfSettings(QObject* parent);

} // namespace zelmora
