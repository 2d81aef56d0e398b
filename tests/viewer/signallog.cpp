/*
 * Records a sender's signals as text. The constructor connects each signal declared in one class
 * to a dynamic slot of this object, numbered after the methods QObject already has. qt_metacall
 * maps an incoming slot id back to the recorded signal by that same position and formats each
 * argument with argumentText. The position of a signal in m_signals and its slot number must
 * therefore stay in step.
 */
#include "tests/viewer/signallog.h"

#include <cstring>

#include <QVariant>

namespace zelmora::Test {

namespace {

QString argumentText(const QMetaType& type, const void* value)
{
    if (type == QMetaType::fromType<bool>()) {
        return *static_cast<const bool*>(value) ? QStringLiteral("true") : QStringLiteral("false");
    }
    // memcpy reads the enumeration's bytes as an int without reinterpreting the pointer; the size
    // check keeps other widths on the QVariant path.
    if (type.flags().testFlag(QMetaType::IsEnumeration) && type.sizeOf() == sizeof(int)) {
        int number = 0;
        std::memcpy(&number, value, sizeof(int));
        return QString::number(number);
    }
    return QVariant(type, value).toString();
}

} // namespace

SignalLog::SignalLog(QObject* sender, const QMetaObject& declaringClass)
{
    const QMetaObject* senderClass = sender->metaObject();
    // Slot numbers past QObject's own methods are free, so slot firstSlot + n receives the n-th
    // recorded signal.
    const int firstSlot = QObject::staticMetaObject.methodCount();
    // Indexes from declaringClass are looked up in the sender's meta-object, which holds the same
    // method at the same index when the sender derives from that class.
    for (int index = declaringClass.methodOffset(); index < declaringClass.methodCount(); ++index) {
        const QMetaMethod method = senderClass->method(index);
        if (method.methodType() != QMetaMethod::Signal
            || (method.attributes() & QMetaMethod::Cloned) != 0) {
            continue;
        }
        QMetaObject::connect(sender, index, this, firstSlot + int(m_signals.size()),
                             Qt::DirectConnection);
        m_signals.append(method);
    }
}

int SignalLog::count(const QString& name) const
{
    const QString prefix = name + QLatin1Char('(');
    int matches = 0;
    for (const QString& entry : m_entries) {
        matches += entry.startsWith(prefix) ? 1 : 0;
    }
    return matches;
}

int SignalLog::qt_metacall(QMetaObject::Call call, int id, void** arguments)
{
    // QObject's handler takes ids of its own methods and returns the rest shifted down by their
    // count, so a non-negative id here counts from 0 at firstSlot.
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) {
        return id;
    }
    if (id < m_signals.size()) {
        const QMetaMethod& method = m_signals.at(id);
        QStringList texts;
        for (int parameter = 0; parameter < method.parameterCount(); ++parameter) {
            texts.append(
                argumentText(method.parameterMetaType(parameter), arguments[parameter + 1]));
        }
        m_entries.append(QString::fromLatin1(method.name()) + QLatin1Char('(')
                         + texts.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    // -1 tells the caller the call was handled here.
    return -1;
}

} // namespace zelmora::Test
