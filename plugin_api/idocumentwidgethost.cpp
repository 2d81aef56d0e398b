#include "idocumentwidgethost.h"

IDocumentWidgetHost::~IDocumentWidgetHost() = default;
