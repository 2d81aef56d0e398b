/*
 * Exposes the PDF back end as a plug-in. Its settings store is parented to the plug-in, so it
 * lives as long as the plug-in; every document load reads it and every settings page edits it.
 */
#include "viewer/model/pdf/pdfplugin.h"

#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/model/pdf/pdfsettings.h"
#include "viewer/model/pdf/pdfsettingswidget.h"

namespace zelmora {

PdfPlugin::PdfPlugin(QObject* parent)
    : QObject(parent)
    , m_settings(createPdfSettings(this))
{
    setObjectName(QStringLiteral("PdfPlugin"));
}

Model::Document* PdfPlugin::loadDocument(const QString& filePath) const
{
    return loadPdfDocument(filePath, *m_settings);
}

SettingsWidget* PdfPlugin::createSettingsWidget(QWidget* parent) const
{
    return new PdfSettingsWidget(m_settings, parent);
}

} // namespace zelmora
