#pragma once

#include "viewer/model/pdf/formcheck/formverdict.h"

#include <atomic>
#include <functional>
#include <thread>

namespace zelmora::Model {

// Reads the form of the PDF file at `filePath` with qpdf and answers how Poppler is to read it (see
// FormScan for what Poppler stumbles on):
// - as it is, when nothing needs mending;
// - from a repaired copy, where default appearances ask for absurd font sizes (which get the
//   automatic size) or text fields lack fonts that Poppler can write with (which the form then
//   offers); nothing else changes. The copy is the file with an update appended where the file
//   allows one, so that its earlier revisions stay byte for byte, else the whole file written
//   anew, encrypted as it was;
// - as it is, with the text fields that would fail refused an editor, where the file is signed:
//   a signed file is never written anew, and its fonts are not mended, since saving it must keep
//   what the signature covers. Absurd sizes are still mended by an appended update where the
//   file allows one.
// Says in the log why a copy is made or an editor refused. `password` unlocks an encrypted file;
// `cancel` stops the walk, and the answer is then of no use. Any thread.
FormVerdict checkForm(const QString& filePath, const QByteArray& password,
                      const std::atomic_bool& cancel);

// The form check of one file on a thread of its own (not the global pool, whose threads may wait
// for its answer), started at once. The answer is handed to `answer` on that thread, unless the
// check was cancelled first. The destructor cancels and waits for the thread; the walk notices a
// cancel between fields, while qpdf's reading of the file and writing of the copy run to their
// end.
class FormCheck
{
public:
    using Answer = std::function<void(FormVerdict)>;

    FormCheck(const QString& filePath, const QByteArray& password, Answer answer);
    ~FormCheck();

    // Any thread.
    void cancel();

    // For tests: runs on the check's thread before the file is read, and may hold the check there
    // until it is let go or `cancelled` is set. Set while no check runs.
    using StartHook = std::function<void(const std::atomic_bool& cancelled)>;
    static void setStartHook(StartHook hook);

private:
    Q_DISABLE_COPY_MOVE(FormCheck)

    void run(const QString& filePath, const QByteArray& password, const Answer& answer);

    std::atomic_bool m_cancel {false};
    std::thread m_thread;
};

} // namespace zelmora::Model
