/*
 * Defines the protected virtual destructor out of line, with a default body.
 */
#include "plugin_api/idocumentplugin.h"

IDocumentPlugin::~IDocumentPlugin() = default;
