#pragma once

#include "plugin_api/pluginapiexport.h"

#include <QString>

// What the main window offers to widget plug-ins. GUI thread only.
class PLUGIN_API_EXPORT IDocumentWidgetHost
{
protected:
    // First in the table of virtual functions, where plug-ins expect it; a plug-in never destroys
    // its host.
    virtual ~IDocumentWidgetHost();

public:
    // The per-user folder where a widget plug-in may keep temporary files; the path is given
    // whether or not the folder exists.
    virtual QString temporaryDirectory() const = 0;
};
