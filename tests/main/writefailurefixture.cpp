/*
 * Implements the write-failure fixture. addRows adds the data column and its three rows, and
 * prepare lays down the old bytes and sets up the chosen failure. run then carries out the
 * operation, under a process file-size limit only in the part-way case. A test checks canFail
 * before calling prepare and then run.
 */
#include "tests/main/writefailurefixture.h"

#include "tests/support/filesizelimit.h"
#include "tests/support/testfiles.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace zelmora::Test {

void WriteFailureFixture::addRows(const char* targetIsFolderRow, const char* folderReadOnlyRow)
{
    QTest::addColumn<WriteFailure>("failure");

    QTest::newRow(targetIsFolderRow) << WriteFailure::TargetIsFolder;
    QTest::newRow(folderReadOnlyRow) << WriteFailure::FolderReadOnly;
    QTest::newRow("write fails part way") << WriteFailure::PartWay;
}

WriteFailureFixture::WriteFailureFixture(WriteFailure failure, const QString& target)
    : m_failure(failure)
    , m_target(target)
{ }

bool WriteFailureFixture::canFail() const
{
    // An effective user id of 0 is root, which writes into a read-only folder anyway, so only that
    // combination cannot fail.
    return m_failure != WriteFailure::FolderReadOnly || geteuid() != 0;
}

QString WriteFailureFixture::keptPath() const
{
    return m_failure == WriteFailure::TargetIsFolder ? m_target + QStringLiteral("/inside")
                                                     : m_target;
}

bool WriteFailureFixture::prepare(const QByteArray& old) const
{
    // For TargetIsFolder the target itself becomes a folder, with mkpath also making any missing
    // parents, and the old bytes go into its file "inside".
    if (m_failure == WriteFailure::TargetIsFolder && !QDir().mkpath(m_target)) {
        return false;
    }
    if (!writeFile(keptPath(), old)) {
        return false;
    }
    // Leaves the owner only read and search permission on the folder holding the target, so no new
    // file can be made there; the other two cases need no permission change.
    return m_failure != WriteFailure::FolderReadOnly
        || QFile::setPermissions(QFileInfo(m_target).absolutePath(),
                                 QFile::ReadOwner | QFile::ExeOwner);
}

bool WriteFailureFixture::run(const std::function<void()>& operation, rlim_t sizeLimit) const
{
    if (m_failure != WriteFailure::PartWay) {
        operation();
        return true;
    }
    // The limit is held in a local, so it stays in place through the operation call below.
    const FileSizeLimit limit(sizeLimit);
    if (!limit.isActive()) {
        return false;
    }
    operation();
    return true;
}

} // namespace zelmora::Test
