/*
 * Keeps six navigation actions with their key bindings and serves them as a two-column table for
 * editing. Each action is created with default keys, then registerAction swaps in any stored
 * bindings and records both the defaults and a pending copy. setData and reset change only the
 * pending map; submit copies it onto the actions and writes it to the store, and revert copies the
 * actions' bindings back. The matchers read the actions, so pending edits count only after submit.
 */
#include "viewer/shortcuthandler.h"

#include <utility>

#include <QAction>
#include <QCoreApplication>
#include <QSettings>

namespace zelmora {

namespace {

// True when the sequence exactly equals one of the action's current bindings; a partial match,
// such as the first chord of a longer binding, does not count, and an unbound action never
// matches.
bool matches(const QAction* action, const QKeySequence& keySequence)
{
    const QList<QKeySequence> shortcuts = action->shortcuts();
    for (const QKeySequence& shortcut : shortcuts) {
        if (keySequence.matches(shortcut) == QKeySequence::ExactMatch) {
            return true;
        }
    }
    return false;
}

// Keeps the order of the bindings; NativeText is used for display and PortableText for the store.
QStringList toStringList(const QList<QKeySequence>& keySequences,
                         QKeySequence::SequenceFormat format)
{
    QStringList texts;
    texts.reserve(keySequences.size());
    for (const QKeySequence& keySequence : keySequences) {
        texts.append(keySequence.toString(format));
    }
    return texts;
}

// A blank text would otherwise read as the space key.
QList<QKeySequence> toKeySequences(const QStringList& texts, QKeySequence::SequenceFormat format)
{
    QList<QKeySequence> keySequences;
    for (const QString& text : texts) {
        // Trimming lets " U" from a split "Ctrl+U; U" parse; a text that parses to an empty
        // sequence is dropped, so the result can be shorter than the input.
        const QKeySequence keySequence = QKeySequence::fromString(text.trimmed(), format);
        if (!keySequence.isEmpty()) {
            keySequences.append(keySequence);
        }
    }
    return keySequences;
}

} // namespace

ShortcutHandler* ShortcutHandler::s_instance = nullptr;

// Made on the first call with the application object as parent, which deletes it; the destructor
// clears s_instance, so a later call would make a new one.
ShortcutHandler* ShortcutHandler::instance()
{
    if (s_instance == nullptr) {
        s_instance = new ShortcutHandler(QCoreApplication::instance());
    }
    return s_instance;
}

ShortcutHandler::~ShortcutHandler()
{
    s_instance = nullptr;
}

// Members initialise in header order, so the store and containers exist before createAction
// registers into them. Rows follow creation order: skip backward is row 0 and move right is row 5.
ShortcutHandler::ShortcutHandler(QObject* parent)
    : QAbstractTableModel(parent)
    , m_settings(new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                               QStringLiteral("zelmora"), QStringLiteral("shortcuts"), this))
    , m_skipBackwardAction(
          createAction(tr("Skip backward"), QStringLiteral("skipBackward"), Qt::Key_PageUp))
    , m_skipForwardAction(
          createAction(tr("Skip forward"), QStringLiteral("skipForward"), Qt::Key_PageDown))
    , m_moveUpAction(createAction(tr("Move up"), QStringLiteral("moveUp"), Qt::Key_Up))
    , m_moveDownAction(createAction(tr("Move down"), QStringLiteral("moveDown"), Qt::Key_Down))
    , m_moveLeftAction(createAction(tr("Move left"), QStringLiteral("moveLeft"), Qt::Key_Left))
    , m_moveRightAction(createAction(tr("Move right"), QStringLiteral("moveRight"), Qt::Key_Right))
{ }

bool ShortcutHandler::matchesSkipBackward(const QKeySequence& keySequence) const
{
    return matches(m_skipBackwardAction, keySequence);
}

bool ShortcutHandler::matchesSkipForward(const QKeySequence& keySequence) const
{
    return matches(m_skipForwardAction, keySequence);
}

bool ShortcutHandler::matchesMoveUp(const QKeySequence& keySequence) const
{
    return matches(m_moveUpAction, keySequence);
}

bool ShortcutHandler::matchesMoveDown(const QKeySequence& keySequence) const
{
    return matches(m_moveDownAction, keySequence);
}

bool ShortcutHandler::matchesMoveLeft(const QKeySequence& keySequence) const
{
    return matches(m_moveLeftAction, keySequence);
}

