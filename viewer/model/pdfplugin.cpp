#include "pdfplugin.h"

#include "pdfdocumentfactory.h"
#include "pdfsettingswidget.h"

#include <QSettings>

namespace zelmora {

PdfPlugin::PdfPlugin(QObject* parent)
    : QObject(parent)
    , m_settings(new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                               QStringLiteral("zelmora"), QStringLiteral("pdf-plugin"), this))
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
