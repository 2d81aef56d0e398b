/*
 * Gives the destructor a default body and the reserved operation an empty one.
 */
#include "plugin_api/idocumentwidgetplugin.h"

IDocumentWidgetPlugin::~IDocumentWidgetPlugin() = default;

void IDocumentWidgetPlugin::reservedOperation() { }
