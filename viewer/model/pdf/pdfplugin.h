#pragma once

#include "viewer/model/plugin.h"

#include <QObject>

class QSettings;

namespace zelmora {

// The PDF back end as a plug-in, over the store of organisation "zelmora", application
// "pdf-plugin". GUI thread only.
class PdfPlugin : public QObject, public Plugin
{
    Q_OBJECT
    Q_INTERFACES(zelmora::Plugin)

public:
    explicit PdfPlugin(QObject* parent = nullptr);

    Model::Document* loadDocument(const QString& filePath) const override;
    SettingsWidget* createSettingsWidget(QWidget* parent) const override;

private:
    QSettings* m_settings;
};

} // namespace zelmora
