/*
 * Tracks tasks by object pointer in two hashes kept in step, one for entries (path, dialog and
 * warnings) and one for cancel callbacks. add creates the dialog and fills both hashes, and finish
 * empties both for that task. The destructor acts only on tasks that finish never reached.
 */
#include "main/tasktable.h"

#include "main/documentprogressdialog.h"

TaskTable::TaskTable(QWidget* dialogParent, QList<const char*> finalSignals)
    : m_dialogParent(dialogParent)
    , m_finalSignals(std::move(finalSignals))
{ }

TaskTable::~TaskTable()
{
    for (auto task = m_cancels.cbegin(); task != m_cancels.cend(); ++task) {
        QObject* const object = task.key();
        // Drops the task's connections to the window, so its remaining signals reach none of the
        // window's slots.
        object->disconnect(m_dialogParent);
        // Connected before cancel runs, so a final signal sent during cancel already deletes the
        // task.
        for (const char* final : m_finalSignals)
            connect(object, final, object, SLOT(deleteLater()));
        task.value()();
    }
}

void TaskTable::add(QObject* task, const QString& path, const QString& dialogTitle,
                    std::function<void()> cancel)
{
    auto* const dialog = new DocumentProgressDialog(dialogTitle, m_dialogParent);
    connect(dialog, &DocumentProgressDialog::cancelRequested, this, cancel);
    m_entries.insert(task, {path, dialog, {}});
    m_cancels.insert(task, std::move(cancel));
    dialog->show();
}

void TaskTable::progress(QObject* task, int current, int total, const QString& detail) const
{
    // An unknown task gives a default entry with no dialog, and nothing happens.
    const TaskEntry entry = m_entries.value(task);
    if (entry.dialog)
        entry.dialog->onProgress(current, total, detail);
}

void TaskTable::warn(QObject* task, const QString& message)
{
    const auto entry = m_entries.find(task);
    if (entry != m_entries.end() && !message.isEmpty())
        entry->warnings.append(message);
}

bool TaskTable::finish(QObject* task, bool success, TaskEntry* entry)
{
    if (!task || !m_entries.contains(task))
        return false;
    *entry = m_entries.take(task);
    m_cancels.remove(task);
    if (entry->dialog) {
        entry->dialog->onFinished(success);
        entry->dialog->deleteLater();
    }
    task->deleteLater();
    return true;
}
