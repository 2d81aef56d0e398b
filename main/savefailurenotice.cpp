/*
 * Every failure is logged with its path; only the first one since the last success also shows a
 * box, with the path in native separators.
 */
#include "main/savefailurenotice.h"

#include "common/messagebox.h"

#include <QApplication>
#include <QDir>

SaveFailureNotice::SaveFailureNotice(QString text)
    : m_text(std::move(text))
{ }

void SaveFailureNotice::failed(const QString& path)
{
    qWarning("%s", qUtf8Printable(m_text.arg(path)));
    if (m_told)
        return;
    m_told = true;
    showWarning(QApplication::activeWindow(),
                QApplication::translate("SaveFailureNotice", "Warning"),
                m_text.arg(QDir::toNativeSeparators(path)));
}
