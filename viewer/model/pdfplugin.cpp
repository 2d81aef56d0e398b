/*
 * Exposes the PDF back end as a viewer plug-in. The settings store created at construction is
 * passed to every document this plug-in loads and to every settings widget it creates, so all of
 * them work on the same store.
 */
#include "viewer/model/pdfplugin.h"

#include "viewer/model/pdfdocumentfactory.h"
#include "viewer/model/pdfsettings.h"
#include "viewer/model/pdfsettingswidget.h"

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
