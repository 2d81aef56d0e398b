/*
 * Whole-file read and write helpers for tests, each with its own QFile opened and closed on the
 * calling thread.
 */
#include "tests/support/testfiles.h"

#include <QFile>

namespace zelmora::Test {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace zelmora::Test
