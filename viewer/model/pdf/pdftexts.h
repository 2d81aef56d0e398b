#pragma once

#include <QCoreApplication>
#include <QString>

namespace zelmora::Model {

// The PDF back end's user-visible texts share one translation context.
inline QString pdfText(const char* sourceText)
{
    return QCoreApplication::translate("Model::PdfDocument", sourceText);
}

inline QString pdfYesOrNo(bool value)
{
    return value ? pdfText("Yes") : pdfText("No");
}

} // namespace zelmora::Model