bool ShortcutHandler::matchesMoveRight(const QKeySequence& keySequence) const
{
    return matches(m_moveRightAction, keySequence);
}

// A table: cells have no children, as hasChildren() already answers for them.
int ShortcutHandler::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_actions.size());
}

int ShortcutHandler::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant ShortcutHandler::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || index.row() < 0
        || index.row() >= m_actions.size()) {
        return {};
    }

    QAction* const action = m_actions.at(index.row());
    switch (index.column()) {
    case 0:
        return action->text().remove(QLatin1Char('&'));
    case 1:
        // Shows the pending bindings, so edits not yet submitted are visible; two bindings appear
        // as "A;B".
        return toStringList(m_shortcuts.value(action), QKeySequence::NativeText)
            .join(QLatin1Char(';'));
    default:
        return {};
    }
}

bool ShortcutHandler::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != 1 || index.row() < 0
        || index.row() >= m_actions.size()) {
        return false;
    }

    const QString text = value.toString();
    const QList<QKeySequence> shortcuts = toKeySequences(
        text.split(QLatin1Char(';'), Qt::SkipEmptyParts), QKeySequence::NativeText);

    // Only an empty text clears the bindings; blanks and separators alone are a mistake.
    if (shortcuts.isEmpty() && !text.isEmpty()) {
        return false;
    }

    // Only the pending map changes; an empty text stores an empty list, which leaves the action
    // unbound once submitted.
    m_shortcuts.insert(m_actions.at(index.row()), shortcuts);
    emit dataChanged(index, index);
    return true;
}

QVariant ShortcutHandler::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }

    switch (section) {
    case 0:
        return tr("Action");
    case 1:
        return tr("Key sequence");
    default:
        return {};
    }
}

Qt::ItemFlags ShortcutHandler::flags(const QModelIndex& index) const
{
    switch (index.column()) {
    case 0:
        return Qt::ItemIsEnabled;
    case 1:
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    default:
        return Qt::NoItemFlags;
    }
}

bool ShortcutHandler::submit()
{
    // Applies the pending bindings first and then saves from the actions, so the store holds
    // exactly what the matchers use, keyed by object name in the format registerAction reads back.
    for (QAction* const action : std::as_const(m_actions)) {
        action->setShortcuts(m_shortcuts.value(action));
    }

    for (const QAction* const action : std::as_const(m_actions)) {
        m_settings->setValue(action->objectName(),
                             toStringList(action->shortcuts(), QKeySequence::PortableText));
    }

    return true;
}

void ShortcutHandler::revert()
{
    // Emits no dataChanged, unlike reset(), so views are not told that the pending values went
    // back.
    for (QAction* const action : std::as_const(m_actions)) {
        m_shortcuts.insert(action, action->shortcuts());
    }
}

void ShortcutHandler::reset()
{
    // Restores the defaults into the pending map only; submit is still needed to apply and store
    // them.
    for (QAction* const action : std::as_const(m_actions)) {
        m_shortcuts.insert(action, m_defaultShortcuts.value(action));
    }

    emit dataChanged(index(0, 1), index(rowCount() - 1, 1));
}

QAction* ShortcutHandler::createAction(const QString& text, const QString& name, Qt::Key key)
{
    auto* const action = new QAction(text, this);
    action->setObjectName(name);
    // Two default bindings each: the key alone and the key with the keypad modifier, so Up and
    // keypad Up both move up.
    action->setShortcuts({QKeySequence(key), QKeySequence(Qt::KeypadModifier | key)});
    registerAction(action);
    return action;
}

void ShortcutHandler::registerAction(QAction* action)
{
    // The action's shortcuts at this point become its defaults, so they must be set before it is
    // registered.
    const QList<QKeySequence> defaultShortcuts = action->shortcuts();

    // Falls back to the defaults' portable texts when nothing is stored under the object name.
    const QStringList texts
        = m_settings
              ->value(action->objectName(),
                      toStringList(defaultShortcuts, QKeySequence::PortableText))
              .toStringList();
    const QList<QKeySequence> shortcuts = toKeySequences(texts, QKeySequence::PortableText);

    action->setShortcuts(shortcuts);
    m_actions.append(action);
    m_shortcuts.insert(action, shortcuts);
    m_defaultShortcuts.insert(action, defaultShortcuts);
}

} // namespace zelmora
