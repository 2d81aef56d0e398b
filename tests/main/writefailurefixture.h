#pragma once

#include <functional>
#include <sys/resource.h>

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace zelmora::Test {

// The ways a test makes the write of a file fail.
enum class WriteFailure {
    // The file's path names a folder; the old bytes lie in a file inside it.
    TargetIsFolder,
    // The folder that holds the file is read-only.
    FolderReadOnly,
    // The write stops part way, as on a full disk.
    PartWay,
};

// Makes the write of one file fail in a chosen way, after laying down the old bytes that the
// failed write must keep, for the tests that show that a failed write keeps the old file. Makes
// files and takes write permission from folders under the test's home; the test's cleanup gives
// the permission back. GUI thread; the size limit of PartWay holds for the whole process while
// the operation runs, so no other thread may write files then.
class WriteFailureFixture
{
public:
    // Adds the column "failure" and a row for each way: the names given for the first two and
    // "write fails part way" for the third.
    static void addRows(const char* targetIsFolderRow, const char* folderReadOnlyRow);

    WriteFailureFixture(WriteFailure failure, const QString& target);

    // False where this process cannot make the failure: root writes into read-only folders.
    bool canFail() const;
    // Where the old bytes lie: a file inside the target when it is a folder, else the target.
    QString keptPath() const;
    // Writes old at keptPath() and makes the failure; false when a step did not succeed.
    bool prepare(const QByteArray& old) const;
    // Runs operation while the failure holds; for PartWay no file may grow beyond sizeLimit
    // bytes meanwhile. False, with operation not run, when that limit cannot be set.
    bool run(const std::function<void()>& operation, rlim_t sizeLimit) const;

private:
    WriteFailure m_failure = WriteFailure::TargetIsFolder;
    QString m_target;
};

} // namespace zelmora::Test

Q_DECLARE_METATYPE(zelmora::Test::WriteFailure)
