/*
 * Defines the base constructor, passing the parent on to QObject, and a defaulted destructor.
 */
#include "plugin_api/idocumentloader.h"

IDocumentLoader::IDocumentLoader(QObject* parent)
    : QObject(parent)
{ }

IDocumentLoader::~IDocumentLoader() = default;
