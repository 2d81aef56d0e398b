#pragma once

#include <QtPlugin>

class QString;
class QWidget;

namespace zelmora {

namespace Model {
class Document;
}

class SettingsWidget;

// A viewer back end offered as a plug-in: opens documents and edits its own settings.
class Plugin
{
public:
    virtual ~Plugin() = default;

    // A new document that the caller owns, or null when the file cannot be opened.
    virtual Model::Document* loadDocument(const QString& filePath) const = 0;

    virtual SettingsWidget* createSettingsWidget(QWidget* parent) const = 0;
};

} // namespace zelmora

Q_DECLARE_INTERFACE(zelmora::Plugin, "local.zelmora.Plugin")
