#pragma once

#include <QString>

// Tells the user that a store's changes cannot be saved: a warning box over the active window,
// shown at the first failure and not again until a save has succeeded, so that a read-only file
// does not raise a box at every change. GUI thread only.
class SaveFailureNotice
{
public:
    // text names the store; its %1 becomes the file's path.
    explicit SaveFailureNotice(QString text);

    void failed(const QString& path);
    void succeeded() { m_told = false; }

private:
    QString m_text;
    bool m_told = false;
};
