/*
 * Builds the PDF back end's settings store; the caller's parent object owns the returned store and
 * deletes it.
 */
#include "viewer/model/pdf/pdfsettings.h"

#include <QSettings>

namespace zelmora {

QSettings* createPdfSettings(QObject* parent)
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                         QStringLiteral("pdf-plugin"), parent);
}

} // namespace zelmora
