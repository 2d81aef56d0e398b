#include "idocumentwidgetplugin.h"

IDocumentWidgetPlugin::~IDocumentWidgetPlugin() = default;
