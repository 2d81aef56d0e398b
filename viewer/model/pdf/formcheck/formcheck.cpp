#include "viewer/model/pdf/formcheck/formcheck.h"

#include "viewer/model/pdf/content/blockfilesource.h"
#include "viewer/model/pdf/formcheck/formcopy.h"
#include "viewer/model/pdf/formcheck/formrepair.h"
#include "viewer/model/pdf/formcheck/formscan.h"

#include <functional>
#include <memory>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <qpdf/QPDF.hh>

namespace zelmora::Model {

namespace {

// A file up to this size is read whole, and qpdf reads it from memory: through the file, qpdf's
// many small seeks made the check of a large form several times slower. A larger file is read
// through the file, and its bytes only where an update is appended to them.
constexpr qint64 maximumBytesInMemory = qint64(128) << 20;

FormCheck::StartHook& startHook()
{
    static FormCheck::StartHook hook;
    return hook;
}

QSet<QString> names(const std::set<std::string>& fields)
{
    QSet<QString> converted;
    for (const std::string& field : fields) {
        converted.insert(QString::fromStdString(field));
    }
    return converted;
}

QString joined(const QSet<QString>& fields)
{
    QStringList sorted(fields.begin(), fields.end());
    sorted.sort();
    return sorted.join(QStringLiteral(", "));
}

void logRefused(const QString& fileName, const QSet<QString>& refused)
{
    if (!refused.isEmpty()) {
        qWarning().noquote() << "The form of" << fileName
                             << "is signed and is not rewritten, so these text fields get no"
                             << "editor (Poppler would fail writing them as they stand):"
                             << joined(refused);
    }
}

// `original` gives the file's bytes, for an update appended to them.
FormVerdict verdictOf(QPDF& pdf, const std::function<QByteArray()>& original,
                      const QString& fileName, const std::atomic_bool& cancel)
{
    FormVerdict verdict;
    FormScan scan(pdf);
    if (!scan.scan(cancel)) {
        return verdict;
    }
    verdict.formRead = true;
    verdict.fieldsLoop = scan.fieldsLoop();
    if (verdict.fieldsLoop) {
        qWarning().noquote() << "The fields of the form of" << fileName
                             << "loop through their parents or kids: none gets an editor";
    }
    if (scan.isSigned()) {
        verdict.refusedTextFields = names(scan.fieldsWithoutFonts());
    }

    const bool fixFonts = scan.needsFontRepair() && !scan.isSigned();
    if (scan.appearanceFixes().empty() && !fixFonts) {
        logRefused(fileName, verdict.refusedTextFields);
        return verdict;
    }

    std::set<QPDFObjGen> changed = repairAppearances(scan);
    if (fixFonts) {
        changed.merge(repairFonts(pdf, scan));
    }
    verdict.repairedCopy = withAppendedUpdate(pdf, original(), changed);
    const bool appended = !verdict.repairedCopy.isEmpty();
    if (!appended && !scan.isSigned()) {
        verdict.repairedCopy = rewritten(pdf);
    }

    if (verdict.repairedCopy.isEmpty()) {
        qWarning().noquote() << "The form of" << fileName << "asks for absurd font sizes, but it"
                             << "is signed and no update can be appended to it: it is read as"
                             << "it is";
        verdict.refusedTextFields.unite(names(scan.fieldsWithAbsurdSizes()));
    } else {
        qInfo().noquote() << QStringLiteral(
                                 "The form of %1 is read from a repaired copy (%2): %3 default "
                                 "appearances with absurd font sizes made automatic%4")
                                 .arg(fileName,
                                      appended ? QStringLiteral("an update appended to the file")
                                               : QStringLiteral("the file written anew"))
                                 .arg(scan.appearanceFixes().size())
                                 .arg(fixFonts ? QStringLiteral(
                                          "; fonts added for the text fields that had "
                                          "none Poppler can write with")
                                               : QString());
    }
    logRefused(fileName, verdict.refusedTextFields);
    return verdict;
}

QByteArray contents(QFile& file)
{
    return file.seek(0) ? file.readAll() : QByteArray();
}

} // namespace

// qpdf reports every failure by exception; they end here, at the edge of the library, and the
// file is then read as it is.
FormVerdict checkForm(const QString& filePath, const QByteArray& password,
                      const std::atomic_bool& cancel)
{
    const QString fileName = QFileInfo(filePath).fileName();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const char* const unlocking = password.isEmpty() ? nullptr : password.constData();
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        QByteArray bytes;
        if (file.size() <= maximumBytesInMemory) {
            bytes = contents(file);
            pdf.processMemoryFile(fileName.toUtf8().constData(), bytes.constData(),
                                  std::size_t(bytes.size()), unlocking);
        } else {
            // Through blocks kept in memory: qpdf's own file reading makes a system call for every
            // small piece, and looks for ever for the bytes of a file cut short while it reads.
            auto source = std::make_shared<BlockFileSource>(filePath);
            if (!source->isOpen()) {
                return {};
            }
            pdf.processInputSource(source, unlocking);
        }
        const auto original = [&bytes, &file]() {
            return bytes.isNull() ? contents(file) : bytes;
        };
        return verdictOf(pdf, original, fileName, cancel);
    } catch (const std::exception& error) {
        qWarning().noquote() << "The form of" << fileName << "could not be read:" << error.what();
        return {};
    }
}

FormCheck::FormCheck(const QString& filePath, const QByteArray& password, Answer answer)
    : m_thread([this, filePath, password, answer = std::move(answer)]() {
        run(filePath, password, answer);
    })
{ }

FormCheck::~FormCheck()
{
    cancel();
    m_thread.join();
}

void FormCheck::cancel()
{
    m_cancel.store(true, std::memory_order_relaxed);
}

void FormCheck::setStartHook(StartHook hook)
{
    startHook() = std::move(hook);
}

void FormCheck::run(const QString& filePath, const QByteArray& password, const Answer& answer)
{
    if (startHook()) {
        startHook()(m_cancel);
    }
    if (m_cancel.load(std::memory_order_relaxed)) {
        return;
    }
    FormVerdict verdict = checkForm(filePath, password, m_cancel);
    if (!m_cancel.load(std::memory_order_relaxed)) {
        answer(std::move(verdict));
    }
}

} // namespace zelmora::Model
