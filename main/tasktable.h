#pragma once

#include "main/taskentry.h"

#include <functional>

#include <QHash>
#include <QList>
#include <QObject>

class QWidget;

// The running plug-in tasks of one kind (loaders or image exporters), each with its path and
// progress dialog, from their start to their final signal.
//
// Destroying the table cancels the tasks still running and lets each one's final signal delete
// it, so that nothing is deleted while it may still work. GUI thread only.
class TaskTable : public QObject
{
public:
    // finalSignals are the SIGNAL() signatures that end a task; dialogs get dialogParent.
    TaskTable(QWidget* dialogParent, QList<const char*> finalSignals);
    ~TaskTable() override;

    // Enters the task with a progress dialog, shown, whose Cancel calls cancel.
    void add(QObject* task, const QString& path, const QString& dialogTitle,
             std::function<void()> cancel);
    void progress(QObject* task, int current, int total, const QString& detail) const;
    // Keeps a warning for the task's final signal.
    void warn(QObject* task, const QString& message);
    // Takes the task's entry out, closes its dialog and deletes the task later. False when the
    // task is not in the table (a signal after its final one), which is then left alone.
    bool finish(QObject* task, bool success, TaskEntry* entry);

    QList<QObject*> tasks() const { return m_entries.keys(); }
    const QHash<QObject*, TaskEntry>& entries() const { return m_entries; }

private:
    QWidget* const m_dialogParent;
    const QList<const char*> m_finalSignals;
    QHash<QObject*, TaskEntry> m_entries;
    QHash<QObject*, std::function<void()>> m_cancels;
};
