#pragma once

#include <QSplitter>

// A splitter that, installed as the event filter of one of its own handles, swallows the mouse
// presses, releases and moves that would drag that handle; every other event goes through.
// Owned by its parent widget; GUI thread only.
class NoDragFilter : public QSplitter
{
    Q_OBJECT

public:
    explicit NoDragFilter(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
