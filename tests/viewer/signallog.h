#pragma once

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>

namespace zelmora::Test {

// Records every signal that one class of the sender declares, in the order emitted, in a single
// list, so that a test can check the order across different signals. An entry reads
// "name(argument, ...)": booleans as true/false, integers and enumerations as numbers, anything
// else as QVariant's string. Signals declared by base classes, and the copies that moc makes for
// default arguments, are left out.
//
// Connected directly, so an entry is made while the signal is emitted. Lives in the sender's
// thread.
class SignalLog : public QObject
{
public:
    SignalLog(QObject* sender, const QMetaObject& declaringClass);

    const QStringList& entries() const { return m_entries; }
    int count(const QString& name) const;
    void clear() { m_entries.clear(); }

    // Receives the signals through one dynamic slot per recorded signal.
    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override;

private:
    Q_DISABLE_COPY_MOVE(SignalLog)

    QList<QMetaMethod> m_signals;
    QStringList m_entries;
};

} // namespace zelmora::Test
