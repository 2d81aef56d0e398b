#include "idocumentplugin.h"

IDocumentPlugin::~IDocumentPlugin() = default;
