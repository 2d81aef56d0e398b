#pragma once

#include "viewer/widgets/progresslineedit.h"

class QTimer;

namespace zelmora {

// A progress line edit that starts a search two seconds after the last edit, or at once on
// Return or Enter; Shift+Return asks for the modified search. Owns its single-shot timer and
// is owned by its parent widget; GUI thread only.
class SearchLineEdit : public ProgressLineEdit
{
    Q_OBJECT

public:
    explicit SearchLineEdit(QWidget* parent = nullptr);

signals:
    void searchInitiated(const QString& text, bool modified);

public slots:
    void startSearch();

    void startTimer();
    void stopTimer();

    void on_timeout();
    void on_returnPressed(Qt::KeyboardModifiers modifiers);

private:
    QTimer* m_timer;
};

} // namespace zelmora
