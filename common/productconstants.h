#pragma once

#include "common/productbuild.h"

#include <QString>

// Constants fixed when the product is built. They are inline so that every translation unit
// that includes this header sees them initialised before its own static objects, which may
// read them during static initialisation.
//
// The three folder constants begin with a slash and are appended to QDir::homePath() by each
// reader; no folder path is stored anywhere else.

inline const QString ICON_FILE_NAME = QStringLiteral("djvu_icon.ico");
inline const QString CONFIG_DIR = QStringLiteral("/AppData/Roaming/Varnholt/Brisquel/Config");
inline const QString LOG_DIR = QStringLiteral("/AppData/Roaming/Varnholt/Brisquel/Log");
inline const QString TEMP_DIR = QStringLiteral("/AppData/Roaming/Varnholt/Brisquel/Temp");
inline const QString ORGANIZATION_NAME = QStringLiteral("Varnholt");
inline const QString APPLICATION_NAME = QStringLiteral("Brisquel Reader");
inline const QString PRODUCT_ID = QStringLiteral("10019");
inline const QString PRODUCT_VERSION = QStringLiteral("2.0.0");
inline const QString USER_GUIDE_URL = QStringLiteral("https://www.varnholt.example/brisquel/guide");
inline const QString FAQ_URL;
inline const QString PRODUCT_PAGE_URL = QStringLiteral("https://www.varnholt.example/brisquel");
inline const QString SUPPORT_URL = QStringLiteral("https://www.varnholt.example/brisquel/support");

// Empty in a build without crash reporting; readers treat empty as "crash reporting off".
inline const QString CRASH_REPORT_DSN = QStringLiteral(PRODUCT_BUILD_CRASH_REPORT_DSN);
