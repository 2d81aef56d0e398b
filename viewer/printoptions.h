#pragma once

#include <QMetaType>

namespace zelmora {

// How the document view places each page on the printed sheet. A plain value, passed by value
// through slots.
struct PrintOptions
{
    // Scales each page uniformly to the printer's page rectangle; otherwise pages print at their
    // true size and may be clipped.
    bool fitToPage = false;
};

} // namespace zelmora

Q_DECLARE_METATYPE(zelmora::PrintOptions)
