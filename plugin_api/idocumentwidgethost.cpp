/*
 * Defines the protected virtual destructor out of line, with a default body.
 */
#include "plugin_api/idocumentwidgethost.h"

IDocumentWidgetHost::~IDocumentWidgetHost() = default;
