/*
 * A loader that runs as a ScriptedRun with one step per scripted progress entry. step emits that
 * entry's progress, and finish emits the warnings and then the result signal. The failure callback
 * emits failed with the cancel message. start() and cancel() only forward to the run.
 */
#include "tests/main/testplugins/scriptedloader.h"

#include <QFile>
#include <QVariant>

namespace zelmora::Test {

ScriptedLoader::ScriptedLoader(const QString& documentPath, DocumentScript::Loader script,
                               QObject* plugin)
    : m_script(std::move(script))
    , m_run({m_script.ownThread, m_script.result == DocumentScript::LoaderResult::WaitForCancel,
             static_cast<int>(m_script.progress.size()),
             [this](int index, QString*) { return step(index); }, [this] { finish(); },
             [this](const QString& message) { emit failed(message); }, m_script.cancelMessage})
{
    setProperty("documentPath", documentPath);
    setProperty("pluginObject", QVariant::fromValue(plugin));
}

ScriptedLoader::~ScriptedLoader() = default;

void ScriptedLoader::start()
{
    m_run.start();
}

void ScriptedLoader::cancel()
{
    m_run.cancel();
}

bool ScriptedLoader::step(int index)
{
    // The run passes indices 0 to count - 1, so at() stays in range.
    const DocumentScript::Progress& entry = m_script.progress.at(index);
    emit progress(entry.current, entry.total, entry.detail);
    // A loader step always returns true and never fails.
    return true;
}

void ScriptedLoader::finish()
{
    emitWarnings();
    // Warnings are always emitted before the result signal, whichever result it is.
    switch (m_script.result) {
    case DocumentScript::LoaderResult::File:
        emit pdfFileReady(m_script.pdf);
        return;
    case DocumentScript::LoaderResult::Data: {
        // The PDF is read at finish time, so the file must exist when the run ends, not only when
        // the loader was made.
        QFile file(m_script.pdf);
        if (!file.open(QIODevice::ReadOnly)) {
            emit failed(QStringLiteral("Cannot read %1").arg(m_script.pdf));
            return;
        }
        emit pdfDataReady(file.readAll());
        return;
    }
    case DocumentScript::LoaderResult::Fail:
    // WaitForCancel also ends with failed(message) if finish is reached.
    case DocumentScript::LoaderResult::WaitForCancel:
        emit failed(m_script.message);
        return;
    }
}

void ScriptedLoader::emitWarnings()
{
    // std::as_const keeps the range-for from detaching the list.
    for (const QString& message : std::as_const(m_script.warnings))
        emit warning(message);
}

} // namespace zelmora::Test
