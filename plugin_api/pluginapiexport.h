#pragma once

#include <QtGlobal>

// plugin_api is a shared library, so that the program and every plug-in use one copy of the
// loader and exporter meta-objects; its own build exports the interfaces, everyone else imports
// them.
#if defined(BRISQUEL_PLUGIN_API_LIBRARY)
#define PLUGIN_API_EXPORT Q_DECL_EXPORT
#else
#define PLUGIN_API_EXPORT Q_DECL_IMPORT
#endif
